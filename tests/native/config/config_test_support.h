// Helpers of the configuration tests, for both builds: configuration files
// with their companions on disk, a scoped current directory, UTF-16LE text,
// and a handler that records the pairs it receives.
#pragma once

#include <stdint.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "common/rot_xor_checksum.h"

namespace ruvoreviv {

using Bytes = std::string;
using Pairs = std::vector<std::pair<std::string, std::string>>;

inline void writeBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline Bytes littleEndian(uint32_t word) {
  Bytes bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(word >> (8 * i));
  return bytes;
}

inline uint32_t checksumOf(const Bytes& bytes) {
  return rotXorChecksum(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// The configuration file and a companion holding its checksum.
inline void writeConfig(const std::string& path, const Bytes& text) {
  writeBytes(path, text);
  writeBytes(path + ".crc", littleEndian(checksumOf(text)));
}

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

class ScopedCurrentDirectory {
 public:
  explicit ScopedCurrentDirectory(const std::string& directory)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
  }
  ~ScopedCurrentDirectory() {
    std::error_code error;
    std::filesystem::current_path(previous_, error);
  }
  ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
  ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace ruvoreviv
