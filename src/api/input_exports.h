// The input exports of the Linux build. Linux has no thread hooks, and a
// Linux game reads its input through its own toolkit, so the game hands its
// mouse and keyboard events to the library from its event loop. They feed
// the same counters as the hooks of the Windows build, which has no such
// exports. Call them from the thread that calls the other exports.
#pragma once

#include "api/exports.h"

// A mouse event at a position in screen coordinates; buttonRelease is true
// when the event releases the left, right or middle button. Every event adds
// its step to the mouse path; a release also counts a click and brings the
// play time up to date.
RUVOREVIV_EXPORT void RUVOREVIV_CALL KVVOvoraMouseEventAdd(int32_t x, int32_t y,
                                                           bool buttonRelease);

// A key-down event; repeat is true when it repeats a key already held. A
// repeat counts a keyboard message and brings the play time up to date; the
// first key-down of a press counts nothing.
RUVOREVIV_EXPORT void RUVOREVIV_CALL KVVOvoraKeyDownAdd(bool repeat);
