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

// The export, or the end of the worker when the library lacks it.
template <typename Function>
Function required(Function function, const char* name) {
  if (function == nullptr) {
    fprintf(stderr, "save_worker_win: no export %s\n", name);
    ExitProcess(2);
  }
  return function;
}

#define REQUIRED_EXPORT(name) required(RUVOREVIV_EXPORT(library, name), #name)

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
  ruvoreviv::SaveExports exports{
      REQUIRED_EXPORT(KVVOvoraInit), REQUIRED_EXPORT(KVVOvoraNameSet),
      REQUIRED_EXPORT(KVVOvoraGameNew), REQUIRED_EXPORT(KVVOvoraGameScoreAdd),
      REQUIRED_EXPORT(KVVOvoraGameSave)};
  ruvoreviv::runSaveRounds(exports, ruvoreviv::saveRoundsOf(argv + 3), say);
  TerminateProcess(GetCurrentProcess(), 0);
  return 0;
}
