// MD5 as RFC 1321 defines it: start, add bytes any number of times, finish.
// Finishing clears the working state.
#pragma once

#include <stdint.h>

namespace ruvoreviv {

struct Md5 {
  uint32_t state[4];
  uint64_t bitCount;
  uint8_t block[64];
};

void md5Start(Md5& md5);
void md5Add(Md5& md5, const void* bytes, uint32_t count);
void md5Finish(Md5& md5, uint8_t digest[16]);

}  // namespace ruvoreviv
