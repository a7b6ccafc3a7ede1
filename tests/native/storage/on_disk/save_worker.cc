// A game for the tests that run several of them at once, kill them, or
// run them as another user. It loads the library from the path given and
// calls KVVOvoraInit (writing "ready" to its standard output once the table
// is loaded), then one command:
//
//   save_worker <library> saves <writer 0-9> <first k> <count, 0: until
//               killed> <entries per level> <levels> <player>
//     the save rounds of support/save_rounds.h;
//   save_worker <library> load <player>
//     loads the player's game and writes "loaded <result> <score>";
//   save_worker <library> table
//     writes "first <name> <score>" of entry 0 of level 0 as KVVOvoraInit
//     read it;
//   save_worker <library> look
//     makes the go-online page request and writes "looked";
//   save_worker <library> play <milliseconds> <player>
//     starts a game, waits that long and saves it: "played <result>".
//
// "folder <path>" before the command names the game's data folder first.
//
// It ends with _exit, so that the library's unload handling writes nothing
// that the lines do not report.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "support/loaded_library.h"
#include "support/save_rounds.h"

namespace {

void say(const char* text) {
  size_t length = strlen(text);
  while (length > 0) {
    ssize_t written = write(STDOUT_FILENO, text, length);
    if (written <= 0) _exit(3);
    text += written;
    length -= static_cast<size_t>(written);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr,
            "usage: save_worker <library> [folder <path>] "
            "saves|load|table|look|play ...\n");
    return 2;
  }
  ruvoreviv::LoadedLibrary library(argv[1]);
  if (!library.loaded()) {
    fprintf(stderr, "save_worker: %s\n", library.error().c_str());
    return 2;
  }
  if (argc > 4 && strcmp(argv[2], "folder") == 0) {
    library.dataFolderSet(argv[3]);
    // The rest reads as if no folder had been named.
    argv[3] = argv[1];
    argv += 2;
    argc -= 2;
  }
  std::string command = argv[2];
  char line[64];

  if (command == "saves" && argc == 3 + ruvoreviv::kSaveRoundArguments) {
    ruvoreviv::runSaveRounds(library, ruvoreviv::saveRoundsOf(argv + 3), say);
  } else if (command == "load" && argc == 4) {
    library.init(10, 3, "Fresh");
    say("ready\n");
    bool loaded = library.gameLoad(0, argv[3]);
    snprintf(line, sizeof line, "loaded %d %d\n", loaded ? 1 : 0,
             static_cast<int>(library.scoreGet()));
    say(line);
  } else if (command == "table" && argc == 3) {
    library.init(10, 3, "Fresh");
    say("ready\n");
    snprintf(line, sizeof line, "first %.32s %d\n", library.nameGet(0, 0),
             static_cast<int>(library.valGet(0, 0)));
    say(line);
  } else if (command == "look" && argc == 3) {
    library.init(10, 3, "Fresh");
    say("ready\n");
    library.look();
    say("looked\n");
  } else if (command == "play" && argc == 5) {
    library.init(10, 3, "Fresh");
    say("ready\n");
    library.gameNew(0);
    usleep(static_cast<useconds_t>(atoi(argv[3])) * 1000);
    snprintf(line, sizeof line, "played %d\n",
             library.gameSave(argv[4]) ? 1 : 0);
    say(line);
  } else {
    fprintf(stderr, "save_worker: unknown command or arguments\n");
    return 2;
  }
  _exit(0);
}
