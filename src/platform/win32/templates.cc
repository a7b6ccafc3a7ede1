#include <windows.h>

#include "platform/win32/win32_platform.h"

namespace ruvoreviv {
namespace {

// The bytes of a resource of the library's own module. A module's
// resources stay mapped while it is loaded, so nothing is freed.
bool findResource(uint32_t id, const char* type, const uint8_t** bytes,
                  uint32_t* size) {
  HMODULE module = static_cast<HMODULE>(moduleHandle());
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), type);
  HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
  *bytes = loaded != nullptr ? static_cast<const uint8_t*>(LockResource(loaded))
                             : nullptr;
  *size = *bytes != nullptr ? SizeofResource(module, found) : 0;
  return *bytes != nullptr;
}

}  // namespace

// A page template is an HTML resource (type 23) or, for the score
// document, an "XML" one; its checksum is the "CRC" resource of the same
// number.
PlatformResult SystemTemplates::findTemplate(uint32_t page, PageTemplate* out) {
  *out = PageTemplate{};
  bool found =
      (findResource(page, MAKEINTRESOURCEA(23), &out->bytes, &out->size) ||
       findResource(page, "XML", &out->bytes, &out->size)) &&
      findResource(page, "CRC", &out->stored, &out->storedSize);
  return found ? kSucceeded : failedWithLastError(PlatformCall::FindTemplate);
}

}  // namespace ruvoreviv
