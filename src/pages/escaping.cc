/*
 * Writes values into a page one byte at a time, with no state carried between bytes. The forms are
 * nested: attribute escaping adds the apostrophe to the XML set, and path encoding adds six bytes
 * to the query set. A change to an inner set therefore reaches the outer one as well.
 */
#include "pages/escaping.h"

#include "common/hex_upper.h"

namespace ruvoreviv {
namespace {

bool isControl(uint8_t byte) { return byte < 0x20 || byte == 0x7F; }

bool needsQueryEncoding(uint8_t byte) {
  switch (byte) {
    case '"':
    case '\'':
    case '<':
    case '>':
    case '&':
    case '#':
      return true;
    default:
      // Bytes of 0x80 and above are not control bytes here, so UTF-8 sequences pass through
      // unchanged.
      return isControl(byte);
  }
}

void appendPercentEncoded(ByteBuffer& buffer, uint8_t byte) {
  // Exactly three characters, with no terminator: a double quote, 0x22, gives %22.
  char encoded[3];
  percentEncode(byte, encoded);
  appendBytes(buffer, encoded, 3);
}

}  // namespace

void appendXmlEscaped(ByteBuffer& buffer, uint8_t byte) {
  switch (byte) {
    case '"':
      appendText(buffer, "&quot;");
      break;
    case '&':
      appendText(buffer, "&amp;");
      break;
    case '<':
      appendText(buffer, "&lt;");
      break;
    case '>':
      appendText(buffer, "&gt;");
      break;
    default:
      appendByte(buffer, byte);
  }
}

void appendAttributeEscaped(ByteBuffer& buffer, uint8_t byte) {
  if (byte == '\'') {
    appendText(buffer, "&#39;");
  } else {
    appendXmlEscaped(buffer, byte);
  }
}

void appendQueryEncoded(ByteBuffer& buffer, uint8_t byte) {
  if (needsQueryEncoding(byte)) {
    appendPercentEncoded(buffer, byte);
  } else {
    appendByte(buffer, byte);
  }
}

bool needsPathEncoding(uint8_t byte) {
  switch (byte) {
    case ' ':
    case '%':
    case '?':
    case '(':
    case ')':
    case '\\':
      return true;
    default:
      return needsQueryEncoding(byte);
  }
}

void percentEncode(uint8_t byte, char out[3]) {
  out[0] = '%';
  hexUpper(&byte, 1, out + 1);
}

}  // namespace ruvoreviv
