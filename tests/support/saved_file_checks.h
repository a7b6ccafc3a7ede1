// Checks of saved files with a checker of the tests' own (not the
// library's reader, which is not what these tests are about), and the
// report lines of the save workers, for the native and the wine tests
// alike.
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ruvoreviv {

constexpr char kSavedTableMagic[4] = {'H', 'S', '_', '3'};
constexpr char kSavedGameMagic[4] = {'S', 'T', '_', '3'};

// The checksum as the file format defines it: per byte, rotate left by 5
// and exclusive-or the byte.
inline uint32_t checksumByteByByte(const void* bytes, size_t length) {
  const uint8_t* next = static_cast<const uint8_t*>(bytes);
  uint32_t h = 0;
  for (size_t i = 0; i < length; ++i) h = ((h << 5) | (h >> 27)) ^ next[i];
  return h;
}

inline uint32_t wordOf(const std::string& bytes, size_t offset) {
  uint32_t word = 0;
  if (offset + 4 <= bytes.size()) memcpy(&word, bytes.data() + offset, 4);
  return word;
}

// A whole, sealed file of the kind magic names: header and payload agree.
inline bool isSealed(const std::string& bytes, const char magic[4]) {
  return bytes.size() >= 12 && memcmp(bytes.data(), magic, 4) == 0 &&
         wordOf(bytes, 8) == bytes.size() &&
         wordOf(bytes, 4) ==
             checksumByteByByte(bytes.data() + 12, bytes.size() - 12);
}

// What save_worker leaves in a sealed table file: the name of entry 0 of
// level 0, found through its slot (record offset 28 holds the name).
inline std::string firstEntryName(const std::string& table) {
  uint32_t record = wordOf(table, 52);
  if (record + 76 > table.size()) return "";
  const char* name = table.data() + record + 28;
  return std::string(name, strnlen(name, 32));
}

// The score in a sealed game file: masked XOR key.
inline int32_t savedScore(const std::string& game) {
  return static_cast<int32_t>(wordOf(game, 12) ^ wordOf(game, 16));
}

// One report line of save_worker: "t 12 1".
struct SaveReport {
  char kind;  // 't' table, 'g' game
  unsigned long k;
  bool saved;
};

inline bool parseReport(const std::string& line, SaveReport* report) {
  char kind;
  unsigned long k;
  int saved;
  if (sscanf(line.c_str(), "%c %lu %d", &kind, &k, &saved) != 3) return false;
  *report = {kind, k, saved == 1};
  return true;
}

// "<writer>-<k>", as save_worker names entry 0.
inline bool parseEntryName(const std::string& name, unsigned* writer,
                           unsigned long* k) {
  return sscanf(name.c_str(), "%u-%lu", writer, k) == 2;
}

// What one writer reported: the k of its last table and game saves that
// returned true, and how many returned true and false.
struct WriterOutcome {
  std::optional<unsigned long> lastTable, lastGame;
  unsigned saved = 0, refused = 0, malformed = 0;
};

inline WriterOutcome outcomeOf(const std::vector<std::string>& lines) {
  WriterOutcome outcome;
  for (const std::string& line : lines) {
    if (line == "ready") continue;
    SaveReport report;
    if (!parseReport(line, &report)) {
      ++outcome.malformed;
    } else if (!report.saved) {
      ++outcome.refused;
    } else {
      ++outcome.saved;
      (report.kind == 't' ? outcome.lastTable : outcome.lastGame) = report.k;
    }
  }
  return outcome;
}

// The reader beside writers that save at once: each read must be a whole
// sealed file, and what one writer put there never goes back to an earlier
// save of that writer. An empty read (the file held for a moment, where
// the system makes readers wait) is counted apart.
struct ConcurrentReadCheck {
  unsigned reads = 0, unreadable = 0, torn = 0, foreign = 0, backwards = 0;
  std::map<unsigned, unsigned long> lastTableSeen, lastGameSeen;

  void table(const std::string& bytes) {
    if (!counted(bytes, kSavedTableMagic)) return;
    unsigned writer;
    unsigned long k;
    if (!parseEntryName(firstEntryName(bytes), &writer, &k)) {
      ++foreign;
    } else {
      note(lastTableSeen, writer, k);
    }
  }
  void game(const std::string& bytes) {
    if (!counted(bytes, kSavedGameMagic)) return;
    int32_t score = savedScore(bytes);
    note(lastGameSeen, static_cast<unsigned>(score % 10),
         static_cast<unsigned long>(score / 10));
  }

 private:
  bool counted(const std::string& bytes, const char magic[4]) {
    ++reads;
    if (bytes.empty()) {
      ++unreadable;
      return false;
    }
    if (!isSealed(bytes, magic)) {
      ++torn;
      return false;
    }
    return true;
  }
  void note(std::map<unsigned, unsigned long>& seen, unsigned writer,
            unsigned long k) {
    auto found = seen.find(writer);
    if (found != seen.end() && k < found->second) ++backwards;
    seen[writer] = k;
  }
};

// The files after two writers: each the last successful save of one of
// them (or of the seed, writer 0 with k 0 and 1, when neither succeeded).
inline bool endsAsALastSave(const std::string& table, const std::string& game,
                            const WriterOutcome& one, const WriterOutcome& two,
                            std::string* why) {
  std::vector<std::string> tables;
  std::vector<int32_t> games;
  unsigned writer = 1;
  for (const WriterOutcome* outcome : {&one, &two}) {
    if (outcome->lastTable) {
      tables.push_back(std::to_string(writer) + "-" +
                       std::to_string(*outcome->lastTable));
    }
    if (outcome->lastGame) {
      games.push_back(static_cast<int32_t>(10 * *outcome->lastGame + writer));
    }
    ++writer;
  }
  if (tables.empty()) tables.push_back("0-0");
  if (games.empty()) games.push_back(10);
  if (!isSealed(table, kSavedTableMagic) || !isSealed(game, kSavedGameMagic)) {
    *why = "a file is not whole";
    return false;
  }
  std::string name = firstEntryName(table);
  int32_t score = savedScore(game);
  if (std::find(tables.begin(), tables.end(), name) == tables.end() ||
      std::find(games.begin(), games.end(), score) == games.end()) {
    *why = "the table holds " + name + ", the game score " +
           std::to_string(score) + ": no writer's last save";
    return false;
  }
  return true;
}

// The files after a writer was killed, round after round: each holds the
// last save acknowledged by a true result or the one that was in flight,
// sealed. Keeps the k each file holds from round to round.
struct KilledWriterCheck {
  std::optional<unsigned long> table, game;
  unsigned long next = 0;  // the k the next round starts from
  unsigned long acknowledged = 0;

  // Empty when the round's files are right; otherwise what is wrong.
  std::string round(const std::vector<std::string>& lines,
                    const std::string& tableBytes,
                    const std::string& gameBytes) {
    std::optional<unsigned long> ackedTable, ackedGame;
    unsigned long last = next - 1;  // the last k reported
    for (const std::string& line : lines) {
      SaveReport report;
      if (line == "ready" || !parseReport(line, &report)) continue;
      if (!report.saved) return line + ": a lone writer was refused";
      ++acknowledged;
      (report.kind == 't' ? ackedTable : ackedGame) = report.k;
      last = report.k;
    }
    unsigned long inFlight = last + 1;
    std::string wrong = check("the table", tableBytes, kSavedTableMagic, table,
                              ackedTable, inFlight, 0);
    if (wrong.empty()) {
      wrong = check("the game file", gameBytes, kSavedGameMagic, game,
                    ackedGame, inFlight, 1);
    }
    next = std::max({inFlight, table.value_or(0), game.value_or(0)}) + 1;
    return wrong;
  }

 private:
  static std::string check(const char* what, const std::string& bytes,
                           const char magic[4],
                           std::optional<unsigned long>& held,
                           std::optional<unsigned long> acked,
                           unsigned long inFlight, unsigned long parity) {
    // The save of this file after the last acknowledged one.
    unsigned long flight = inFlight % 2 == parity ? inFlight : inFlight + 1;
    std::optional<unsigned long> before = acked ? acked : held;
    if (bytes.empty() && !before) return "";
    if (!isSealed(bytes, magic)) return std::string(what) + " is not whole";
    unsigned long found;
    unsigned writer;
    if (parity == 0) {
      if (!parseEntryName(firstEntryName(bytes), &writer, &found)) {
        return std::string(what) + " holds a stranger";
      }
    } else {
      found = static_cast<unsigned long>(savedScore(bytes) / 10);
    }
    held = found;
    if ((before && found == *before) || found == flight) return "";
    return std::string(what) + " holds save " + std::to_string(found) +
           ", acknowledged " + (before ? std::to_string(*before) : "none") +
           ", in flight " + std::to_string(flight);
  }
};

}  // namespace ruvoreviv
