#include <windows.h>
// Needs windows.h first.
#include <rpc.h>

#include "platform/win32/win32_platform.h"

namespace ruvoreviv {

// The status is not examined: the identifier is only ever shown and stored.
void SystemHost::createUuid(uint8_t out[16]) {
  UuidCreate(reinterpret_cast<UUID*>(out));
}

}  // namespace ruvoreviv
