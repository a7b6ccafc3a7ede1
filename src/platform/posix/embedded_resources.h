// The page templates and their checksum resources, embedded in the shared
// library by the build: the POSIX counterpart of a module's resources,
// found by identifier and by type number or type name.
#pragma once

#include <stdint.h>

namespace ruvoreviv {

struct EmbeddedResource {
  uint32_t id;
  uint32_t typeNumber;   // 0 for a named type
  const char* typeName;  // upper case; null for a numbered type
  const uint8_t* bytes;
  uint32_t size;
};

extern const EmbeddedResource kEmbeddedResources[];
extern const uint32_t kEmbeddedResourceCount;

}  // namespace ruvoreviv
