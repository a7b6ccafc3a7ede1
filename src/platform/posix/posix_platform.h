// What the POSIX implementations of the platform's interfaces share: the
// one conversion of errno into a result. Each service is defined in the
// file of its name in this directory.
#pragma once

#include <errno.h>

#include "platform/platform.h"

namespace ruvoreviv {

// call failed with the errno it left.
inline PlatformResult failedWithErrno(PlatformCall call) {
  return callFailed(call, static_cast<uint32_t>(errno));
}

}  // namespace ruvoreviv
