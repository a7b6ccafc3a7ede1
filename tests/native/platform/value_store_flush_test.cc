// A first write of a value makes its folders; each must be flushed into
// its parent before the write reports success, or a power cut just after
// it loses the value with the folder. The store's calls of mkdirat and
// fsync are the test program's own below (it links the store statically),
// which record them and can make a flush fail.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "value_stores.h"

namespace {

struct Event {
  bool made;  // a folder made, or a flush
  std::string path;
};
bool recording = false;
std::vector<Event> events;
// The flush of this path fails, once.
std::string failingFlush;

std::string pathOf(int fd) {
  char link[64], path[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t length = readlink(link, path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : "";
}

}  // namespace

extern "C" int mkdirat(int parent, const char* name, mode_t mode) {
  int made = static_cast<int>(syscall(SYS_mkdirat, parent, name, mode));
  if (recording && made == 0)
    events.push_back({true, pathOf(parent) + "/" + name});
  return made;
}

extern "C" int fsync(int fd) {
  std::string path = recording ? pathOf(fd) : "";
  if (recording) events.push_back({false, path});
  if (recording && !failingFlush.empty() && path == failingFlush) {
    failingFlush.clear();
    errno = EIO;
    return -1;
  }
  return static_cast<int>(syscall(SYS_fsync, fd));
}

namespace ruvoreviv {
namespace {

PlatformResult writeId() {
  const uint8_t id[16] = {1, 2, 3};
  recording = true;
  PlatformResult written =
      systemPlatform().values->writeValue(ValueScope::User, "DataID", id, 16);
  recording = false;
  return written;
}

TEST(ValueStoreFlushTest, EveryFolderAWriteMakesIsFlushedIntoItsParent) {
  ValueStores stores;
  events.clear();
  ASSERT_TRUE(writeId());
  std::vector<std::string> made;
  for (size_t i = 0; i < events.size(); ++i) {
    if (!events[i].made) continue;
    made.push_back(events[i].path);
    std::string parent =
        std::filesystem::path(events[i].path).parent_path().string();
    bool flushed = false;
    for (size_t j = i + 1; j < events.size() && !flushed; ++j) {
      flushed = !events[j].made && events[j].path == parent;
    }
    EXPECT_TRUE(flushed) << events[i].path << " is not flushed into " << parent;
  }
  // ruvoreviv, registry, software, zuzodezavar, dirozizer.
  EXPECT_EQ(made.size(), 5u);
  // Last of all the folder that holds the value, after the value moved in.
  ASSERT_FALSE(events.empty());
  EXPECT_FALSE(events.back().made);
  EXPECT_EQ(events.back().path, made.empty() ? "" : made.back());

  // Once the folders are there, a write makes none.
  events.clear();
  ASSERT_TRUE(writeId());
  for (const Event& event : events) EXPECT_FALSE(event.made) << event.path;
}

TEST(ValueStoreFlushTest, AWriteWhoseFolderCannotBeFlushedFails) {
  ValueStores stores;
  failingFlush = std::filesystem::canonical(stores.user.path()).string();
  PlatformResult written = writeId();
  EXPECT_FALSE(written.ok);
  EXPECT_EQ(written.call, PlatformCall::WriteValue);
  EXPECT_TRUE(failingFlush.empty()) << "the folder was never flushed";
  failingFlush.clear();
}

}  // namespace
}  // namespace ruvoreviv
