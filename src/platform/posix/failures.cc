/*
 * Keeps a single record of the latest failure, which the next one overwrites.
 */
#include <errno.h>

#include "platform/posix/posix_platform.h"

namespace ruvoreviv {
namespace {
PlatformFailure lastRecorded{PlatformCall::None, 0};
}  // namespace

bool failed(PlatformCall call) {
  return failedWith(call, static_cast<uint32_t>(errno));
}

// Always false, so that a caller can record a failure and return it in one statement.
bool failedWith(PlatformCall call, uint32_t code) {
  lastRecorded = PlatformFailure{call, code};
  return false;
}

PlatformFailure PosixPlatform::lastFailure() { return lastRecorded; }

void PosixPlatform::recordFailure(PlatformFailure failure) {
  lastRecorded = failure;
}

}  // namespace ruvoreviv
