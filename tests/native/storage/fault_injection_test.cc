// A table save with the N-th file call failing, for N = 1, 2, ... until the
// save completes: afterwards the file on disk reads back as the earlier
// table or the new one, never as anything else, and no temporary file is
// left behind unless removing it was itself made to fail for good.
#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <set>

#include "fakes/fake_platform.h"
#include "storage/data_files.h"
#include "storage_test_support.h"
#include "support/test_table.h"

namespace ruvoreviv {
namespace {

// What the file on disk reads back as, through the real platform.
Bytes readBack(Platform& platform, const std::string& directory, bool* read) {
  TestTable reader(3, 10);
  *read =
      readTableFile(platform, directory.c_str(), reader.table, kTableFileName);
  return reader.snapshot();
}

TEST(FaultInjection, TableSaveLeavesTheOldFileOrTheNewOne) {
  TempDirectory directory;
  const std::string dir = directory.path();
  FakePlatform fake;
  TestTable oldTable(3, 10), newTable(3, 10);
  oldTable.fill(1, "Old");
  newTable.fill(1000, "New");
  ASSERT_TRUE(
      writeTableFile(fake, dir.c_str(), oldTable.table, kTableFileName));
  const Bytes oldFile = readFile(directory.file(kTableFileName));
  bool read;
  const Bytes oldState = readBack(systemPlatform(), dir, &read);
  ASSERT_TRUE(read);

  for (FaultMode mode : {FaultMode::Once, FaultMode::FromThenOn}) {
    const char* modeName = mode == FaultMode::Once ? "once" : "from then on";
    std::set<FileCall> faulted;
    uint32_t leftovers = 0;
    for (uint32_t n = 1;; ++n) {
      SCOPED_TRACE(testing::Message() << modeName << ", call " << n);
      ASSERT_LT(n, 1000u) << "the save never completes";
      writeFile(directory.file(kTableFileName), oldFile);
      fake.resetFileCalls();
      fake.failFileCall(n, mode);
      bool saved =
          writeTableFile(fake, dir.c_str(), newTable.table, kTableFileName);
      bool faultInjected = fake.faultsInjected() > 0;
      std::vector<FileCall> calls = fake.fileCalls();
      fake.disarmFaults();

      // No fault may be swallowed, and a save without one succeeds.
      EXPECT_EQ(saved, !faultInjected);
      Bytes state = readBack(systemPlatform(), dir, &read);
      ASSERT_TRUE(read);
      EXPECT_EQ(state, saved ? newTable.snapshot() : oldState)
          << "failed at " << fileCallName(calls[n - 1]);

      auto firstFailed = calls.begin() + (n - 1);
      if (faultInjected) {
        faulted.insert(firstFailed,
                       mode == FaultMode::Once ? firstFailed + 1 : calls.end());
      }

      // Only a removal that keeps failing may leave the temporary file.
      bool removalFailed =
          faultInjected && mode == FaultMode::FromThenOn &&
          std::find(firstFailed, calls.end(), FileCall::Remove) != calls.end();
      std::vector<std::string> expected{kTableFileName};
      if (removalFailed)
        expected.push_back(std::string(kTableFileName) + ".tmp");
      EXPECT_EQ(directory.entries(), expected);
      if (removalFailed) {
        ++leftovers;
        std::filesystem::remove(
            directory.file(std::string(kTableFileName) + ".tmp"));
      }
      if (!faultInjected) {
        printf(
            "[ fault loop ] %s: %u calls in a save, %u left the "
            "temporary file\n",
            modeName, n - 1, leftovers);
        break;
      }
    }
    // Every kind of call a save makes failed at least once; the removal
    // of the temporary file runs only after a failure, so only a fault that
    // stays armed reaches it.
    std::set<FileCall> expected{
        FileCall::Create, FileCall::Seek, FileCall::Write,  FileCall::Position,
        FileCall::Flush,  FileCall::Map,  FileCall::Replace};
    if (mode == FaultMode::FromThenOn) expected.insert(FileCall::Remove);
    EXPECT_EQ(faulted, expected) << modeName;
  }
}

}  // namespace
}  // namespace ruvoreviv
