#include "common/text_field.h"

#include <string.h>

namespace ruvoreviv {

void copyField(char* field, uint32_t width, const char* text) {
  uint32_t length = text == nullptr ? 0 : fieldLength(text, width);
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
