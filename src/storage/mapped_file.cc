#include "storage/mapped_file.h"

namespace ruvoreviv {

bool MappedFile::open(const char* path, MapMode mode) {
  close();
  return platform_.mapFile(path, mode, &region_);
}

// The platform writes a ReadWrite view back and forces it to the disk
// before it unmaps; on an empty region it does nothing.
bool MappedFile::close() { return platform_.unmapFile(&region_); }

}  // namespace ruvoreviv
