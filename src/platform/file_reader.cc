/*
 * Opens files through Files and reads a whole one into malloc memory, which reaches out only once
 * the read has succeeded.
 */
#include "platform/file_reader.h"

#include <stdlib.h>

namespace ruvoreviv {

PlatformResult FileReader::open(const char* path) {
  close();
  return files_.openForReading(path, &file_, &size_);
}

// Zeroing the handle lets the destructor close again, as closeFile accepts 0.
void FileReader::close() {
  files_.closeFile(file_);
  file_ = 0;
  size_ = 0;
}

FileBytes::~FileBytes() { free(bytes); }

bool readWholeFile(Files& files, const char* path, uint32_t limit,
                   FileBytes& out) {
  free(out.bytes);
  out.bytes = nullptr;
  out.length = 0;
  FileReader reader(files);
  if (!reader.open(path).ok || reader.size() == 0 || reader.size() > limit) {
    return false;
  }
  // The cast loses nothing: the size is at most limit, itself 32 bits.
  uint32_t length = static_cast<uint32_t>(reader.size());
  uint8_t* bytes = static_cast<uint8_t*>(malloc(length));
  if (bytes == nullptr) return false;
  if (!reader.read(0, bytes, length).ok) {
    free(bytes);
    return false;
  }
  out.bytes = bytes;
  out.length = length;
  return true;
}

}  // namespace ruvoreviv
