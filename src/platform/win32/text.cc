#include <stdlib.h>
#include <windows.h>

#include "platform/win32/win32_platform.h"

namespace ruvoreviv {

// Measured, then converted into memory of its own; the units sit at an
// even offset of a heap block, so they are aligned.
PlatformResult SystemHost::convertConfigText(uint32_t codePage,
                                             const uint8_t* text,
                                             uint32_t length, OwnedBytes& out) {
  constexpr PlatformCall kCall = PlatformCall::ConvertConfigText;
  clearBytes(out);
  const WCHAR* units = reinterpret_cast<const WCHAR*>(text);
  const int count = static_cast<int>(length / 2);
  if (count == 0) return callFailed(kCall, ERROR_INVALID_PARAMETER);
  int size = WideCharToMultiByte(codePage, 0, units, count, nullptr, 0, nullptr,
                                 nullptr);
  if (size <= 0) return failedWithLastError(kCall);
  uint8_t* bytes = static_cast<uint8_t*>(malloc(static_cast<size_t>(size)));
  if (bytes == nullptr) return kOutOfMemory;
  size = WideCharToMultiByte(codePage, 0, units, count,
                             reinterpret_cast<char*>(bytes), size, nullptr,
                             nullptr);
  if (size <= 0) {
    PlatformResult failed = failedWithLastError(kCall);
    free(bytes);
    return failed;
  }
  out.bytes = bytes;
  out.length = static_cast<uint32_t>(size);
  return kSucceeded;
}

}  // namespace ruvoreviv
