#include "platform/posix/posix_platform.h"

namespace ruvoreviv {

// TODO(configuration): iconv from UTF-16LE into the code page.
uint32_t PosixPlatform::wideToMultiByte(uint32_t, const uint16_t*, uint32_t,
                                        char*, uint32_t) {
  return 0;
}

}  // namespace ruvoreviv
