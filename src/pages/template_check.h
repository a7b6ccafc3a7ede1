// The check of a page template against the checksum the build stored
// beside it: a template that does not match was changed in the library
// after it was built, and no page is made from it.
#pragma once

#include <stdint.h>

#include "platform/templates.h"

namespace ruvoreviv {

// Finds the template of page and checks it against its stored checksum:
// exactly 4 bytes, the RotXorChecksum of the whole template, little-endian.
// Fails as findTemplate did for a template that is missing, and is refused
// for one that does not match.
PlatformResult loadTemplate(Templates& templates, uint32_t page,
                            PageTemplate* out);

}  // namespace ruvoreviv
