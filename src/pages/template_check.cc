/*
 * Accepts a template only after tests that run left to right: the stored size must be 4 before
 * loadLittleEndian reads those bytes.
 */
#include "pages/template_check.h"

#include "common/little_endian.h"
#include "common/rot_xor_checksum.h"

namespace ruvoreviv {

bool loadTemplate(Templates& templates, uint32_t page, PageTemplate* out) {
  return templates.findTemplate(page, out) && out->bytes != nullptr &&
         out->stored != nullptr && out->storedSize == 4 &&
         rotXorChecksum(out->bytes, out->size) == loadLittleEndian(out->stored);
}

}  // namespace ruvoreviv
