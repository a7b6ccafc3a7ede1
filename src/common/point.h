// A position on the screen, in pixels from its top left corner.
#pragma once

#include <stdint.h>

namespace ruvoreviv {

struct Point {
  int32_t x;
  int32_t y;
};

}  // namespace ruvoreviv
