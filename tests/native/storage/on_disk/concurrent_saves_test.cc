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
#include <random>
#include <set>
#include <thread>

#include "fakes/fake_platform.h"
#include "on_disk_support.h"
#include "support/save_rounds.h"

namespace ruvoreviv {
namespace {

constexpr char kTable[] = "RUvoreViv.sav";

unsigned long setting(const char* name, unsigned long fallback) {
  const char* text = getenv(name);
  return text != nullptr && text[0] != '\0' ? strtoul(text, nullptr, 10)
                                            : fallback;
}

TEST(ConcurrentSaves, TwoWritersAndAReaderSeeOnlyWholeFiles) {
  TempDirectory directory;
  const std::string library = installLibrary(directory.path());
  const std::string game = directory.file("RUvoreViv_shared.sav");
  const unsigned long saves = setting("RUVOREVIV_TWO_WRITER_SAVES", 1000);

  // Both files exist, sealed, before the writers start.
  {
    Worker seed;
    ASSERT_TRUE(seed.start(saveWorkerArguments(library, 0, 0, 2, "shared")));
    seed.finish();
    ASSERT_TRUE(seed.exitedCleanly());
    ASSERT_EQ(outcomeOf(seed.lines).saved, 2u);
  }

  Worker first, second;
  ASSERT_TRUE(first.start(saveWorkerArguments(library, 1, 2, saves, "shared")));
  ASSERT_TRUE(
      second.start(saveWorkerArguments(library, 2, 2, saves, "shared")));
  ConcurrentReadCheck reader;
  while (first.running() || second.running()) {
    reader.table(fileContents(directory.file(kTable)));
    reader.game(fileContents(game));
    first.collect();
    second.collect();
  }
  first.finish();
  second.finish();

  // A writer killed by a signal (SIGBUS on a file truncated under its
  // mapping) shows here.
  EXPECT_TRUE(first.exitedCleanly()) << "status " << first.status;
  EXPECT_TRUE(second.exitedCleanly()) << "status " << second.status;
  WriterOutcome one = outcomeOf(first.lines), two = outcomeOf(second.lines);
  EXPECT_EQ(one.saved + one.refused, saves);
  EXPECT_EQ(two.saved + two.refused, saves);
  EXPECT_EQ(one.malformed + two.malformed, 0u);
  // Renamed into place, a file is never missing for a reader.
  EXPECT_EQ(reader.torn + reader.unreadable, 0u)
      << "of " << reader.reads << " reads";
  EXPECT_EQ(reader.foreign, 0u);
  EXPECT_EQ(reader.backwards, 0u);
  std::string why;
  EXPECT_TRUE(endsAsALastSave(fileContents(directory.file(kTable)),
                              fileContents(game), one, two, &why))
      << why;
  printf(
      "[ two writers ] %u + %u saves returned true, %u + %u false; "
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

  KilledWriterCheck files;
  unsigned long round = 0, leftBehind = 0;
  for (; round < rounds; ++round) {
    if (seconds != 0 && std::chrono::steady_clock::now() - started >
                            std::chrono::seconds(seconds)) {
      break;
    }
    Worker worker;
    ASSERT_TRUE(
        worker.start(saveWorkerArguments(library, 1, files.next, 0, "kill")));
    worker.collect(true);
    std::this_thread::sleep_for(
        std::chrono::microseconds(delayMicroseconds(random)));
    worker.finish(true);
    ASSERT_TRUE(WIFSIGNALED(worker.status) &&
                WTERMSIG(worker.status) == SIGKILL)
        << "the worker ended by itself, status " << worker.status;
    std::string wrong =
        files.round(worker.lines, fileContents(directory.file(kTable)),
                    fileContents(directory.file(gameName)));
    ASSERT_EQ(wrong, "") << "round " << round;
    for (const std::string& entry : directory.entries()) {
      if (ownFiles.count(entry) == 0) {
        ++leftBehind;
        break;
      }
    }
  }

  // One more process, left to finish: its saves clear what the kills left.
  Worker last;
  ASSERT_TRUE(
      last.start(saveWorkerArguments(library, 1, files.next, 2, "kill")));
  last.finish();
  EXPECT_TRUE(last.exitedCleanly());
  EXPECT_EQ(outcomeOf(last.lines).saved, 2u);
  EXPECT_EQ(directory.entries(),
            std::vector<std::string>(ownFiles.begin(), ownFiles.end()));
  EXPECT_GE(round, std::min(rounds, 20ul)) << "too few rounds to mean anything";
  printf(
      "[ kills ] %lu processes killed, %lu saves acknowledged, %lu kills "
      "left a temporary file\n",
      round, files.acknowledged, leftBehind);
}

}  // namespace
}  // namespace ruvoreviv
