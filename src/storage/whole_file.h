// The one way the library writes a file: whole, through a temporary file
// beside the target. The temporary file is this writer's alone from its
// creation on (never through a link, another writer's attempt refused), is
// written, forced to the disk and moved over the target in one step, and
// then the folder is flushed: a reader, a crash or a failure at any moment
// finds the earlier file or the new one, whole.
//
// Where the folder refuses the temporary file but the target may be
// written (a shared install where only the score file was opened up to the
// player), the caller may have the target rewritten in place instead:
// written over, cut to its length and flushed. A crash or a failure in the
// middle then leaves a file that is neither, which the caller's checks
// must find (a checksum does).
#pragma once

#include <stdint.h>

#include "platform/files.h"

namespace ruvoreviv {

enum class WhenFolderRefuses { Fail, RewriteInPlace };

// Writes length bytes as target through temporary. On success target holds
// them and is on the disk. A failure names the call: an open refused
// touched nothing; after a later step the temporary file is gone and target
// is the earlier file or, when only the flush of the folder failed, the new
// one (in place: the earlier, the new, or one that is neither).
PlatformResult writeWholeFile(Files& files, const char* temporary,
                              const char* target, const uint8_t* bytes,
                              uint32_t length, WhenFolderRefuses fallback);

}  // namespace ruvoreviv
