#include "platform/platform.h"

namespace ruvoreviv {

Platform* platformReplacement = nullptr;

void setPlatform(Platform* replacement) { platformReplacement = replacement; }

}  // namespace ruvoreviv
