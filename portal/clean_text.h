// Text as the portal keeps it: every stored text is valid UTF-8 without a
// NUL, which both databases hold byte for byte (PostgreSQL ends a text at
// a NUL and refuses bytes that are not UTF-8). And the escaped form in
// which the operator's terminal and the log show any text, so that a
// name's control characters cannot move the cursor or forge lines.
// Standard library only, like the payload check beside it.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>

namespace ruvoreviv::portal {

// The code point that starts at text[*at], and *at moved past it; -1, with
// *at moved one byte on, when the bytes there are not UTF-8 (overlong
// forms, surrogates and values above U+10FFFF included).
int32_t nextCodePoint(std::string_view text, size_t* at);

// Valid UTF-8 without NUL.
bool isCleanText(std::string_view text);

// Whether a code point is a control character: C0, DEL or C1.
bool isControl(int32_t codePoint);

// "\xHH" for one byte.
void appendHexEscape(std::string& out, unsigned char byte);

// The text with each byte of a control character, of a byte that is not
// UTF-8 and of the backslash as \xHH; the rest as it is.
std::string escapedForTerminal(std::string_view text);

}  // namespace ruvoreviv::portal
