// The Windows build of the save worker: a game that loads RUvoreViv.dll from
// the path given and runs the save rounds of support/save_rounds.h, writing
// its lines to its standard output.
//
//   save_worker_win <dll> saves <writer 0-9> <first k> <count, 0: until
//                   terminated> <entries per level> <levels> <player>
//
// It ends with TerminateProcess on itself, so that the library's detach
// handling writes nothing that the lines do not report.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "support/loaded_library.h"
#include "support/save_rounds.h"

namespace {

void say(const char* text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text,
            static_cast<DWORD>(strlen(text)), &written, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 + ruvoreviv::kSaveRoundArguments ||
      strcmp(argv[2], "saves") != 0) {
    fprintf(stderr,
            "usage: save_worker_win <dll> saves <writer> <first> <count> "
            "<entries> <levels> <player>\n");
    return 2;
  }
  ruvoreviv::LoadedLibrary library(argv[1]);
  if (!library.loaded()) {
    fprintf(stderr, "save_worker_win: cannot load %s (%s)\n", argv[1],
            library.error().c_str());
    return 2;
  }
  ruvoreviv::runSaveRounds(library, ruvoreviv::saveRoundsOf(argv + 3), say);
  TerminateProcess(GetCurrentProcess(), 0);
  return 0;
}
