/*
 * Loading releases the held resource first, so a failed load keeps no earlier bytes.
 */
#include "pages/resource_holder.h"

namespace ruvoreviv {

bool ResourceHolder::load(uint32_t id, ResourceType type) {
  release();
  return platform_.loadResource(id, type, &resource_) &&
         resource_.bytes != nullptr;
}

}  // namespace ruvoreviv
