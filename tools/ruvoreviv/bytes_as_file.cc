#include "ruvoreviv/bytes_as_file.h"

#include <string.h>

namespace ruvoreviv::tools {

PlatformResult BytesAsFile::openForReading(const char*, FileHandle* file,
                                           uint64_t* size) {
  *file = 1;
  *size = bytes_.size();
  return kSucceeded;
}

// A read beyond the end fails as it would on a file that shrank.
PlatformResult BytesAsFile::readFile(FileHandle, uint64_t offset, void* out,
                                     uint32_t count) {
  if (offset > bytes_.size() || count > bytes_.size() - offset) {
    return callFailed(PlatformCall::ReadFile, 0);
  }
  memcpy(out, bytes_.data() + offset, count);
  return kSucceeded;
}

PlatformResult BytesAsFile::createFile(const char*, FileHandle* file) {
  *file = 0;
  return kRefused;
}
PlatformResult BytesAsFile::openTemporaryFile(const char*, const char*,
                                              FileHandle* file) {
  *file = 0;
  return kRefused;
}
PlatformResult BytesAsFile::openForRewrite(const char*, FileHandle* file) {
  *file = 0;
  return kRefused;
}
PlatformResult BytesAsFile::writeFile(FileHandle, const void*, uint32_t) {
  return kRefused;
}
PlatformResult BytesAsFile::truncateFile(FileHandle, uint32_t) {
  return kRefused;
}
PlatformResult BytesAsFile::flushFile(FileHandle) { return kRefused; }
PlatformResult BytesAsFile::replaceFile(const char*, const char*) {
  return kRefused;
}
PlatformResult BytesAsFile::flushFolder(const char*) { return kRefused; }
PlatformResult BytesAsFile::removeFile(const char*) { return kRefused; }
PlatformResult BytesAsFile::createFolder(const char*) { return kRefused; }

}  // namespace ruvoreviv::tools
