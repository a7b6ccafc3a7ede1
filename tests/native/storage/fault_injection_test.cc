// A table save with the N-th file call failing, for N = 1, 2, ... until the
// save completes: afterwards the file on disk reads back as the earlier
// table or the new one, never as anything else, and no temporary file is
// left behind unless removing it was itself made to fail for good.
#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>

#include "storage/data_files.h"
#include "storage_test_support.h"

namespace ruvoreviv {
namespace {

// What the file on disk reads back as, through the real platform.
Bytes readBack(Platform& platform, const std::string& directory, bool* read) {
  TestTable reader(platform, 3, 10);
  *read =
      readTableFile(platform, directory.c_str(), reader.table, kTableFileName);
  return reader.snapshot();
}

TEST(FaultInjection, TableSaveLeavesTheOldFileOrTheNewOne) {
  TempDirectory directory;
  const std::string dir = directory.path();
  FakePlatform fake;
  TestTable oldTable(fake, 3, 10), newTable(fake, 3, 10);
  oldTable.fill(1, "Old");
  newTable.fill(1000, "New");
  ASSERT_TRUE(
      writeTableFile(fake, dir.c_str(), oldTable.table, kTableFileName));
  const Bytes oldFile = readBytes(directory.file(kTableFileName));
  bool read;
  const Bytes oldState = readBack(systemPlatform(), dir, &read);
  ASSERT_TRUE(read);

  for (FaultMode mode : {FaultMode::Once, FaultMode::FromThenOn}) {
    const char* modeName = mode == FaultMode::Once ? "once" : "from then on";
    uint32_t failedSaves = 0, leftovers = 0;
    for (uint32_t n = 1;; ++n) {
      SCOPED_TRACE(testing::Message() << modeName << ", call " << n);
      ASSERT_LT(n, 1000u) << "the save never completes";
      writeBytes(directory.file(kTableFileName), oldFile);
      fake.resetFileCalls();
      fake.failFileCall(n, mode);
      bool saved =
          writeTableFile(fake, dir.c_str(), newTable.table, kTableFileName);
      bool faulted = fake.faultsInjected() > 0;
      std::vector<FileCall> calls = fake.fileCalls();
      fake.disarmFaults();

      // No fault may be swallowed, and a save without one succeeds.
      EXPECT_EQ(saved, !faulted);
      Bytes state = readBack(systemPlatform(), dir, &read);
      ASSERT_TRUE(read);
      EXPECT_EQ(state, saved ? newTable.snapshot() : oldState)
          << "failed at " << fileCallName(calls[n - 1]);

      // Only a removal that keeps failing may leave the temporary file.
      bool removalFailed = mode == FaultMode::FromThenOn &&
                           std::find(calls.begin() + (n - 1), calls.end(),
                                     FileCall::Remove) != calls.end();
      std::vector<std::string> expected{kTableFileName};
      if (removalFailed)
        expected.push_back(std::string(kTableFileName) + ".tmp");
      EXPECT_EQ(directory.entries(), expected);
      if (removalFailed) {
        ++leftovers;
        std::filesystem::remove(
            directory.file(std::string(kTableFileName) + ".tmp"));
      }
      if (!faulted) {
        printf(
            "[ fault loop ] %s: %u failing positions, %u calls in a "
            "save, %u left the temporary file\n",
            modeName, failedSaves, n - 1, leftovers);
        ::testing::Test::RecordProperty(mode == FaultMode::Once
                                            ? "failingPositionsOnce"
                                            : "failingPositionsFromThenOn",
                                        static_cast<int>(failedSaves));
        EXPECT_GT(failedSaves, 30u);  // a 3 x 10 save makes ~70 calls
        break;
      }
      ++failedSaves;
    }
  }
}

}  // namespace
}  // namespace ruvoreviv
