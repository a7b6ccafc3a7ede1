// What the POSIX implementations of the platform's interfaces share: the
// one conversion of errno into a result. Each service is defined in the
// file of its name in this directory.
#pragma once

#include <errno.h>

#include "platform/platform.h"

namespace ruvoreviv {

// A failure of call with the system's code (an errno value) and, for an
// open, the refusal.
inline PlatformResult failure(PlatformCall call, uint32_t code,
                              OpenRefusal refusal = OpenRefusal::None) {
  return PlatformResult{false, call, refusal, code};
}
// call failed with the errno it left.
inline PlatformResult failedWithErrno(PlatformCall call) {
  return failure(call, static_cast<uint32_t>(errno));
}

}  // namespace ruvoreviv
