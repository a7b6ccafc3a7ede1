// Fixed-width text fields: copied up to a bound with the rest zero-filled,
// so that a full field holds no terminator; read up to the first zero byte
// or the width. And paths joined into 260-byte buffers without overflow.
#pragma once

#include <stdint.h>

namespace ruvoreviv {

// Where a text longer than its field is cut.
enum class FieldCut : uint8_t {
  // After width bytes, whatever they are: 8-bit text of a code page.
  Bytes,
  // A text that is valid UTF-8 as a whole loses the character the width
  // would split, so that the field holds whole characters; any other text
  // is cut as Bytes.
  Utf8Characters,
};

// Copies text (null counts as empty) into field, at most width bytes, and
// fills the rest of the field with zero bytes.
void copyField(char* field, uint32_t width, const char* text,
               FieldCut cut = FieldCut::Bytes);

// Length of a field's text: up to its first zero byte or its width.
uint32_t fieldLength(const char* field, uint32_t width);

// directory, separator, name into out (size bytes, terminator included).
// False, with out holding the empty text, when the result does not fit.
bool joinPath(char* out, uint32_t size, const char* directory, char separator,
              const char* name);

// Copies a terminated text into out; false (out empty) when it does not fit.
bool copyText(char* out, uint32_t size, const char* text);

// An ASCII capital as its small letter; every other character or code
// unit as it is. The one case fold of the library: its comparisons ignore
// the case of ASCII letters only.
constexpr uint32_t foldAscii(uint32_t c) {
  return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// Compares at most count characters, or up to the end of both texts,
// folding ASCII letters only.
bool equalsIgnoringCase(const char* a, const char* b, uint32_t count);

}  // namespace ruvoreviv
