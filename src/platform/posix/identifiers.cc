#include <fcntl.h>
#include <unistd.h>

#include "platform/posix/posix_platform.h"
#include "platform/posix/tick_count.h"

namespace ruvoreviv {

// A random (version 4) UUID in the memory image the Windows call gives.
// Without a random source the bytes come from the clock, still unique per
// call, and the failure says so.
PlatformResult SystemHost::createUuid(uint8_t out[16]) {
  int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  ssize_t got = fd < 0 ? -1 : read(fd, out, 16);
  PlatformResult result =
      got == 16 ? kSucceeded
                : callFailed(PlatformCall::CreateUuid,
                             got < 0 ? static_cast<uint32_t>(errno) : ENODATA);
  if (fd >= 0) close(fd);
  if (got != 16) {
    static uint32_t counter = 0;
    uint32_t seed = systemTickCount() ^ (static_cast<uint32_t>(getpid()) << 16);
    for (int i = 0; i < 16; ++i) {
      seed = seed * 1664525u + 1013904223u + ++counter;
      out[i] = static_cast<uint8_t>(seed >> 24);
    }
  }
  out[7] = static_cast<uint8_t>((out[7] & 0x0F) | 0x40);  // version 4
  out[8] = static_cast<uint8_t>((out[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return result;
}

}  // namespace ruvoreviv
