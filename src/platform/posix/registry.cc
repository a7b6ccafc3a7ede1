#include "platform/posix/posix_platform.h"

namespace ruvoreviv {

// TODO(configuration): the persistent per-user and system-wide store.
bool PosixPlatform::registryOpenOrCreate(RegistryRoot, const char*,
                                         RegistryHandle*) {
  return false;
}

RegistryStatus PosixPlatform::registryQuery(RegistryHandle, const char*,
                                            uint32_t*, void*, uint32_t*) {
  return RegistryStatus::Failed;
}

bool PosixPlatform::registrySet(RegistryHandle, const char*, uint32_t,
                                const void*, uint32_t) {
  return false;
}

void PosixPlatform::registryClose(RegistryHandle) {}

}  // namespace ruvoreviv
