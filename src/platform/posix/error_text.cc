// Apart from the rest of the platform, as failure_text.cc is, so that the
// DLL, which never shows a failure, does not link it.
#include <stdio.h>
#include <string.h>

#include "platform/posix/posix_platform.h"

namespace ruvoreviv {

void systemErrorText(uint32_t code, char* out, uint32_t size) {
  if (size == 0) return;
  snprintf(out, size, "%s", strerror(static_cast<int>(code)));
}

}  // namespace ruvoreviv
