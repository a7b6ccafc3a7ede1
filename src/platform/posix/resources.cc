#include "platform/posix/posix_platform.h"

namespace ruvoreviv {

// TODO(pages): the templates embedded in the shared library.
bool PosixPlatform::loadResource(uint32_t, ResourceType, LoadedResource*) {
  return false;
}

void PosixPlatform::freeResource(LoadedResource* resource) {
  *resource = LoadedResource{};
}

}  // namespace ruvoreviv
