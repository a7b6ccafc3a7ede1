// Helpers of the configuration tests, for both builds: UTF-16LE text, and
// a handler that records the pairs it receives.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/config_pair.h"
#include "support/current_directory.h"
#include "support/files.h"

namespace ruvoreviv {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// UTF-16LE bytes of ASCII text (and of \u escapes given as code units),
// after the byte-order mark.
inline Bytes utf16(const std::u16string& text) {
  Bytes bytes = "\xFF\xFE";
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

inline void recordPair(const char* key, const char* value, void* context) {
  static_cast<Pairs*>(context)->emplace_back(key, value);
}

}  // namespace ruvoreviv
