// Every pair the tokenizer delivers is terminated within the input's size
// (ASan catches any read beyond the text). A key may still read as empty
// text: a zero byte in the file is an ordinary key byte.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "config/config_reader.h"
#include "platform/platform.h"

namespace {

void checkPair(const char* key, const char* value, void* context) {
  size_t limit = *static_cast<size_t*>(context);
  size_t keyLength = strlen(key);
  if (keyLength > limit || strlen(value) > limit) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A converted UTF-16 text may take a few bytes per unit.
  size_t limit = size * 4 + 1;
  ruvoreviv::ConfigReader reader(*ruvoreviv::systemPlatform().host);
  reader.parse(data, static_cast<uint32_t>(size), checkPair, &limit);
  return 0;
}
