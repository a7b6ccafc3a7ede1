// The check of a page template against its "CRC" resource, which the build
// makes beside every template: a template that does not match was changed
// in the DLL after it was built, and no page is made from it.
#pragma once

#include <stdint.h>

#include "pages/resource_holder.h"
#include "platform/platform.h"

namespace ruvoreviv {

// Loads the template into the holder and checks it against its "CRC"
// resource: exactly 4 bytes, the RotXorChecksum of the whole template,
// little-endian. The template stays loaded even when the check fails.
bool loadTemplate(ResourceHolder& holder, uint32_t id, ResourceType type);

}  // namespace ruvoreviv
