// One MD5 digest and one base64 text through the library's encoders, from
// two builds of the same sources: bench_dll as the DLL is built, bench_o2
// built at -O2 (encoder_entry.cc and the encoders once more, with the
// library's namespace renamed so that both builds link into one program).
#pragma once

#include <stdint.h>

#define RUVOREVIV_DECLARE_ENCODER_ENTRY(space)                              \
  namespace space {                                                         \
  void md5Digest(const uint8_t* bytes, uint32_t count, uint8_t digest[16]); \
  void base64Text(const uint8_t* bytes, uint32_t count, char* out);         \
  }

RUVOREVIV_DECLARE_ENCODER_ENTRY(bench_dll)
RUVOREVIV_DECLARE_ENCODER_ENTRY(bench_o2)

#undef RUVOREVIV_DECLARE_ENCODER_ENTRY
