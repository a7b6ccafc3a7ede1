#include "storage/whole_file.h"

namespace ruvoreviv {

// Removed on failure while still held, the temporary file is still this
// writer's own.
bool replaceWholeFile(Platform& platform, const char* temporary,
                      const char* target, const uint8_t* bytes,
                      uint32_t length, OpenRefusal* refusal) {
  FileHandle file = platform.openTemporaryFile(temporary, target, refusal);
  if (file == 0) return false;
  *refusal = OpenRefusal::None;
  bool moved = platform.writeFile(file, bytes, length) &&
               platform.flushFile(file) &&
               platform.replaceFile(temporary, target);
  if (!moved) platform.removeFile(temporary);
  platform.closeFile(file);
  return moved && platform.flushFolder(target);
}

}  // namespace ruvoreviv
