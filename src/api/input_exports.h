// The input exports of the Linux build, declared in the public header: Linux
// has no thread hooks, so a game hands its mouse and keyboard events to the
// library from its event loop. They feed the same counters as the hooks of
// the Windows build, which has no such exports.
#pragma once

#include "api/exports.h"
