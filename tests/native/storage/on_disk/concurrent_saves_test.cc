// Real processes saving one table and one game file: two at once while a
// third reads, and one killed with SIGKILL at random moments, again and
// again. The counts are bounded for CI through the environment:
// RUVOREVIV_TWO_WRITER_SAVES (saves per writer), RUVOREVIV_KILL_ROUNDS and
// RUVOREVIV_KILL_SECONDS (0: no time limit); kill_campaign.sh runs the long
// campaign.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include "fakes/fake_platform.h"
#include "on_disk_support.h"

namespace ruvoreviv {
namespace {

constexpr char kTable[] = "RUvoreViv.sav";
constexpr char kTableMagic[4] = {'H', 'S', '_', '3'};
constexpr char kGameMagic[4] = {'S', 'T', '_', '3'};

unsigned long setting(const char* name, unsigned long fallback) {
  const char* text = getenv(name);
  return text != nullptr && text[0] != '\0' ? strtoul(text, nullptr, 10)
                                            : fallback;
}

// "<writer>-<k>" as save_worker names entry 0.
bool parseEntryName(const std::string& name, unsigned* writer,
                    unsigned long* k) {
  return sscanf(name.c_str(), "%u-%lu", writer, k) == 2;
}

std::vector<std::string> workerArguments(const std::string& library,
                                         unsigned writer, unsigned long first,
                                         unsigned long count,
                                         const char* player) {
  return {library,
          "saves",
          std::to_string(writer),
          std::to_string(first),
          std::to_string(count),
          "100",
          "10",
          player};
}

// What one writer reported: the k of its last table and game saves that
// returned true, and how many returned true and false.
struct WriterOutcome {
  std::optional<unsigned long> lastTable, lastGame;
  unsigned saved = 0, refused = 0, malformed = 0;
};

WriterOutcome outcomeOf(const Worker& worker) {
  WriterOutcome outcome;
  for (const std::string& line : worker.lines) {
    if (line == "ready") continue;
    SaveReport report;
    if (!parseReport(line, &report)) {
      ++outcome.malformed;
      continue;
    }
    if (!report.saved) {
      ++outcome.refused;
      continue;
    }
    ++outcome.saved;
    (report.kind == 't' ? outcome.lastTable : outcome.lastGame) = report.k;
  }
  return outcome;
}

// A reader polling both files while the writers run: each read must be a
// whole sealed file, and what one writer put there never goes back to an
// earlier save of that writer.
struct Reader {
  Reader(const std::string& directory, const std::string& game)
      : directory(directory), game(game) {}

  std::string directory;
  std::string game;
  unsigned reads = 0, torn = 0, foreign = 0, backwards = 0;
  std::map<unsigned, unsigned long> lastTableSeen, lastGameSeen;

  void poll() {
    std::string table = fileContents(directory + "/" + kTable);
    ++reads;
    if (!isSealed(table, kTableMagic)) {
      ++torn;
    } else {
      unsigned writer;
      unsigned long k;
      if (!parseEntryName(firstEntryName(table), &writer, &k)) {
        ++foreign;
      } else {
        note(lastTableSeen, writer, k);
      }
    }
    std::string saved = fileContents(directory + "/" + game);
    ++reads;
    if (!isSealed(saved, kGameMagic)) {
      ++torn;
    } else {
      int32_t score = savedScore(saved);
      note(lastGameSeen, static_cast<unsigned>(score % 10),
           static_cast<unsigned long>(score / 10));
    }
  }

  void note(std::map<unsigned, unsigned long>& seen, unsigned writer,
            unsigned long k) {
    auto found = seen.find(writer);
    if (found != seen.end() && k < found->second) ++backwards;
    seen[writer] = k;
  }
};

TEST(ConcurrentSaves, TwoWritersAndAReaderSeeOnlyWholeFiles) {
  TempDirectory directory;
  const std::string library = installLibrary(directory.path());
  const unsigned long saves = setting("RUVOREVIV_TWO_WRITER_SAVES", 1000);

  // Both files exist, sealed, before the writers start.
  {
    Worker seed;
    ASSERT_TRUE(seed.start(workerArguments(library, 0, 0, 2, "shared")));
    seed.finish();
    ASSERT_TRUE(seed.exitedCleanly());
    ASSERT_EQ(outcomeOf(seed).saved, 2u);
  }

  Worker first, second;
  ASSERT_TRUE(first.start(workerArguments(library, 1, 2, saves, "shared")));
  ASSERT_TRUE(second.start(workerArguments(library, 2, 2, saves, "shared")));
  Reader reader(directory.path(), "RUvoreViv_shared.sav");
  while (first.running() || second.running()) {
    reader.poll();
    first.collect();
    second.collect();
  }
  first.finish();
  second.finish();

  // A writer killed by a signal (SIGBUS on a file truncated under its
  // mapping) shows here.
  EXPECT_TRUE(first.exitedCleanly()) << "status " << first.status;
  EXPECT_TRUE(second.exitedCleanly()) << "status " << second.status;
  WriterOutcome one = outcomeOf(first), two = outcomeOf(second);
  EXPECT_EQ(one.saved + one.refused, saves);
  EXPECT_EQ(two.saved + two.refused, saves);
  EXPECT_EQ(one.malformed + two.malformed, 0u);
  EXPECT_EQ(reader.torn, 0u) << "of " << reader.reads << " reads";
  EXPECT_EQ(reader.foreign, 0u);
  EXPECT_EQ(reader.backwards, 0u);

  // The files end as the last successful save of one of the writers.
  std::string table = fileContents(directory.file(kTable));
  ASSERT_TRUE(isSealed(table, kTableMagic));
  std::set<std::string> lastTables;
  for (auto [writer, outcome] : {std::pair{1, one}, std::pair{2, two}}) {
    if (outcome.lastTable) {
      lastTables.insert(std::to_string(writer) + "-" +
                        std::to_string(*outcome.lastTable));
    }
  }
  if (lastTables.empty()) lastTables.insert("0-0");
  EXPECT_EQ(lastTables.count(firstEntryName(table)), 1u)
      << firstEntryName(table);

  std::string game = fileContents(directory.file("RUvoreViv_shared.sav"));
  ASSERT_TRUE(isSealed(game, kGameMagic));
  std::set<int32_t> lastGames;
  for (auto [writer, outcome] : {std::pair{1, one}, std::pair{2, two}}) {
    if (outcome.lastGame) {
      lastGames.insert(static_cast<int32_t>(10 * *outcome.lastGame + writer));
    }
  }
  if (lastGames.empty()) lastGames.insert(10);
  EXPECT_EQ(lastGames.count(savedScore(game)), 1u) << savedScore(game);

  printf("[ two writers ] %u + %u saves returned true, %u + %u false; "
         "%u reads, %u torn\n",
         one.saved, two.saved, one.refused, two.refused, reader.reads,
         reader.torn);
}

// After every kill the table holds the last save acknowledged by a true
// result or the one that was in flight, sealed, and so does the game file;
// the next process's saves are never blocked by what the killed one left,
// and its first save removes any temporary file left behind.
TEST(KilledSaves, EveryFileIsTheLastAcknowledgedOrTheOneInFlight) {
  TempDirectory directory;
  const std::string library = installLibrary(directory.path());
  const unsigned long rounds = setting("RUVOREVIV_KILL_ROUNDS", 300);
  const unsigned long seconds = setting("RUVOREVIV_KILL_SECONDS", 20);
  const std::string gameName = "RUvoreViv_kill.sav";
  const std::set<std::string> ownFiles{"libruvoreviv.so", kTable, gameName};
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delayMicroseconds(0, 6000);
  auto started = std::chrono::steady_clock::now();

  // The k of the save each file holds; none before the first.
  std::optional<unsigned long> table, game;
  unsigned long next = 0;
  unsigned long round = 0, acknowledged = 0, leftBehind = 0;
  for (; round < rounds; ++round) {
    if (seconds != 0 && std::chrono::steady_clock::now() - started >
                            std::chrono::seconds(seconds)) {
      break;
    }
    SCOPED_TRACE(testing::Message() << "round " << round << ", from k "
                                    << next);
    Worker worker;
    ASSERT_TRUE(worker.start(workerArguments(library, 1, next, 0, "kill")));
    worker.collect(true);
    std::this_thread::sleep_for(
        std::chrono::microseconds(delayMicroseconds(random)));
    worker.finish(true);
    ASSERT_TRUE(WIFSIGNALED(worker.status) &&
                WTERMSIG(worker.status) == SIGKILL)
        << "the worker ended by itself, status " << worker.status;

    // What this round acknowledged, and which save was in flight.
    std::optional<unsigned long> ackedTable, ackedGame;
    unsigned long last = next - 1;  // the last k reported
    for (const std::string& line : worker.lines) {
      SaveReport report;
      if (line == "ready" || !parseReport(line, &report)) continue;
      ASSERT_TRUE(report.saved) << line << ": a lone writer was refused";
      ++acknowledged;
      (report.kind == 't' ? ackedTable : ackedGame) = report.k;
      last = report.k;
    }
    unsigned long inFlight = last + 1;
    auto check = [&](const std::string& name, const char magic[4],
                     std::optional<unsigned long>& held,
                     std::optional<unsigned long> acked, bool isTable) {
      // The save of this file after the last acknowledged one.
      unsigned long flight = inFlight % 2 == (isTable ? 0u : 1u)
                                 ? inFlight
                                 : inFlight + 1;
      std::optional<unsigned long> before = acked ? acked : held;
      std::string bytes = fileContents(directory.file(name));
      if (bytes.empty() && !before) {
        EXPECT_FALSE(std::filesystem::exists(directory.file(name)));
        return;
      }
      ASSERT_TRUE(isSealed(bytes, magic)) << name << " is not whole";
      unsigned long found;
      if (isTable) {
        unsigned writer;
        ASSERT_TRUE(parseEntryName(firstEntryName(bytes), &writer, &found));
      } else {
        found = static_cast<unsigned long>(savedScore(bytes) / 10);
      }
      EXPECT_TRUE((before && found == *before) || found == flight)
          << name << " holds save " << found << ", acknowledged "
          << (before ? std::to_string(*before) : "none") << ", in flight "
          << flight;
      held = found;
    };
    check(kTable, kTableMagic, table, ackedTable, true);
    check(gameName, kGameMagic, game, ackedGame, false);
    for (const std::string& entry : directory.entries()) {
      if (ownFiles.count(entry) == 0) {
        ++leftBehind;
        break;
      }
    }
    next = std::max({inFlight, table.value_or(0), game.value_or(0)}) + 1;
    if (HasFatalFailure()) return;
  }

  // One more process, left to finish: its saves clear what the kills left.
  Worker last;
  ASSERT_TRUE(last.start(workerArguments(library, 1, next, 2, "kill")));
  last.finish();
  EXPECT_TRUE(last.exitedCleanly());
  EXPECT_EQ(outcomeOf(last).saved, 2u);
  EXPECT_EQ(directory.entries(),
            std::vector<std::string>(ownFiles.begin(), ownFiles.end()));
  EXPECT_GT(round, 20u) << "too few rounds to mean anything";
  printf("[ kills ] %lu processes killed, %lu saves acknowledged, %lu kills "
         "left a temporary file\n",
         round, acknowledged, leftBehind);
}

}  // namespace
}  // namespace ruvoreviv
