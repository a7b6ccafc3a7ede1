// Why a save failed: the result gives back the call and the system's code,
// from the real system and from injected faults alike, and describeFailure
// tells it in words.
#include <errno.h>
#include <gtest/gtest.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fakes/fake_platform.h"
#include "storage/data_files.h"
#include "support/test_table.h"

namespace ruvoreviv {
namespace {

// A directory where the table file should be: the file is written beside
// it, and the step that fails is the move over the target.
TEST(FailureText, ARealFailedReplaceGivesBackTheCallAndErrno) {
  TempDirectory directory;
  std::filesystem::create_directory(directory.file(kTableFileName));
  TestTable table(1, 1);

  PlatformResult failure = writeTableFile(
      systemFiles(), directory.path().c_str(), table.table, kTableFileName);
  EXPECT_FALSE(failure.ok);
  EXPECT_EQ(failure.call, PlatformCall::ReplaceFile);
  EXPECT_EQ(failure.code, static_cast<uint32_t>(EISDIR));
  EXPECT_EQ(failureText(failure),
            "replaceFile: " + std::string(strerror(EISDIR)) + " (" +
                std::to_string(EISDIR) + ")");

  // A save that succeeds says so, whatever failed before it.
  PlatformResult saved = writeTableFile(systemFiles(), directory.path().c_str(),
                                        table.table, "other.sav");
  EXPECT_TRUE(saved.ok);
  EXPECT_EQ(saved.call, PlatformCall::None);
}

// Every call of a save, made to fail in turn: the save gives back that
// call, with the code the fault was given.
TEST(FailureText, EachInjectedFaultComesBackUnderItsCall) {
  TempDirectory directory;
  FakePlatform fake;
  fake.setFaultCode(28);
  ScoreRecord record = patternRecord(3);
  PlatformResult saved =
      writeGameFile(fake, directory.path().c_str(), record, "g.sav");
  ASSERT_TRUE(saved.ok) << failureText(saved);
  const std::vector<PlatformCall> calls = fake.fileCalls();
  ASSERT_FALSE(calls.empty());

  for (uint32_t n = 1; n <= calls.size(); ++n) {
    SCOPED_TRACE(platformCallName(calls[n - 1]));
    fake.resetFileCalls();
    fake.failFileCall(n);
    PlatformResult failure =
        writeGameFile(fake, directory.path().c_str(), record, "g.sav");
    fake.disarmFaults();
    EXPECT_FALSE(failure.ok);
    EXPECT_EQ(failure.call, calls[n - 1]);
    EXPECT_EQ(failure.code, 28u);
    EXPECT_EQ(failureText(failure).rfind(
                  std::string(platformCallName(calls[n - 1])) + ": ", 0),
              0u)
        << failureText(failure);
  }
}

// Each kind in its own words, about the file named or about none, and cut
// to the room there is.
TEST(FailureText, EachKindReadsAsSuch) {
  const struct {
    const char* path;
    PlatformResult result;
    uint32_t room;
    const char* text;
  } cases[] = {
      {nullptr, kSucceeded, 64, "succeeded"},
      {nullptr, callFailed(PlatformCall::FlushFile, 5), 12, "flushFile: "},
      {nullptr, kRefused, 64, "refused by the library's checks"},
      {"a.sav", kRefused, 64, "a.sav: refused by the library's checks"},
      {"a.sav", kOutOfMemory, 64, "a.sav: out of memory"},
      {"a.sav", callFailed(PlatformCall::ReadFile, 5), 18, "a.sav: readFile: "},
  };
  for (const auto& c : cases) {
    char text[64];
    describeFailure(c.path, c.result, text, c.room);
    EXPECT_STREQ(text, c.text);
  }
}

}  // namespace
}  // namespace ruvoreviv
