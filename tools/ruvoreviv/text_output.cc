#include "ruvoreviv/text_output.h"

#include <stdio.h>

namespace ruvoreviv::tools {
namespace {

// Code points of 0x80 to 0x9F; the five unassigned bytes keep their C1
// control, as browsers read them.
constexpr uint16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void appendUtf8(std::string& out, uint32_t codePoint) {
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(static_cast<char>(0xC0 | codePoint >> 6));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | codePoint >> 12));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

}  // namespace

std::string windows1252ToUtf8(std::string_view text) {
  std::string out;
  for (char c : text) {
    uint8_t byte = static_cast<uint8_t>(c);
    appendUtf8(out,
               byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte);
  }
  return out;
}

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : windows1252ToUtf8(text)) {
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
  systemErrorText(failure.code, text, sizeof text);
  return std::string(text) + " (" + std::to_string(failure.code) + ")";
}

}  // namespace ruvoreviv::tools
