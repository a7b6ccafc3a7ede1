// The name of a player's game file: "RUvoreViv_<name>.sav", the player name
// made safe for every file system the library runs on.
#pragma once

#include <stdint.h>

namespace ruvoreviv {

// Every byte that is not an ASCII letter or digit becomes '_'; at most
// size - 1 bytes are written, then the terminator.
void sanitiseName(char* out, uint32_t size, const char* text);

// "RUvoreViv_%s.sav" with the sanitised name, "RUvoreViv_null.sav" for a
// null or empty name. A name too long is cut so that the whole file name
// fits out (size bytes), holds at most 255 bytes, and, joined to
// directory (null: none) with a separator, fits a path buffer: the file
// can be written and read back there, and the same name always gives the
// same file.
void gameFileName(char* out, uint32_t size, const char* playerName,
                  const char* directory);

}  // namespace ruvoreviv
