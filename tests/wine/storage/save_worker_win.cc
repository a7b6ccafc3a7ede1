// The Windows build of the save worker: a game that loads RUvoreViv.dll from
// the path given and runs one command of support/worker_commands.h (the
// save rounds, a load, a look at the table), writing its lines to its
// standard output.
//
//   save_worker_win <dll> [folder <path>] saves|load|table ...
//
// It ends with TerminateProcess on itself, so that the library's detach
// handling writes nothing that the lines do not report.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "support/loaded_library.h"
#include "support/worker_commands.h"

namespace {

void say(const char* text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text,
            static_cast<DWORD>(strlen(text)), &written, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr,
            "usage: save_worker_win <dll> [folder <path>] saves|load|table "
            "...\n");
    return 2;
  }
  ruvoreviv::LoadedLibrary library(argv[1]);
  if (!library.loaded()) {
    fprintf(stderr, "save_worker_win: cannot load %s (%s)\n", argv[1],
            library.error().c_str());
    return 2;
  }
  if (!ruvoreviv::runWorkerCommand(library, argc - 2, argv + 2, say)) {
    fprintf(stderr, "save_worker_win: unknown command or arguments\n");
    return 2;
  }
  TerminateProcess(GetCurrentProcess(), 0);
  return 0;
}
