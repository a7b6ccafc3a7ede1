// The platform of the file-reading targets: one file, held in memory under
// a path, is what mapFile finds; no other file exists, and nothing touches
// the disk. The readers above the platform run as they do on real files.
#pragma once

#include <stdint.h>
#include <string.h>

#include <string>

#include "platform/platform.h"
#include "platform/platform_wrapper.h"

namespace ruvoreviv {

class MemoryFilePlatform : public PlatformWrapper {
 public:
  MemoryFilePlatform() : PlatformWrapper(&systemPlatform()) {}

  // The file at path holds bytes from now on; the only file there is.
  void setFile(const std::string& path, const uint8_t* bytes, size_t size) {
    path_ = path;
    bytes_.assign(reinterpret_cast<const char*>(bytes), size);
  }

  bool mapFile(const char* path, MapMode, MappedRegion* region) override {
    *region = MappedRegion{};
    // As on the disk, an empty file cannot be mapped.
    if (path_ != path || bytes_.empty() || bytes_.size() > UINT32_MAX) {
      return false;
    }
    // A copy of exactly the file's size, so that ASan sees any read past
    // the end.
    region->view = new uint8_t[bytes_.size()];
    memcpy(region->view, bytes_.data(), bytes_.size());
    region->length = static_cast<uint32_t>(bytes_.size());
    region->file = 1;
    return true;
  }
  bool unmapFile(MappedRegion* region) override {
    delete[] region->view;
    *region = MappedRegion{};
    return true;
  }
  // Nothing is written by the readers; a write would be a finding.
  FileHandle createFile(const char*) override { __builtin_trap(); }
  FileHandle openTemporaryFile(const char*, const char*, OpenRefusal*) override {
    __builtin_trap();
  }
  FileHandle openForRewrite(const char*, OpenRefusal*) override {
    __builtin_trap();
  }
  bool replaceFile(const char*, const char*) override { __builtin_trap(); }
  bool removeFile(const char*) override { __builtin_trap(); }

 private:
  std::string path_;
  std::string bytes_;
};

}  // namespace ruvoreviv
