#include "pages/base64.h"

#include <string.h>

namespace ruvoreviv {
namespace {

const char kAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "four characters go out in one little-endian word");

// Four characters in text order, written with one store, which the
// compiler keeps even where it optimises for size.
inline void storeCharacters(char* out, uint32_t first, uint32_t second,
                            uint32_t third, uint32_t fourth) {
  uint32_t word = first | second << 8 | third << 16 | fourth << 24;
  memcpy(out, &word, 4);
}

}  // namespace

// Each group of three bytes is held as one 24-bit number, from which the
// four characters are looked up and stored together.
void base64Encode(const uint8_t* bytes, uint32_t n, char* out) {
  const uint8_t* end = bytes + n / 3 * 3;
  for (; bytes != end; bytes += 3, out += 4) {
    uint32_t group = static_cast<uint32_t>(bytes[0]) << 16 |
                     static_cast<uint32_t>(bytes[1]) << 8 | bytes[2];
    storeCharacters(out, static_cast<uint8_t>(kAlphabet[group >> 18]),
                    static_cast<uint8_t>(kAlphabet[group >> 12 & 63]),
                    static_cast<uint8_t>(kAlphabet[group >> 6 & 63]),
                    static_cast<uint8_t>(kAlphabet[group & 63]));
  }
  uint32_t rest = n % 3;
  if (rest == 0) return;
  uint32_t group = static_cast<uint32_t>(bytes[0]) << 16;
  if (rest == 2) group |= static_cast<uint32_t>(bytes[1]) << 8;
  out[0] = kAlphabet[group >> 18];
  out[1] = kAlphabet[group >> 12 & 63];
  out[2] = rest == 2 ? kAlphabet[group >> 6 & 63] : '=';
  out[3] = '=';
}

}  // namespace ruvoreviv
