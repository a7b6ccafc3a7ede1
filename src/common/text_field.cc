#include "common/text_field.h"

#include <string.h>

namespace ruvoreviv {
namespace {

// Bytes of the well-formed UTF-8 character at text (RFC 3629: shortest
// form, no surrogates, nothing above U+10FFFF), or 0 when none starts
// there. The lowest byte that may follow the lead byte, and the highest,
// tell overlong forms, surrogates and values too large apart in the one
// comparison of the second byte.
uint32_t utf8CharacterLength(const unsigned char* text) {
  unsigned char lead = text[0];
  if (lead < 0x80) return 1;
  uint32_t length;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text[1] < low || text[1] > high) return 0;
  for (uint32_t i = 2; i < length; ++i) {
    if (text[i] < 0x80 || text[i] > 0xBF) return 0;
  }
  return length;
}

// The length of the longest run of whole characters of text within width
// bytes when the whole text is valid UTF-8; width otherwise. Called only
// for a text longer than width. A zero byte ends the text and is no
// continuation byte, so no character is read beyond the terminator.
uint32_t utf8CutLength(const char* text, uint32_t width) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  uint32_t kept = 0;
  size_t at = 0;
  while (bytes[at] != 0) {
    uint32_t length = utf8CharacterLength(bytes + at);
    if (length == 0) return width;
    if (at + length <= width) kept = static_cast<uint32_t>(at + length);
    at += length;
  }
  return kept;
}

}  // namespace

void copyField(char* field, uint32_t width, const char* text, FieldCut cut) {
  uint32_t length = text == nullptr ? 0 : fieldLength(text, width);
  if (cut == FieldCut::Utf8Characters && length == width &&
      text[width] != '\0') {
    length = utf8CutLength(text, width);
  }
  if (length > 0) memcpy(field, text, length);
  memset(field + length, 0, width - length);
}

uint32_t fieldLength(const char* field, uint32_t width) {
  const void* end = memchr(field, 0, width);
  return end == nullptr
             ? width
             : static_cast<uint32_t>(static_cast<const char*>(end) - field);
}

bool joinPath(char* out, uint32_t size, const char* directory, char separator,
              const char* name) {
  size_t first = strlen(directory);
  size_t second = strlen(name);
  if (size == 0) return false;
  if (first + 1 + second >= size) {
    out[0] = '\0';
    return false;
  }
  memcpy(out, directory, first);
  out[first] = separator;
  memcpy(out + first + 1, name, second + 1);
  return true;
}

bool copyText(char* out, uint32_t size, const char* text) {
  size_t length = strlen(text);
  if (size == 0) return false;
  if (length >= size) {
    out[0] = '\0';
    return false;
  }
  memcpy(out, text, length + 1);
  return true;
}

bool equalsIgnoringCase(const char* a, const char* b, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    if (foldAscii(static_cast<unsigned char>(a[i])) !=
        foldAscii(static_cast<unsigned char>(b[i]))) {
      return false;
    }
    if (a[i] == '\0') return true;
  }
  return true;
}

}  // namespace ruvoreviv
