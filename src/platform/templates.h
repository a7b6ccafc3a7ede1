// Templates gives the page templates built into the library, found by page
// number, each with the checksum the build stored beside it, so that a
// template changed after the build is found out before a page is made of
// it. The bytes stay valid while the library is loaded.
#pragma once

#include <stdint.h>

#include "platform/result.h"

namespace ruvoreviv {

struct PageTemplate {
  const uint8_t* bytes;
  uint32_t size;
  // The checksum stored beside the template: 4 bytes, as the build wrote
  // them; storedSize tells how many there were.
  const uint8_t* stored;
  uint32_t storedSize;
};

class Templates {
 public:
  // The template of page and its stored checksum; fails as FindTemplate
  // when either is missing.
  virtual PlatformResult findTemplate(uint32_t page, PageTemplate* out) = 0;

 protected:
  ~Templates() = default;
};

class SystemTemplates final : public Templates {
 public:
  PlatformResult findTemplate(uint32_t page, PageTemplate* out) override;
};

}  // namespace ruvoreviv
