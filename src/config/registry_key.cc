/*
 * Wraps the platform's registry calls around a single handle, where 0 means that no key is held.
 * openOrCreate sets it, the reads and the write fail without it, and close returns it to 0, so
 * closing twice does no harm.
 */
#include "config/registry_key.h"

namespace ruvoreviv {

bool RegistryKey::openOrCreate(RegistryRoot root, const char* subkey) {
  close();
  RegistryHandle opened = 0;
  if (!platform_.registryOpenOrCreate(root, subkey, &opened)) return false;
  key_ = opened;
  return key_ != 0;
}

bool RegistryKey::readBinaryExact(const char* name, void* buffer,
                                  uint32_t size) {
  if (key_ == 0) return false;
  uint32_t type = 0;
  uint32_t stored = 0;
  // Asks for type and size alone, so that a value found unfit here is not read into buffer.
  if (platform_.registryQuery(key_, name, &type, nullptr, &stored) !=
          RegistryStatus::Ok ||
      type != kRegistryBinary || stored != size) {
    return false;
  }
  // The value may have changed since the first query, so type and size are tested again.
  stored = size;
  return platform_.registryQuery(key_, name, &type, buffer, &stored) ==
             RegistryStatus::Ok &&
         type == kRegistryBinary && stored == size;
}

RegistryStatus RegistryKey::read(const char* name, void* buffer,
                                 uint32_t* size) {
  if (key_ == 0) return RegistryStatus::Failed;
  return platform_.registryQuery(key_, name, nullptr, buffer, size);
}

bool RegistryKey::writeBinary(const char* name, const void* bytes,
                              uint32_t size) {
  return key_ != 0 &&
         platform_.registrySet(key_, name, kRegistryBinary, bytes, size);
}

void RegistryKey::close() {
  if (key_ != 0) platform_.registryClose(key_);
  key_ = 0;
}

}  // namespace ruvoreviv
