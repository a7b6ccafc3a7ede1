/*
 * Formats values as text for the subcommands. The functions share no state and each returns a
 * string of its own, built in a local buffer where snprintf or the library's describing calls need
 * one.
 */
#include "ruvoreviv/text_output.h"

#include <stdio.h>

namespace ruvoreviv::tools {

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  // Conversion comes before escaping: every byte of a multi-byte UTF-8 character is 0x80 or above,
  // so none is taken for a quote, a backslash or a control character.
  for (char c : windows1252ToUtf8(text)) {
    // Where char is signed, a byte such as 0xC3 is negative and would pass the test for control
    // characters below without this cast.
    uint8_t byte = static_cast<uint8_t>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (byte < 0x20 || byte == 0x7F) {
      char escape[8];
      snprintf(escape, sizeof escape, "\\u%04x", byte);
      out.append(escape);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
  return out;
}

std::string isoTime(const SystemTime& time) {
  if (time.year == 0 && time.month == 0 && time.day == 0 && time.hour == 0 &&
      time.minute == 0 && time.second == 0 && time.millisecond == 0) {
    return "";
  }
  char text[64];
  snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u.%03uZ", time.year,
           time.month, time.day, time.hour, time.minute, time.second,
           time.millisecond);
  return text;
}

// 3723004 ms gives 3723 s and 4 ms: 3723 / 3600 is 1, 62 % 60 is 2 and 3723 % 60 is 3, hence
// "1:02:03.004".
std::string duration(uint32_t milliseconds) {
  uint32_t seconds = milliseconds / 1000;
  uint32_t fraction = milliseconds % 1000;
  char text[40];
  if (seconds >= 3600) {
    snprintf(text, sizeof text, "%u:%02u:%02u.%03u", seconds / 3600,
             seconds / 60 % 60, seconds % 60, fraction);
  } else if (seconds >= 60) {
    snprintf(text, sizeof text, "%u:%02u.%03u", seconds / 60, seconds % 60,
             fraction);
  } else {
    snprintf(text, sizeof text, "%u.%03u s", seconds, fraction);
  }
  return text;
}

std::string hex32(uint32_t value) {
  char text[16];
  snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

std::string failureReason(PlatformResult failure) {
  char text[256];
  // A refusal or memory that ran out has no system code to tell.
  if (failure.kind != FailureKind::Call) {
    describeFailure(nullptr, failure, text, sizeof text);
    return text;
  }
  systemErrorText(failure.code, text, sizeof text);
  return std::string(text) + " (" + std::to_string(failure.code) + ")";
}

}  // namespace ruvoreviv::tools
