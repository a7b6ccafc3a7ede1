// FileReader is the scoped holder of an existing file opened for checked
// reads (Files::openForReading): the handle is released when the reader is
// closed, opened again, or goes out of scope. readWholeFile reads a small
// file into memory of its own.
#pragma once

#include <stdint.h>

#include "common/owned_bytes.h"
#include "platform/files.h"

namespace ruvoreviv {

class FileReader {
 public:
  explicit FileReader(Files& files) : files_(files) {}
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  ~FileReader() { close(); }

  // Closes what was held, then opens path: a regular file, never through a
  // link; anything else fails as a missing file does.
  PlatformResult open(const char* path);
  void close();

  // The size the file had when it was opened.
  uint64_t size() const { return size_; }
  // Exactly count bytes at offset; a file that ends before them fails.
  PlatformResult read(uint64_t offset, void* out, uint32_t count) {
    return files_.readFile(file_, offset, out, count);
  }

 private:
  Files& files_;
  FileHandle file_ = 0;
  uint64_t size_ = 0;
};

// Reads a whole file of 1 to limit bytes into out (whatever out held is
// freed first); on failure out is empty. A file that cannot be opened or
// read fails as its call did, one that is empty or larger than limit is
// refused, and memory that cannot be had is OutOfMemory.
PlatformResult readWholeFile(Files& files, const char* path, uint32_t limit,
                             OwnedBytes& out);

}  // namespace ruvoreviv
