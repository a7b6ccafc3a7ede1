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

PlatformResult readWholeFile(Files& files, const char* path, uint32_t limit,
                             OwnedBytes& out) {
  clearBytes(out);
  FileReader reader(files);
  PlatformResult opened = reader.open(path);
  if (!opened.ok) return opened;
  if (reader.size() == 0 || reader.size() > limit) return kRefused;
  uint32_t length = static_cast<uint32_t>(reader.size());
  uint8_t* bytes = static_cast<uint8_t*>(malloc(length));
  if (bytes == nullptr) return kOutOfMemory;
  PlatformResult read = reader.read(0, bytes, length);
  if (!read.ok) {
    free(bytes);
    return read;
  }
  out.bytes = bytes;
  out.length = length;
  return kSucceeded;
}

}  // namespace ruvoreviv
