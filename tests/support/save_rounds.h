// The save rounds that the native and the Windows save workers run against
// the real library, and the arguments that start them. A worker saves,
// alternately, the table (entry 0 of level 0 renamed "<writer>-<k>", at
// even k) and the game in progress (score 10 * k + writer, at odd k) under
// the player's name, and after each save reports "t <k> <result>" or
// "g <k> <result>", result 1 for true; saved_file_checks.h reads the
// reports and the files back.
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "support/loaded_library.h"

namespace ruvoreviv {

// The worker's arguments after "saves", in this order.
struct SaveRounds {
  unsigned writer;      // 0 to 9
  unsigned long first;  // the first k
  unsigned long count;  // 0: until the process is killed
  uint32_t entriesPerLevel;
  uint32_t levelCount;
  const char* player;
};
constexpr int kSaveRoundArguments = 6;

inline SaveRounds saveRoundsOf(char** arguments) {
  return SaveRounds{static_cast<unsigned>(atoi(arguments[0])),
                    strtoul(arguments[1], nullptr, 10),
                    strtoul(arguments[2], nullptr, 10),
                    static_cast<uint32_t>(strtoul(arguments[3], nullptr, 10)),
                    static_cast<uint32_t>(strtoul(arguments[4], nullptr, 10)),
                    arguments[5]};
}

// KVVOvoraInit, "ready", then the rounds; say writes a line to the test.
template <typename Say>
void runSaveRounds(const LoadedLibrary& library, const SaveRounds& rounds,
                   Say say) {
  library.init(rounds.entriesPerLevel, rounds.levelCount, "Fresh");
  say("ready\n");
  for (unsigned long k = rounds.first;
       rounds.count == 0 || k < rounds.first + rounds.count; ++k) {
    bool saved;
    if (k % 2 == 0) {
      char name[32];
      snprintf(name, sizeof name, "%u-%lu", rounds.writer, k);
      saved = library.nameSet(0, name, 0);
    } else {
      library.gameNew(0);
      library.scoreAdd(static_cast<int32_t>(10 * k + rounds.writer));
      saved = library.gameSave(rounds.player);
    }
    char line[64];
    snprintf(line, sizeof line, "%c %lu %d\n", k % 2 == 0 ? 't' : 'g', k,
             saved ? 1 : 0);
    say(line);
  }
}

// The command line of a worker that runs count rounds from first on a
// table of entries x levels (count 0: until killed).
inline std::vector<std::string> saveWorkerArguments(
    const std::string& library, unsigned writer, unsigned long first,
    unsigned long count, const char* player, unsigned entries = 100,
    unsigned levels = 10) {
  return {library,
          "saves",
          std::to_string(writer),
          std::to_string(first),
          std::to_string(count),
          std::to_string(entries),
          std::to_string(levels),
          player};
}

}  // namespace ruvoreviv
