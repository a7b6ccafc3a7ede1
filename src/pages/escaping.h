// How a value from outside the library is written into a page: each form
// changes only the bytes that would break out of the place where the value
// stands, so that a plain value (letters, digits, slashes, dots) comes out
// as it went in.
#pragma once

#include <stdint.h>

#include "common/byte_buffer.h"

namespace ruvoreviv {

// Element content of the pages and the score document: " & < > become
// their entities; every other byte, the apostrophe and bytes of 0x80 and
// above included, is appended as it is.
void appendXmlEscaped(ByteBuffer& buffer, uint8_t byte);

// A double-quoted attribute value: & < > " ' become entities.
void appendAttributeEscaped(ByteBuffer& buffer, uint8_t byte);

// A value in an address's query, inside a double-quoted attribute: the
// bytes that would end the attribute, the value or the address, or add a
// parameter (" ' < > & # and the control bytes), as %XX. The blank stays:
// it ends nothing there, and the browser sends it as %20 in any case.
void appendQueryEncoded(ByteBuffer& buffer, uint8_t byte);

// A folder in a file address, which the pages put both into attributes and
// into their style sheet's url(): the bytes of a query value, and also
// the blank, % ? ( ) and backslash, which would end the path or the url()
// or change what it names.
bool needsPathEncoding(uint8_t byte);

// Writes the byte as % and two upper-case hexadecimal digits into out[3].
void percentEncode(uint8_t byte, char out[3]);

}  // namespace ruvoreviv
