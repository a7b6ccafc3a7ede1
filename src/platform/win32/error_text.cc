// Apart from the rest of the platform, as failure_text.cc is, so that the
// DLL, which never shows a failure, does not link it.
#include <windows.h>

#include "platform/win32/win32_platform.h"

namespace ruvoreviv {

// The system's message without the line end it comes with.
void systemErrorText(uint32_t code, char* out, uint32_t size) {
  if (size == 0) return;
  DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, out, size, nullptr);
  while (length > 0 && (out[length - 1] == '\n' || out[length - 1] == '\r' ||
                        out[length - 1] == ' ')) {
    --length;
  }
  if (length == 0) {
    const char unknown[] = "unknown error";
    length = sizeof unknown - 1 < size ? sizeof unknown - 1 : size - 1;
    CopyMemory(out, unknown, length);
  }
  out[length] = '\0';
}

}  // namespace ruvoreviv
