#include "common/rot_xor_checksum.h"

#include <string.h>

namespace ruvoreviv {
namespace {

constexpr uint32_t kBlock = 32;
constexpr uint32_t kLanes = kBlock / 8;

uint32_t rotateAndMix(const uint8_t* bytes, uint32_t length) {
  uint32_t h = 0;
  for (uint32_t i = 0; i < length; ++i) h = ((h << 5) | (h >> 27)) ^ bytes[i];
  return h;
}

}  // namespace

// A byte's share of the result is the byte rotated by 5 bits for each byte
// after it, and 32 rotations of 5 bits turn a word full circle: bytes whose
// distances from the end differ by a multiple of 32 rotate alike. So the
// input is folded, by exclusive-or, into one 32-byte block aligned to its
// end (the first, partial block padded with zero bytes in front, which add
// nothing), and the byte-at-a-time rule over that block gives the same
// value, at the speed of reading the input once.
uint32_t rotXorChecksum(const void* bytes, uint32_t length) {
  const uint8_t* next = static_cast<const uint8_t*>(bytes);
  uint32_t head = length % kBlock;
  uint8_t block[kBlock] = {};
  memcpy(block + kBlock - head, next, head);
  next += head;
  uint64_t lanes[kLanes];
  memcpy(lanes, block, kBlock);
  uint32_t blocks = length / kBlock;
  // Two blocks a step, each lane's two words joined before they meet the
  // lane: half the steps, and the same lanes, so no more registers.
  for (; blocks >= 2; blocks -= 2, next += 2 * kBlock) {
    for (uint32_t lane = 0; lane < kLanes; ++lane) {
      uint64_t first, second;
      memcpy(&first, next + 8 * lane, 8);
      memcpy(&second, next + kBlock + 8 * lane, 8);
      lanes[lane] ^= first ^ second;
    }
  }
  for (uint32_t lane = 0; blocks == 1 && lane < kLanes; ++lane) {
    uint64_t word;
    memcpy(&word, next + 8 * lane, 8);
    lanes[lane] ^= word;
  }
  memcpy(block, lanes, kBlock);
  return rotateAndMix(block, kBlock);
}

}  // namespace ruvoreviv
