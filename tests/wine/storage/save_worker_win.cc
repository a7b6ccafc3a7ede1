// The Windows build of the save worker: a game that loads RUvoreViv.dll from
// the path given, calls KVVOvoraInit (writing "ready" to its standard output
// once the table is loaded) and then saves, alternately, the table (entry 0
// of level 0 renamed "<writer>-<k>", at even k) and the game in progress
// (score 10 * k + writer, at odd k) under the player's name, writing
// "t <k> <result>" or "g <k> <result>" after each save, result 1 for true.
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

namespace {

void say(const char* text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text,
            static_cast<DWORD>(strlen(text)), &written, nullptr);
}

template <typename Function>
Function bound(HMODULE library, const char* name) {
  FARPROC found = GetProcAddress(library, name);
  if (found == nullptr) {
    fprintf(stderr, "save_worker_win: no export %s\n", name);
    ExitProcess(2);
  }
  return reinterpret_cast<Function>(reinterpret_cast<void*>(found));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 9 || strcmp(argv[2], "saves") != 0) {
    fprintf(stderr,
            "usage: save_worker_win <dll> saves <writer> <first> <count> "
            "<entries> <levels> <player>\n");
    return 2;
  }
  HMODULE library = LoadLibraryA(argv[1]);
  if (library == nullptr) {
    fprintf(stderr, "save_worker_win: cannot load %s (%lu)\n", argv[1],
            GetLastError());
    return 2;
  }
  auto init = bound<void(__cdecl*)(uint32_t, uint32_t, const char*)>(
      library, "KVVOvoraInit");
  auto nameSet = bound<bool(__cdecl*)(uint32_t, const char*, uint32_t)>(
      library, "KVVOvoraNameSet");
  auto gameNew = bound<void(__cdecl*)(uint32_t)>(library, "KVVOvoraGameNew");
  auto scoreAdd =
      bound<void(__cdecl*)(int32_t)>(library, "KVVOvoraGameScoreAdd");
  auto gameSave =
      bound<bool(__cdecl*)(const char*)>(library, "KVVOvoraGameSave");

  unsigned writer = static_cast<unsigned>(atoi(argv[3]));
  unsigned long first = strtoul(argv[4], nullptr, 10);
  unsigned long count = strtoul(argv[5], nullptr, 10);
  const char* player = argv[8];
  init(static_cast<uint32_t>(strtoul(argv[6], nullptr, 10)),
       static_cast<uint32_t>(strtoul(argv[7], nullptr, 10)), "Fresh");
  say("ready\n");
  for (unsigned long k = first; count == 0 || k < first + count; ++k) {
    bool saved;
    if (k % 2 == 0) {
      char name[32];
      snprintf(name, sizeof name, "%u-%lu", writer, k);
      saved = nameSet(0, name, 0);
    } else {
      gameNew(0);
      scoreAdd(static_cast<int32_t>(10 * k + writer));
      saved = gameSave(player);
    }
    char line[64];
    snprintf(line, sizeof line, "%c %lu %d\n", k % 2 == 0 ? 't' : 'g', k,
             saved ? 1 : 0);
    say(line);
  }
  TerminateProcess(GetCurrentProcess(), 0);
  return 0;
}
