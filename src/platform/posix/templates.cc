#include "common/text_field.h"
#include "platform/posix/embedded_resources.h"
#include "platform/posix/posix_platform.h"

namespace ruvoreviv {
namespace {

// The embedded resource of this number whose type is (checksum) or is not
// (template) the checksums'.
const EmbeddedResource* findEmbedded(uint32_t id, bool checksum) {
  for (uint32_t i = 0; i < kEmbeddedResourceCount; ++i) {
    const EmbeddedResource& entry = kEmbeddedResources[i];
    bool isChecksum = entry.typeName != nullptr &&
                      equalsIgnoringCase(entry.typeName, "CRC", 4);
    if (entry.id == id && isChecksum == checksum) return &entry;
  }
  return nullptr;
}

}  // namespace

// The bytes are part of the library image: there is nothing to load or
// free.
PlatformResult SystemTemplates::findTemplate(uint32_t page, PageTemplate* out) {
  const EmbeddedResource* found = findEmbedded(page, false);
  const EmbeddedResource* checksum = findEmbedded(page, true);
  *out = PageTemplate{};
  if (found == nullptr || checksum == nullptr) {
    return callFailed(PlatformCall::FindTemplate, ENOENT);
  }
  *out =
      PageTemplate{found->bytes, found->size, checksum->bytes, checksum->size};
  return kSucceeded;
}

}  // namespace ruvoreviv
