#include "platform/platform.h"

namespace ruvoreviv {
namespace {

// Constant-initialised: the services are there before any code runs,
// the load handling's included.
SystemFiles files;
SystemValueStore values;
SystemTemplates templates;
SystemInput input;
SystemHost host;
Platform system{&files, &values, &templates, &input, &host};

}  // namespace

Platform* platformReplacement = nullptr;

void setPlatform(Platform* replacement) { platformReplacement = replacement; }

Files& systemFiles() { return files; }

Platform& systemPlatform() { return system; }

}  // namespace ruvoreviv
