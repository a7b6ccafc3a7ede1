// The exported interface as the library compiles it: the public header,
// with the linkage of the library's own build. Its definitions are compiled
// against the very declarations a game includes, so the two cannot drift.
#pragma once

#ifndef RUVOREVIV_BUILDING
#define RUVOREVIV_BUILDING 1
#endif
#include "ruvoreviv.h"
