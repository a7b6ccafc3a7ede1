// Where a player name longer than its 32-byte field is cut in this build: a
// fact of the text the system hands programs, not a call into it.
// Windows programs hand the library text of the ANSI code page, which it
// keeps as bytes; on Linux text is UTF-8, and a name cut inside a character
// would end in a byte that no reader can show.
#pragma once

#include "common/text_field.h"

namespace ruvoreviv {

#ifdef _WIN32
constexpr FieldCut kNameCut = FieldCut::Bytes;
#else
constexpr FieldCut kNameCut = FieldCut::Utf8Characters;
#endif

}  // namespace ruvoreviv
