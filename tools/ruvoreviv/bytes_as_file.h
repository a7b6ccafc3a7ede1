// BytesAsFile is the file system that the library's readers see while the
// tool judges a file: the bytes the tool has read, as the file under any
// name, and nothing written. The verdict of the library's own reader and
// the entries the tool prints thus come from the same bytes, whatever
// another process does to the file on disk meanwhile.
#pragma once

#include <stdint.h>

#include <string>

#include "platform/files.h"

namespace ruvoreviv::tools {

class BytesAsFile final : public Files {
 public:
  explicit BytesAsFile(const std::string& bytes) : bytes_(bytes) {}

  PlatformResult openForReading(const char* path, FileHandle* file,
                                uint64_t* size) override;
  PlatformResult readFile(FileHandle file, uint64_t offset, void* out,
                          uint32_t count) override;
  void closeFile(FileHandle) override {}

  // The readers write nothing; these refuse, touching nothing.
  PlatformResult createFile(const char*, FileHandle*) override;
  PlatformResult openTemporaryFile(const char*, const char*,
                                   FileHandle*) override;
  PlatformResult openForRewrite(const char*, FileHandle*) override;
  PlatformResult writeFile(FileHandle, const void*, uint32_t) override;
  PlatformResult truncateFile(FileHandle, uint32_t) override;
  PlatformResult flushFile(FileHandle) override;
  PlatformResult replaceFile(const char*, const char*) override;
  PlatformResult flushFolder(const char*) override;
  PlatformResult removeFile(const char*) override;
  PlatformResult createFolder(const char*) override;

 private:
  const std::string& bytes_;
};

}  // namespace ruvoreviv::tools
