/*
 * Decodes UTF-8 one code point at a time for the acceptance test and the terminal escaping, whose
 * loops end because every call moves the offset on, even over bad input.
 */
#include "portal/clean_text.h"

namespace ruvoreviv::portal {

// *at must be below text.size(): the lead byte is read before any length check.
int32_t nextCodePoint(std::string_view text, size_t* at) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  uint8_t lead = byte(*at);
  size_t length = lead < 0x80                    ? 1
                  : lead >= 0xC2 && lead <= 0xDF ? 2
                  : lead >= 0xE0 && lead <= 0xEF ? 3
                  : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                 : 0;
  if (length == 0 || *at + length > text.size()) {
    ++*at;
    return -1;
  }
  static const uint8_t kLeadBits[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  int32_t codePoint = lead & kLeadBits[length];
  for (size_t i = 1; i < length; ++i) {
    uint8_t next = byte(*at + i);
    if ((next & 0xC0) != 0x80) {
      ++*at;
      return -1;
    }
    codePoint = codePoint << 6 | (next & 0x3F);
  }
  // Refuses overlong forms: E0 80 80 passes the bit tests but decodes to 0, below the 0x800 that
  // three bytes must reach.
  static const int32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (codePoint < kLeast[length] || codePoint > 0x10FFFF ||
      (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    ++*at;
    return -1;
  }
  *at += length;
  return codePoint;
}

bool isCleanText(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    // 0 is a NUL and -1 a broken sequence, so one comparison refuses both; empty text passes.
    if (nextCodePoint(text, &at) <= 0) return false;
  }
  return true;
}

bool isControl(int32_t codePoint) {
  return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

void appendHexEscape(std::string& out, unsigned char byte) {
  static const char kHex[] = "0123456789ABCDEF";
  out += "\\x";
  out.push_back(kHex[byte >> 4]);
  out.push_back(kHex[byte & 15]);
}

std::string escapedForTerminal(std::string_view text) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    size_t start = at;
    int32_t codePoint = nextCodePoint(text, &at);
    // U+0085 arrives as C2 85 and leaves as \xC2\x85; escaping the backslash too keeps a typed
    // \x41 distinct from an escaped byte.
    if (codePoint < 0 || isControl(codePoint) || codePoint == '\\') {
      for (size_t i = start; i < at; ++i) {
        appendHexEscape(out, static_cast<unsigned char>(text[i]));
      }
    } else {
      out.append(text.substr(start, at - start));
    }
  }
  return out;
}

}  // namespace ruvoreviv::portal
