// OwnedBytes holds bytes in memory of its own (a whole file, a converted
// text) and frees them when it goes out of scope.
#pragma once

#include <stdint.h>

namespace ruvoreviv {

struct OwnedBytes {
  OwnedBytes() = default;
  OwnedBytes(const OwnedBytes&) = delete;
  OwnedBytes& operator=(const OwnedBytes&) = delete;
  ~OwnedBytes();

  uint8_t* bytes = nullptr;
  uint32_t length = 0;
};

// Frees what held has; it is empty afterwards.
void clearBytes(OwnedBytes& held);

}  // namespace ruvoreviv
