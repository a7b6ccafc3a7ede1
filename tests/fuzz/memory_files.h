// The files of the file-reading targets: one file, held in memory under a
// path, is what openForReading finds; no other file exists, and nothing
// touches the disk. The readers above the platform run as they do on real
// files.
#pragma once

#include <stdint.h>
#include <string.h>

#include <string>

#include "platform/files.h"

namespace ruvoreviv {

class MemoryFiles : public Files {
 public:
  // The file at path holds bytes from now on; the only file there is.
  void setFile(const std::string& path, const uint8_t* bytes, size_t size) {
    path_ = path;
    bytes_.assign(reinterpret_cast<const char*>(bytes), size);
  }

  PlatformResult openForReading(const char* path, FileHandle* file,
                                uint64_t* size) override {
    *file = 0;
    *size = 0;
    if (path_ != path) return kMissing;
    *file = 1;
    *size = bytes_.size();
    return kSucceeded;
  }
  // Copies into exactly the bytes asked for, so that ASan sees any read
  // past the caller's buffer.
  PlatformResult readFile(FileHandle, uint64_t offset, void* out,
                          uint32_t count) override {
    if (offset > bytes_.size() || count > bytes_.size() - offset) {
      return kMissing;
    }
    memcpy(out, bytes_.data() + offset, count);
    return kSucceeded;
  }
  void closeFile(FileHandle) override {}
  // Nothing is written by the readers; a write would be a finding.
  PlatformResult createFile(const char*, FileHandle*) override {
    __builtin_trap();
  }
  PlatformResult openTemporaryFile(const char*, const char*,
                                   FileHandle*) override {
    __builtin_trap();
  }
  PlatformResult openForRewrite(const char*, FileHandle*) override {
    __builtin_trap();
  }
  PlatformResult writeFile(FileHandle, const void*, uint32_t) override {
    __builtin_trap();
  }
  PlatformResult truncateFile(FileHandle, uint32_t) override {
    __builtin_trap();
  }
  PlatformResult flushFile(FileHandle) override { __builtin_trap(); }
  PlatformResult replaceFile(const char*, const char*) override {
    __builtin_trap();
  }
  PlatformResult flushFolder(const char*) override { __builtin_trap(); }
  PlatformResult removeFile(const char*) override { __builtin_trap(); }
  PlatformResult createFolder(const char*) override { __builtin_trap(); }

 private:
  static constexpr PlatformResult kMissing =
      callFailed(PlatformCall::OpenForReading, 2);
  std::string path_;
  std::string bytes_;
};

}  // namespace ruvoreviv
