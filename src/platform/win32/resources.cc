/*
 * Finds a resource in the library's own module and keeps its handles, bytes and size in one record
 * that freeResource empties.
 */
#include <windows.h>

#include "platform/win32/win32_platform.h"

namespace ruvoreviv {

bool Win32Platform::loadResource(uint32_t id, ResourceType type,
                                 LoadedResource* resource) {
  // Whatever the record held is released first, so it must be zeroed or previously loaded, never
  // uninitialised.
  freeResource(resource);
  HMODULE module = static_cast<HMODULE>(moduleHandle());
  const char* typeName =
      type.name != nullptr ? type.name : MAKEINTRESOURCEA(type.number);
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), typeName);
  if (found == nullptr) return false;
  resource->found = reinterpret_cast<uintptr_t>(found);
  resource->module = reinterpret_cast<uintptr_t>(module);
  HGLOBAL loaded = LoadResource(module, found);
  // Failing here leaves found and module set but loaded 0, which freeResource accepts.
  if (loaded == nullptr) return false;
  resource->loaded = reinterpret_cast<uintptr_t>(loaded);
  resource->bytes = static_cast<const uint8_t*>(LockResource(loaded));
  resource->size = SizeofResource(module, found);
  return resource->bytes != nullptr;
}

void Win32Platform::freeResource(LoadedResource* resource) {
  if (resource->loaded != 0) {
    FreeResource(reinterpret_cast<HGLOBAL>(resource->loaded));
  }
  *resource = LoadedResource{};
}

}  // namespace ruvoreviv
