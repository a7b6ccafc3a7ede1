// Text helpers shared by the subcommands and the demo: the library's 8-bit
// text (windows-1252) turned into UTF-8 for terminals and JSON, JSON string
// quoting, and times and durations for people.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>

#include "common/system_time.h"
#include "platform/files.h"
#include "portal/windows1252.h"

namespace ruvoreviv::tools {

using portal::windows1252ToUtf8;

// A JSON string literal, quotes included, of 8-bit library text.
std::string jsonString(std::string_view text);

// ISO 8601 in UTC with milliseconds, "2024-05-01T12:00:00.000Z"; the empty
// text for the all-zero time of a record that was never placed.
std::string isoTime(const SystemTime& time);

// "1:02:03.004", "2:03.004" or "3.004 s".
std::string duration(uint32_t milliseconds);

// "0x" and eight upper-case hexadecimal digits.
std::string hex32(uint32_t value);

// Why a call failed, in the system's words and with its code: "Access is
// denied. (5)"; a failure that no call made in its kind's words ("refused
// by the library's checks", "out of memory").
std::string failureReason(PlatformResult failure);

}  // namespace ruvoreviv::tools
