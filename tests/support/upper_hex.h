// Bytes as upper-case hexadecimal digits, high nibble first, written here
// independently of the library's own digits.
#pragma once

#include <string>

namespace ruvoreviv {

inline std::string upperHex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned char byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

}  // namespace ruvoreviv
