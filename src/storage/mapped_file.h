// MappedFile is the scoped holder of a whole existing file mapped into
// memory, in Read or ReadWrite mode. It releases what it holds when it is
// closed, opened again, or goes out of scope; a ReadWrite view is written
// back to the file and the disk on release.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

namespace ruvoreviv {

class MappedFile {
 public:
  explicit MappedFile(Platform& platform) : platform_(platform) {}
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile() { close(); }

  // Closes what was held, then opens and maps the file. False when it does
  // not exist, cannot be opened, is empty or cannot be mapped; whatever was
  // obtained stays held until close.
  bool open(const char* path, MapMode mode);
  // Releases what is held in any case; false when writing a ReadWrite view
  // back to the disk, or releasing, failed.
  bool close();

  uint8_t* view() const { return region_.view; }
  uint32_t length() const { return region_.length; }
  // The platform the holder maps through.
  Platform& platformInUse() const { return platform_; }

 private:
  Platform& platform_;
  MappedRegion region_{};
};

}  // namespace ruvoreviv
