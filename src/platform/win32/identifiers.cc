#include <windows.h>
// Needs windows.h first.
#include <rpc.h>

#include "platform/win32/win32_platform.h"

namespace ruvoreviv {

// RPC_S_UUID_LOCAL_ONLY still fills out, with bytes unique to this
// machine.
PlatformResult SystemHost::createUuid(uint8_t out[16]) {
  RPC_STATUS status = UuidCreate(reinterpret_cast<UUID*>(out));
  return status == RPC_S_OK ? kSucceeded
                            : callFailed(PlatformCall::CreateUuid,
                                         static_cast<uint32_t>(status));
}

}  // namespace ruvoreviv
