/*
 * Turns a byte stream fed in pieces of any size into a 16-byte digest. The Md5 record carries the
 * chaining state, the number of bits taken so far and the bytes that do not yet fill a 64-byte
 * block; how full that block is follows from the bit count. md5Start must come first, then md5Add
 * as often as needed, then md5Finish, which feeds its padding through md5Add too. A finished
 * record needs md5Start before it can serve again.
 */
#include "pages/md5.h"

#include <string.h>

#include "common/little_endian.h"

namespace ruvoreviv {
namespace {

// The 64 steps are written out, as RFC 1321 lists them: each shift, each
// constant and each word index is then fixed in the code, where a loop over
// tables would choose the round, the word, the shift and the constant at
// run time on every step. The 16 words of a block are loaded once (the
// byte-wise little-endian load compiles to one plain load on x86).

// The four round functions in forms with one operation fewer than their
// definitions: F = (b & c) | (~b & d), G = (b & d) | (c & ~d).
#define RUVOREVIV_MD5_F(b, c, d) ((((c) ^ (d)) & (b)) ^ (d))
// F takes the bit of c where b is set and the bit of d where it is clear; G lets d choose between
// b and c in the same way.
#define RUVOREVIV_MD5_G(b, c, d) ((((b) ^ (c)) & (d)) ^ (c))
#define RUVOREVIV_MD5_H(b, c, d) ((b) ^ (c) ^ (d))
#define RUVOREVIV_MD5_I(b, c, d) ((c) ^ ((b) | ~(d)))

// a = b + ((a + f(b, c, d) + word + constant) <<< shift)
#define RUVOREVIV_MD5_STEP(f, a, b, c, d, word, constant, shift) \
  do {                                                           \
    (a) += f((b), (c), (d)) + (word) + (constant);               \
    (a) = ((a) << (shift)) | ((a) >> (32 - (shift)));            \
    (a) += (b);                                                  \
  } while (0)

// Runs the compression function over count whole 64-byte blocks.
void consumeBlocks(uint32_t state[4], const uint8_t* blocks, size_t count) {
  // The state is worked on in locals across the blocks and stored back once after the loop, so a
  // count of zero leaves it as it was.
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (; count > 0; --count, blocks += 64) {
    uint32_t x[16];
    // The byte-wise load asks for no alignment, which matters because blocks may point anywhere
    // into the caller's data.
    for (int i = 0; i < 16; ++i) x[i] = loadLittleEndian(blocks + 4 * i);
    // Kept because each block's result is added to the state the block began with.
    const uint32_t a0 = a, b0 = b, c0 = c, d0 = d;

    // The four names change roles from step to step instead of the values being moved: a is
    // updated first, then d, c and b. Round one takes the words in order.
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_F, a, b, c, d, x[0], 0xd76aa478, 7);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_F, d, a, b, c, x[1], 0xe8c7b756, 12);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_F, c, d, a, b, x[2], 0x242070db, 17);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_F, b, c, d, a, x[3], 0xc1bdceee, 22);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_F, a, b, c, d, x[4], 0xf57c0faf, 7);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_F, d, a, b, c, x[5], 0x4787c62a, 12);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_F, c, d, a, b, x[6], 0xa8304613, 17);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_F, b, c, d, a, x[7], 0xfd469501, 22);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_F, a, b, c, d, x[8], 0x698098d8, 7);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_F, d, a, b, c, x[9], 0x8b44f7af, 12);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_F, c, d, a, b, x[10], 0xffff5bb1, 17);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_F, b, c, d, a, x[11], 0x895cd7be, 22);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_F, a, b, c, d, x[12], 0x6b901122, 7);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_F, d, a, b, c, x[13], 0xfd987193, 12);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_F, c, d, a, b, x[14], 0xa679438e, 17);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_F, b, c, d, a, x[15], 0x49b40821, 22);

    // Round two takes word (5i + 1) mod 16 at its step i, counted from 0: 1, 6, 11, then 16 wraps
    // to 0.
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_G, a, b, c, d, x[1], 0xf61e2562, 5);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_G, d, a, b, c, x[6], 0xc040b340, 9);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_G, c, d, a, b, x[11], 0x265e5a51, 14);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_G, b, c, d, a, x[0], 0xe9b6c7aa, 20);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_G, a, b, c, d, x[5], 0xd62f105d, 5);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_G, d, a, b, c, x[10], 0x02441453, 9);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_G, c, d, a, b, x[15], 0xd8a1e681, 14);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_G, b, c, d, a, x[4], 0xe7d3fbc8, 20);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_G, a, b, c, d, x[9], 0x21e1cde6, 5);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_G, d, a, b, c, x[14], 0xc33707d6, 9);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_G, c, d, a, b, x[3], 0xf4d50d87, 14);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_G, b, c, d, a, x[8], 0x455a14ed, 20);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_G, a, b, c, d, x[13], 0xa9e3e905, 5);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_G, d, a, b, c, x[2], 0xfcefa3f8, 9);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_G, c, d, a, b, x[7], 0x676f02d9, 14);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_G, b, c, d, a, x[12], 0x8d2a4c8a, 20);

    // Round three takes word (3i + 5) mod 16: 5, 8, 11, 14, then 17 wraps to 1.
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_H, a, b, c, d, x[5], 0xfffa3942, 4);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_H, d, a, b, c, x[8], 0x8771f681, 11);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_H, c, d, a, b, x[11], 0x6d9d6122, 16);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_H, b, c, d, a, x[14], 0xfde5380c, 23);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_H, a, b, c, d, x[1], 0xa4beea44, 4);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_H, d, a, b, c, x[4], 0x4bdecfa9, 11);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_H, c, d, a, b, x[7], 0xf6bb4b60, 16);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_H, b, c, d, a, x[10], 0xbebfbc70, 23);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_H, a, b, c, d, x[13], 0x289b7ec6, 4);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_H, d, a, b, c, x[0], 0xeaa127fa, 11);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_H, c, d, a, b, x[3], 0xd4ef3085, 16);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_H, b, c, d, a, x[6], 0x04881d05, 23);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_H, a, b, c, d, x[9], 0xd9d4d039, 4);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_H, d, a, b, c, x[12], 0xe6db99e5, 11);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_H, c, d, a, b, x[15], 0x1fa27cf8, 16);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_H, b, c, d, a, x[2], 0xc4ac5665, 23);

    // Round four takes word 7i mod 16: 0, 7, 14, then 21 wraps to 5.
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_I, a, b, c, d, x[0], 0xf4292244, 6);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_I, d, a, b, c, x[7], 0x432aff97, 10);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_I, c, d, a, b, x[14], 0xab9423a7, 15);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_I, b, c, d, a, x[5], 0xfc93a039, 21);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_I, a, b, c, d, x[12], 0x655b59c3, 6);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_I, d, a, b, c, x[3], 0x8f0ccc92, 10);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_I, c, d, a, b, x[10], 0xffeff47d, 15);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_I, b, c, d, a, x[1], 0x85845dd1, 21);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_I, a, b, c, d, x[8], 0x6fa87e4f, 6);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_I, d, a, b, c, x[15], 0xfe2ce6e0, 10);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_I, c, d, a, b, x[6], 0xa3014314, 15);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_I, b, c, d, a, x[13], 0x4e0811a1, 21);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_I, a, b, c, d, x[4], 0xf7537e82, 6);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_I, d, a, b, c, x[11], 0xbd3af235, 10);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_I, c, d, a, b, x[2], 0x2ad7d2bb, 15);
    RUVOREVIV_MD5_STEP(RUVOREVIV_MD5_I, b, c, d, a, x[9], 0xeb86d391, 21);

    // Unsigned sums wrap at 32 bits, as the algorithm requires. The sums are also the starting
    // values of the next block.
    a += a0;
    b += b0;
    c += c0;
    d += d0;
  }
  state[0] = a;
  state[1] = b;
  state[2] = c;
  state[3] = d;
}

#undef RUVOREVIV_MD5_STEP
#undef RUVOREVIV_MD5_I
#undef RUVOREVIV_MD5_H
#undef RUVOREVIV_MD5_G
#undef RUVOREVIV_MD5_F

// A clear the compiler may not drop as a dead store: the empty statement
// after it claims to read the memory.
void wipe(void* bytes, size_t count) {
  memset(bytes, 0, count);
  __asm__ __volatile__("" : : "r"(bytes) : "memory");
}

}  // namespace

// The block is left unset, because a bit count of zero means that none of it is in use.
void md5Start(Md5& md5) {
  md5.state[0] = 0x67452301;
  md5.state[1] = 0xefcdab89;
  md5.state[2] = 0x98badcfe;
  md5.state[3] = 0x10325476;
  md5.bitCount = 0;
}

// Tops up a partly filled block first, then compresses whole blocks straight from the caller's
// memory and keeps the remainder. Between calls fewer than 64 bytes wait in the block. With 60
// held and 200 added, 4 complete the block, 192 are compressed in place and 4 are kept.
void md5Add(Md5& md5, const void* bytes, uint32_t count) {
  const uint8_t* next = static_cast<const uint8_t*>(bytes);
  // Has to be read before the count grows. After 100 bytes the count is 800 bits, and 100 mod 64
  // says that 36 bytes are held.
  uint32_t used = static_cast<uint32_t>(md5.bitCount / 8 % 64);
  // Widened before the multiplication, since the product would overflow 32 bits from 2^29 bytes
  // on.
  md5.bitCount += static_cast<uint64_t>(count) * 8;
  if (used > 0) {
    uint32_t room = 64 - used;
    uint32_t take = count < room ? count : room;
    memcpy(md5.block + used, next, take);
    next += take;
    count -= take;
    // Without this return a block that is only partly filled would be compressed.
    if (used + take < 64) return;
    consumeBlocks(md5.state, md5.block, 1);
  }
  if (count >= 64) {
    consumeBlocks(md5.state, next, count / 64);
    // The mask rounds down to whole blocks: 196 gives 192, and the next line keeps the other 4.
    next += count & ~63u;
    count &= 63;
  }
  // The block holds nothing at this point, either from the start or because it was just
  // compressed, so the rest goes to its beginning.
  if (count > 0) memcpy(md5.block, next, count);
}

void md5Finish(Md5& md5, uint8_t digest[16]) {
  // The message length is captured before the padding, because md5Add counts the padding bytes as
  // well.
  uint8_t length[8];
  for (int i = 0; i < 8; ++i) {
    length[i] = static_cast<uint8_t>(md5.bitCount >> (8 * i));
  }
  static const uint8_t kPadding[64] = {0x80};
  uint32_t used = static_cast<uint32_t>(md5.bitCount / 8 % 64);
  // Pads to 56 mod 64, which leaves eight bytes for the length. With 3 bytes held, 53 are added;
  // with 60 held the length no longer fits, so 60 are added and it ends the following block. The
  // most is 64, when 56 are held, which is the whole of kPadding.
  md5Add(md5, kPadding, used < 56 ? 56 - used : 120 - used);
  // These eight bytes complete the block, so md5Add compresses it and the state is final when it
  // is read below.
  md5Add(md5, length, 8);
  for (int i = 0; i < 16; ++i) {
    digest[i] = static_cast<uint8_t>(md5.state[i / 4] >> (8 * (i % 4)));
  }
  // Has to come last, as the digest is read from the state cleared here.
  wipe(&md5, sizeof md5);
}

}  // namespace ruvoreviv
