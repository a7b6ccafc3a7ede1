// The commands both save workers (the native and the Windows one) take
// after the library's path, each writing its lines through say:
//
//   [folder <path>]      names the game's data folder first, then:
//   saves <writer> <first k> <count> <entries> <levels> <player>
//                        the save rounds of save_rounds.h;
//   load <player>        loads the player's game: "loaded <result> <score>";
//   table                "first <name> <score>" of entry 0 of level 0 as
//                        KVVOvoraInit read it.
//
// Every command but saves starts the library on a 10 x 3 table.
#pragma once

#include <stdio.h>
#include <string.h>

#include "support/loaded_library.h"
#include "support/save_rounds.h"

namespace ruvoreviv {

// Runs the command in arguments (count of them); false when it is none of
// the above, or its arguments do not fit it.
template <typename Say>
bool runWorkerCommand(const LoadedLibrary& library, int count,
                      char** arguments, Say say) {
  if (count >= 2 && strcmp(arguments[0], "folder") == 0) {
    library.dataFolderSet(arguments[1]);
    count -= 2;
    arguments += 2;
  }
  if (count < 1) return false;
  const char* command = arguments[0];
  char line[64];
  if (strcmp(command, "saves") == 0 && count == 1 + kSaveRoundArguments) {
    runSaveRounds(library, saveRoundsOf(arguments + 1), say);
    return true;
  }
  bool load = strcmp(command, "load") == 0 && count == 2;
  bool table = strcmp(command, "table") == 0 && count == 1;
  if (!load && !table) return false;
  library.init(10, 3, "Fresh");
  say("ready\n");
  if (load) {
    bool loaded = library.gameLoad(0, arguments[1]);
    snprintf(line, sizeof line, "loaded %d %d\n", loaded ? 1 : 0,
             static_cast<int>(library.scoreGet()));
  } else {
    snprintf(line, sizeof line, "first %.32s %d\n", library.nameGet(0, 0),
             static_cast<int>(library.valGet(0, 0)));
  }
  say(line);
  return true;
}

}  // namespace ruvoreviv
