/*
 * Converts UTF-16 text to a code page; any failure yields 0.
 */
#include <windows.h>

#include "platform/win32/win32_platform.h"

namespace ruvoreviv {

uint32_t SystemHost::convertConfigText(uint32_t codePage, const uint16_t* units,
                                       uint32_t count, char* out,
                                       uint32_t outSize) {
  if (count == 0) return 0;
  // A null out forces the size to 0, so the call writes nothing and returns the bytes needed.
  int result = WideCharToMultiByte(
      codePage, 0, reinterpret_cast<const WCHAR*>(units),
      static_cast<int>(count), out,
      out == nullptr ? 0 : static_cast<int>(outSize), nullptr, nullptr);
  return result > 0 ? static_cast<uint32_t>(result) : 0;
}

}  // namespace ruvoreviv
