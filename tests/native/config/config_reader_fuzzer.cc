// Feeds arbitrary bytes to the configuration reader, 8-bit and UTF-16LE
// alike, and checks what every delivered pair must satisfy.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "config/config_reader.h"

namespace {

// Zero bytes in the file cut the texts the handler sees short, so only what
// holds for any prefix of a key is checked: it never holds a line end.
void checkPair(const char* key, const char* value, void*) {
  if (strpbrk(key, "\r\n") != nullptr) abort();
  (void)strlen(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > UINT32_MAX) return 0;
  ruvoreviv::ConfigReader(ruvoreviv::systemPlatform())
      .parse(data, static_cast<uint32_t>(size), checkPair, nullptr);
  return 0;
}
