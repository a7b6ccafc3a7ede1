// Files as byte strings, for the tests of both builds: read whole, written
// whole, and the little-endian words the library's files are made of.
#pragma once

#include <stdint.h>
#include <string.h>

#include <fstream>
#include <iterator>
#include <string>

namespace ruvoreviv {

using Bytes = std::string;

// The whole file; empty when it cannot be read.
inline Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in),
               std::istreambuf_iterator<char>());
}

// Replaces the file's contents with bytes; false when that fails.
inline bool writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return !out.fail();
}

inline Bytes littleEndian(uint32_t word) {
  Bytes bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(word >> (8 * i));
  return bytes;
}

// The word at offset; 0 where the bytes end before it does.
inline uint32_t wordAt(const Bytes& bytes, size_t offset) {
  uint32_t word = 0;
  if (offset + 4 <= bytes.size()) memcpy(&word, bytes.data() + offset, 4);
  return word;
}

inline void setWord(Bytes& bytes, size_t offset, uint32_t word) {
  bytes.replace(offset, 4, littleEndian(word));
}

}  // namespace ruvoreviv
