#include "platform/posix/embedded_resources.h"
#include "platform/posix/posix_platform.h"

namespace ruvoreviv {
namespace {

// Type names compare ignoring the case of ASCII letters, as on Windows.
bool sameTypeName(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = *a >= 'a' && *a <= 'z' ? static_cast<char>(*a - 32) : *a;
    char y = *b >= 'a' && *b <= 'z' ? static_cast<char>(*b - 32) : *b;
    if (x != y) return false;
    if (x == '\0') return true;
  }
}

bool matches(const EmbeddedResource& entry, uint32_t id, ResourceType type) {
  if (entry.id != id) return false;
  if (type.name == nullptr) {
    return entry.typeName == nullptr && entry.typeNumber == type.number;
  }
  return entry.typeName != nullptr && sameTypeName(entry.typeName, type.name);
}

}  // namespace

// The bytes are part of the library image, so there is nothing to load or
// free; the handles only mark the resource as found.
bool PosixPlatform::loadResource(uint32_t id, ResourceType type,
                                 LoadedResource* resource) {
  freeResource(resource);
  for (uint32_t i = 0; i < kEmbeddedResourceCount; ++i) {
    const EmbeddedResource& entry = kEmbeddedResources[i];
    if (!matches(entry, id, type)) continue;
    resource->found = reinterpret_cast<uintptr_t>(&entry);
    resource->module = reinterpret_cast<uintptr_t>(kEmbeddedResources);
    resource->loaded = reinterpret_cast<uintptr_t>(entry.bytes);
    resource->bytes = entry.bytes;
    resource->size = entry.size;
    return true;
  }
  return false;
}

void PosixPlatform::freeResource(LoadedResource* resource) {
  *resource = LoadedResource{};
}

}  // namespace ruvoreviv
