// The games' 8-bit text, windows-1252, turned into UTF-8 for pages, JSON
// and terminals. Standard library only, like the payload check beside it.
#pragma once

#include <string>
#include <string_view>

namespace ruvoreviv::portal {

// Every byte maps to one code point, so that distinct names stay distinct:
// the five bytes that windows-1252 leaves unassigned keep their C1 control,
// as browsers read them.
std::string windows1252ToUtf8(std::string_view text);

// The text as the portal stores it: false when it holds a NUL or one of
// the five unassigned bytes, which decode to no character.
bool windows1252ToCleanUtf8(std::string_view text, std::string* utf8);

}  // namespace ruvoreviv::portal
