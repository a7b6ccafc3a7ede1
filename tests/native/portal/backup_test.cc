// The backup command on a receiver under load: the copy passes the check,
// holds every post acknowledged before it began, each once, is the owner's
// alone and replaces an older copy; it never replaces the database itself.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "portal/store/open_store.h"
#include "portal_test_support.h"
#include "receiver_load.h"

namespace ruvoreviv::portal::testing {
namespace {

std::set<std::string> acknowledged(const std::vector<Posted>& posts) {
  std::set<std::string> machines;
  for (const Posted& posted : posts) {
    if (posted.status == 200) machines.insert(posted.machineId);
  }
  return machines;
}

TEST(PortalBackup, ACopyTakenUnderLoadIsConsistentAndWhole) {
  TempFolder folder;
  PortalProcess portal(folder, baseConfig());
  std::string copy = folder.file("backup.db");
  std::string quoted = "--config '" + portal.configPath() + "' --to '" + copy + "'";
  Load load(portal.port(), 4, false);
  ASSERT_TRUE(load.awaitCount(200, 200));
  std::set<std::string> before = acknowledged(load.posts());
  Command backup = runPortal("backup " + quoted);
  // Taken again over the first, as a nightly job does.
  ASSERT_TRUE(load.awaitCount(200, static_cast<int>(before.size()) + 100));
  std::set<std::string> beforeAgain = acknowledged(load.posts());
  Command again = runPortal("backup " + quoted);
  load.finish();
  ASSERT_EQ(0, backup.status) << backup.output;
  ASSERT_EQ(0, again.status) << again.output;

  nlohmann::json config = baseConfig();
  config["database"] = "sqlite:" + copy;
  std::string copyConfig = folder.file("copy.json");
  ASSERT_TRUE(writeFile(copyConfig, config.dump()));
  chmod(copyConfig.c_str(), 0600);
  Command checked = runPortal("check --config '" + copyConfig + "'");
  EXPECT_EQ(0, checked.status) << checked.output;
  EXPECT_NE(std::string::npos, checked.output.find("consistent"))
      << checked.output;

  struct stat status;
  ASSERT_EQ(0, stat(copy.c_str(), &status));
  EXPECT_EQ(0600u, status.st_mode & 0777);
  EXPECT_NE(0, stat((copy + "-wal").c_str(), &status)) << "a -wal beside it";

  std::string error;
  std::unique_ptr<Store> store = openStore("sqlite:" + copy, &error);
  ASSERT_TRUE(store) << error;
  std::map<std::string, int> stored;
  for (const StoredEntry& entry : allEntries(*store)) {
    ++stored[entry.entry.machineId];
  }
  for (const auto& [machineId, times] : stored) {
    EXPECT_EQ(1, times) << machineId;
  }
  // The second copy replaced the first: it holds what came in between.
  EXPECT_GT(beforeAgain.size(), before.size());
  for (const std::string& machineId : beforeAgain) {
    EXPECT_EQ(1, stored[machineId]) << machineId;
  }
}

TEST(PortalBackup, RefusesToReplaceTheDatabaseItself) {
  TempFolder folder;
  PortalProcess portal(folder, baseConfig());
  Command backup = runPortal("backup --config '" + portal.configPath() +
                             "' --to '" + folder.file("ruvoreviv-portal.db") +
                             "'");
  EXPECT_EQ(1, backup.status) << backup.output;
  EXPECT_NE(std::string::npos, backup.output.find("the database itself"))
      << backup.output;
  httplib::Client client("127.0.0.1", portal.port());
  auto health = client.Get("/healthz");
  ASSERT_TRUE(health);
  EXPECT_EQ(200, health->status);
}

}  // namespace
}  // namespace ruvoreviv::portal::testing
