#include "platform/platform.h"

namespace ruvoreviv {
namespace {
Platform* current = nullptr;
}  // namespace

Platform& platform() { return current ? *current : systemPlatform(); }

void setPlatform(Platform* replacement) { current = replacement; }

}  // namespace ruvoreviv
