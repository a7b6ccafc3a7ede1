// Why a save failed: the platform records the call and the system's code,
// from the real system and from injected faults alike, and tells it in
// words.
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

constexpr PlatformFailure kNone{PlatformCall::None, 0};

// A directory where the table file should be: the file is written beside
// it, and the step that fails is the move over the target.
TEST(FailureRecord, ARealFailedReplaceRecordsTheCallAndErrno) {
  TempDirectory directory;
  std::filesystem::create_directory(directory.file(kTableFileName));
  Platform& platform = systemPlatform();
  TestTable table(1, 1);
  platform.recordFailure(kNone);

  EXPECT_FALSE(writeTableFile(platform, directory.path().c_str(), table.table,
                              kTableFileName));
  PlatformFailure failure = platform.lastFailure();
  EXPECT_EQ(failure.call, PlatformCall::ReplaceFile);
  EXPECT_EQ(failure.code, static_cast<uint32_t>(EISDIR));
  EXPECT_EQ(failureText(platform),
            "replaceFile: " + std::string(strerror(EISDIR)) + " (" +
                std::to_string(EISDIR) + ")");

  // What succeeds afterwards leaves the record as it was.
  EXPECT_TRUE(writeTableFile(platform, directory.path().c_str(), table.table,
                             "other.sav"));
  EXPECT_EQ(platform.lastFailure().call, PlatformCall::ReplaceFile);
}

// Every call of a save, made to fail in turn: the record names the call
// that failed, with the code the fault was given, in the one place the
// real platform keeps it.
TEST(FailureRecord, EachInjectedFaultIsRecordedUnderItsCall) {
  TempDirectory directory;
  FakePlatform fake;
  fake.setFaultCode(28);
  ScoreRecord record = patternRecord(3);
  ASSERT_TRUE(writeGameFile(fake, directory.path().c_str(), record, "g.sav"))
      << failureText(fake);
  const std::vector<FileCall> calls = fake.fileCalls();
  ASSERT_FALSE(calls.empty());

  for (uint32_t n = 1; n <= calls.size(); ++n) {
    SCOPED_TRACE(fileCallName(calls[n - 1]));
    fake.recordFailure(kNone);
    fake.resetFileCalls();
    fake.failFileCall(n);
    EXPECT_FALSE(
        writeGameFile(fake, directory.path().c_str(), record, "g.sav"));
    fake.disarmFaults();
    PlatformFailure failure = systemPlatform().lastFailure();
    EXPECT_EQ(failure.call, platformCallOf(fake.fileCalls()[n - 1]));
    EXPECT_EQ(failure.code, 28u);
    EXPECT_EQ(failureText(fake).rfind(
                  std::string(fileCallName(fake.fileCalls()[n - 1])) + ": ", 0),
              0u)
        << failureText(fake);
  }
}

TEST(FailureRecord, NothingRecordedReadsAsSuch) {
  char text[64];
  describeFailure(kNone, text, sizeof text);
  EXPECT_STREQ(text, "no failure recorded");
  describeFailure(PlatformFailure{PlatformCall::FlushFile, 5}, text, 12);
  EXPECT_STREQ(text, "flushFile: ");  // cut to the room there is
}

}  // namespace
}  // namespace ruvoreviv
