// A game for the tests that run several of them at once, kill them, or
// run them as another user. It loads the library from the path given and
// runs one command on it:
//
//   save_worker <library> <command of support/worker_commands.h>
//   save_worker <library> look
//     makes the go-online page request and writes "looked";
//   save_worker <library> play <milliseconds> <player>
//     starts a game, waits that long and saves it: "played <result>".
//
// It ends with _exit, so that the library's unload handling writes nothing
// that the lines do not report.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "support/loaded_library.h"
#include "support/worker_commands.h"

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
            "saves|load|table ..., or look|play ...\n");
    return 2;
  }
  ruvoreviv::LoadedLibrary library(argv[1]);
  if (!library.loaded()) {
    fprintf(stderr, "save_worker: %s\n", library.error().c_str());
    return 2;
  }
  if (ruvoreviv::runWorkerCommand(library, argc - 2, argv + 2, say)) {
    _exit(0);
  }
  std::string command = argv[2];
  char line[64];
  if (command == "look" && argc == 3) {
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
