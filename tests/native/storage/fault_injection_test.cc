// A table save with the N-th file call failing, for N = 1, 2, ... until the
// save completes, through the temporary file and, in a folder that takes no
// new file, in place: afterwards the file on disk reads back as the earlier
// table or the new one, never as anything else; a failure is never reported
// as success; and a temporary file left behind (only when removing it was
// itself made to fail for good) is removed by the next save.
#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <set>

#include "fakes/fake_platform.h"
#include "storage/checked_file.h"
#include "storage/data_files.h"
#include "storage_test_support.h"
#include "support/test_table.h"

namespace ruvoreviv {
namespace {

// What the file on disk reads back as, through the real files.
Bytes readBack(const std::string& directory, bool* read) {
  TestTable reader(3, 10);
  *read = loadTable(systemFiles(), directory.c_str(), reader.table,
                    kTableFileName, "Nobody", 1000)
              .ok;
  return reader.snapshot();
}

TEST(FaultInjection, TableSaveLeavesTheOldFileOrTheNewOne) {
  TempDirectory directory;
  const std::string dir = directory.path();
  const std::string temporary = "RUvoreViv.tmp";
  FakePlatform fake;
  TestTable oldTable(3, 10), newTable(3, 10);
  oldTable.fill(1, "Old");
  newTable.fill(1000, "New");
  ASSERT_TRUE(
      writeTableFile(fake, dir.c_str(), oldTable.table, kTableFileName));
  const Bytes oldFile = readFile(directory.file(kTableFileName));
  bool read;
  const Bytes oldState = readBack(dir, &read);
  ASSERT_TRUE(read);

  for (bool inPlace : {false, true}) {
    fake.refuseNewFiles(inPlace);
    for (FaultMode mode : {FaultMode::Once, FaultMode::FromThenOn}) {
      const char* modeName = mode == FaultMode::Once ? "once" : "from then on";
      SCOPED_TRACE(testing::Message()
                   << (inPlace ? "in place, " : "") << modeName);
      std::set<PlatformCall> faulted;
      uint32_t leftovers = 0;
      for (uint32_t n = 1;; ++n) {
        SCOPED_TRACE(testing::Message() << "call " << n);
        ASSERT_LT(n, 1000u) << "the save never completes";
        writeFile(directory.file(kTableFileName), oldFile);
        fake.resetFileCalls();
        fake.failFileCall(n, mode);
        bool saved =
            writeTableFile(fake, dir.c_str(), newTable.table, kTableFileName)
                .ok;
        bool faultInjected = fake.faultsInjected() > 0;
        std::vector<PlatformCall> calls = fake.fileCalls();
        fake.disarmFaults();

        // No fault is swallowed, and a save without one succeeds.
        EXPECT_EQ(saved, !faultInjected);
        // The new file may be in place after a failure only once it was
        // written whole: after a failed flush of the folder that holds it,
        // or written in place and then failing to be cut or flushed.
        Bytes state = readBack(dir, &read);
        ASSERT_TRUE(read) << "the file is no longer whole";
        auto firstFailed = calls.begin() + (n - 1);
        bool newMayStand =
            saved || (faultInjected &&
                      (*firstFailed == PlatformCall::FlushFolder ||
                       *firstFailed == PlatformCall::TruncateFile ||
                       (inPlace && *firstFailed == PlatformCall::FlushFile)));
        EXPECT_TRUE(state == (saved ? newTable.snapshot() : oldState) ||
                    (newMayStand && state == newTable.snapshot()))
            << "failed at " << platformCallName(calls[n - 1]);
        if (faultInjected) {
          faulted.insert(firstFailed, mode == FaultMode::Once ? firstFailed + 1
                                                              : calls.end());
        }

        // Only a removal that keeps failing leaves the temporary file, and
        // the next save takes it away.
        bool removalFailed = faultInjected && mode == FaultMode::FromThenOn &&
                             std::find(firstFailed, calls.end(),
                                       PlatformCall::RemoveFile) != calls.end();
        std::vector<std::string> expected{kTableFileName};
        if (removalFailed) expected.push_back(temporary);
        EXPECT_EQ(directory.entries(), expected);
        if (removalFailed) {
          ++leftovers;
          EXPECT_TRUE(
              writeTableFile(fake, dir.c_str(), newTable.table, kTableFileName))
              << failureText(fake);
          EXPECT_EQ(directory.entries(),
                    std::vector<std::string>{kTableFileName});
        }
        if (!faultInjected) {
          printf(
              "[ fault loop ] %s%s: %u calls in a save, %u left the "
              "temporary file\n",
              inPlace ? "in place, " : "", modeName, n - 1, leftovers);
          break;
        }
      }
      // Every kind of call a save makes failed at least once; the removal
      // of the temporary file runs only after a failure, so only a fault
      // that stays armed reaches it.
      std::set<PlatformCall> expected =
          inPlace ? std::set<PlatformCall>{PlatformCall::OpenTemporaryFile,
                                           PlatformCall::OpenForRewrite,
                                           PlatformCall::WriteFile,
                                           PlatformCall::TruncateFile,
                                           PlatformCall::FlushFile}
                  : std::set<PlatformCall>{
                        PlatformCall::OpenTemporaryFile,
                        PlatformCall::WriteFile, PlatformCall::FlushFile,
                        PlatformCall::ReplaceFile, PlatformCall::FlushFolder};
      if (!inPlace && mode == FaultMode::FromThenOn) {
        expected.insert(PlatformCall::RemoveFile);
      }
      EXPECT_EQ(faulted, expected);
    }
  }
}

}  // namespace
}  // namespace ruvoreviv
