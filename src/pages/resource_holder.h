// ResourceHolder is the scoped holder of one resource of the library's own
// module: the found resource, its module, the loaded resource and the
// pointer to its bytes. It releases what it holds when it loads again and
// when it goes out of scope.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

namespace ruvoreviv {

class ResourceHolder {
 public:
  explicit ResourceHolder(Platform& platform) : platform_(platform) {}
  ~ResourceHolder() { release(); }
  ResourceHolder(const ResourceHolder&) = delete;
  ResourceHolder& operator=(const ResourceHolder&) = delete;

  // Drops the pointer, frees the loaded resource, empties every field.
  void release() { platform_.freeResource(&resource_); }
  // Releases what is held, then loads the resource; false when any step
  // gives nothing.
  bool load(uint32_t id, ResourceType type);

  const uint8_t* bytes() const { return resource_.bytes; }
  uint32_t size() const { return resource_.size; }
  // The platform the holder loads through.
  Platform& platformInUse() const { return platform_; }

 private:
  Platform& platform_;
  LoadedResource resource_{};
};

}  // namespace ruvoreviv
