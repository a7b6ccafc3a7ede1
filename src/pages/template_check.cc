#include "pages/template_check.h"

#include "common/little_endian.h"
#include "common/rot_xor_checksum.h"

namespace ruvoreviv {

PlatformResult loadTemplate(Templates& templates, uint32_t page,
                            PageTemplate* out) {
  PlatformResult found = templates.findTemplate(page, out);
  if (!found.ok) return found;
  return out->bytes != nullptr && out->stored != nullptr &&
                 out->storedSize == 4 &&
                 rotXorChecksum(out->bytes, out->size) ==
                     loadLittleEndian(out->stored)
             ? kSucceeded
             : kRefused;
}

}  // namespace ruvoreviv
