#include "common/owned_bytes.h"

#include <stdlib.h>

namespace ruvoreviv {

OwnedBytes::~OwnedBytes() { free(bytes); }

void clearBytes(OwnedBytes& held) {
  free(held.bytes);
  held.bytes = nullptr;
  held.length = 0;
}

}  // namespace ruvoreviv
