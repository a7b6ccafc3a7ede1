// The message and flag values the hooks receive for mouse and keyboard
// input, as the input tests feed them.
#pragma once

#include <stdint.h>

constexpr uint32_t kMouseMove = 0x0200;
constexpr uint32_t kLeftDown = 0x0201;
constexpr uint32_t kLeftUp = 0x0202;

constexpr uint32_t kFirstDown = 0x00000001;  // a key's first key-down
constexpr uint32_t kRepeat = 0x40000001;     // previous state down: a repeat
constexpr uint32_t kRelease = 0xC0000001;    // being released
