// A file written whole through a temporary file beside it: the temporary
// file is this writer's alone from its creation on (never through a link,
// another writer's attempt refused), is written, forced to the disk and
// moved over the target in one step, and then the folder is flushed. A
// reader, a crash or a failure at any moment finds the earlier file or the
// new one, whole.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

namespace ruvoreviv {

// Writes length bytes as target through temporary. True when target now
// holds them and is on the disk. False with the reason in *refusal when
// the temporary file could not be opened (nothing touched); false with
// *refusal None when a later step failed, which lastFailure() names: the
// temporary file is gone and target is the earlier file or, when only the
// flush of the folder failed, the new one.
bool replaceWholeFile(Platform& platform, const char* temporary,
                      const char* target, const uint8_t* bytes,
                      uint32_t length, OpenRefusal* refusal);

}  // namespace ruvoreviv
