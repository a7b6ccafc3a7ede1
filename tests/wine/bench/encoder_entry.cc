// Built twice: BENCH_ENTRY names the namespace of each build.
#include "wine/bench/encoder_entry.h"

#include "pages/base64.h"
#include "pages/md5.h"

namespace BENCH_ENTRY {

void md5Digest(const uint8_t* bytes, uint32_t count, uint8_t digest[16]) {
  ruvoreviv::Md5 md5;
  ruvoreviv::md5Start(md5);
  ruvoreviv::md5Add(md5, bytes, count);
  ruvoreviv::md5Finish(md5, digest);
}

void base64Text(const uint8_t* bytes, uint32_t count, char* out) {
  ruvoreviv::base64Encode(bytes, count, out);
}

}  // namespace BENCH_ENTRY
