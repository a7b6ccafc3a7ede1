// The POSIX value store: plain files in a folder per scope, written whole
// and durably, never read through anything but a regular file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "support/files.h"
#include "value_stores.h"

namespace ruvoreviv {
namespace {

constexpr char kFolder[] = "ruvoreviv/registry/software/zuzodezavar/dirozizer";
constexpr uint32_t kStringForm = 1;  // a string an installer left

struct Value {
  bool ok;
  Bytes bytes;
};

Value readValue(ValueScope scope, const char* name,
                ValueForm form = ValueForm::Any, uint32_t room = 4096) {
  Bytes bytes(room, '\0');
  uint32_t size = 0;
  bool ok = systemPlatform()
                .values->readValue(scope, name, form, bytes.data(), room, &size)
                .ok;
  bytes.resize(ok ? size : 0);
  return Value{ok, bytes};
}

bool writeValue(ValueScope scope, const char* name, const Bytes& bytes) {
  return systemPlatform()
      .values
      ->writeValue(scope, name, bytes.data(),
                   static_cast<uint32_t>(bytes.size()))
      .ok;
}

// A value file as an installer or an earlier version left it: 4 bytes of
// form, then the bytes.
void plantValue(const TempDirectory& store, const char* file, uint32_t form,
                const Bytes& bytes) {
  std::filesystem::create_directories(store.file(kFolder));
  ASSERT_TRUE(
      writeFile(store.file(kFolder) + "/" + file, littleEndian(form) + bytes));
}

// Runs body in a child process and says whether it returned true.
bool inChildProcess(const std::function<bool()>& body) {
  pid_t child = fork();
  if (child == 0) _exit(body() ? 0 : 1);
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child &&
         WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A read of a value never stored makes nothing: not the library's folder,
// nor any of its parents, in either scope; a write then makes them.
TEST(PosixValueStoreTest, AReadCreatesNothing) {
  ValueStores stores;
  for (ValueScope scope : {ValueScope::User, ValueScope::Machine}) {
    const TempDirectory& root =
        scope == ValueScope::User ? stores.user : stores.system;
    EXPECT_FALSE(readValue(scope, "DataID").ok);
    EXPECT_TRUE(std::filesystem::is_empty(root.path()));
  }
  ASSERT_TRUE(writeValue(ValueScope::User, "DataID", "x"));
  EXPECT_TRUE(std::filesystem::is_directory(stores.user.file(kFolder)));
}

TEST(PosixValueStoreTest, ValuesPersistAcrossProcessesByScopeAndForm) {
  ValueStores stores;
  Bytes allBytes;
  for (int i = 0; i < 256; ++i) allBytes += static_cast<char>(i);
  ASSERT_TRUE(inChildProcess([&] {
    return writeValue(ValueScope::User, "DataID", allBytes) &&
           writeValue(ValueScope::User, "", "default");
  }));
  plantValue(stores.system, "=dmark", kStringForm, Bytes("a\0b\0", 4));

  Value id = readValue(ValueScope::User, "DataID", ValueForm::Bytes);
  EXPECT_TRUE(id.ok);
  EXPECT_EQ(id.bytes, allBytes);
  // The file holds the form and the bytes, as the store has always kept
  // them.
  EXPECT_EQ(readFile(stores.user.file(kFolder) + "/=dataid"),
            littleEndian(3) + allBytes);
  // A string is taken in any form, never as bytes.
  EXPECT_EQ(readValue(ValueScope::Machine, "DMark").bytes, Bytes("a\0b\0", 4));
  EXPECT_FALSE(readValue(ValueScope::Machine, "DMark", ValueForm::Bytes).ok);
  // The scopes are separate stores; the empty name is a value too.
  EXPECT_FALSE(readValue(ValueScope::User, "DMark").ok);
  EXPECT_EQ(readValue(ValueScope::User, nullptr).bytes, "default");
}

TEST(PosixValueStoreTest, NamesMatchWithoutRegardToCase) {
  ValueStores stores;
  ASSERT_TRUE(writeValue(ValueScope::Machine, "DMark", "one"));
  EXPECT_EQ(readValue(ValueScope::Machine, "dmark").bytes, "one");
  ASSERT_TRUE(writeValue(ValueScope::Machine, "DMARK", "2"));
  EXPECT_EQ(readValue(ValueScope::Machine, "DMark").bytes, "2");
}

TEST(PosixValueStoreTest, AValueLargerThanTheRoomIsNotRead) {
  ValueStores stores;
  ASSERT_TRUE(writeValue(ValueScope::User, "V", "12345"));
  EXPECT_FALSE(readValue(ValueScope::User, "V", ValueForm::Any, 4).ok);
  EXPECT_EQ(readValue(ValueScope::User, "V", ValueForm::Any, 5).bytes, "12345");
  EXPECT_FALSE(readValue(ValueScope::User, "W").ok);
  // A shorter value replaces a longer one whole, an empty one is a value,
  // and no temporary file stays behind.
  ASSERT_TRUE(writeValue(ValueScope::User, "V", "9"));
  EXPECT_EQ(readValue(ValueScope::User, "v").bytes, "9");
  ASSERT_TRUE(writeValue(ValueScope::User, "Empty", ""));
  Value empty = readValue(ValueScope::User, "Empty", ValueForm::Any, 0);
  EXPECT_TRUE(empty.ok);
  EXPECT_EQ(empty.bytes, "");
  std::vector<std::string> names;
  for (const auto& entry :
       std::filesystem::directory_iterator(stores.user.file(kFolder))) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"=empty", "=v"}));
}

TEST(PosixValueStoreTest, NamesStayInsideTheStore) {
  ValueStores stores;
  ASSERT_TRUE(writeValue(ValueScope::Machine, "../../z/y", "v"));
  EXPECT_EQ(readValue(ValueScope::Machine, "../../Z/Y").bytes, "v");
  EXPECT_EQ(stores.system.entries(), std::vector<std::string>{"ruvoreviv"});
  std::vector<std::string> names;
  for (const auto& entry :
       std::filesystem::directory_iterator(stores.system.file(kFolder))) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"=%2E%2E%2F%2E%2E%2Fz%2Fy"});
}

// Only a regular file at a value's name is a value: a FIFO planted there
// reads as missing at once rather than waiting for a writer, and a link is
// not followed, not even to another value. Reads run in a child under an
// alarm, so that one that waits fails instead of hanging. A write then
// replaces what was planted, and a link's target stays as it was.
TEST(PosixValueStoreTest, AValueFileThatIsNoRegularFileIsMissing) {
  struct Planted {
    const char* what;
    std::function<int(const std::string&)> plant;
    bool writable;
  };
  const Planted cases[] = {
      {"a FIFO", [](const std::string& at) { return mkfifo(at.c_str(), 0644); },
       true},
      {"a link to another value",
       [](const std::string& at) { return symlink("=other", at.c_str()); },
       true},
      {"a directory",
       [](const std::string& at) { return mkdir(at.c_str(), 0755); }, false},
  };
  for (const Planted& c : cases) {
    ValueStores stores;
    ASSERT_TRUE(writeValue(ValueScope::Machine, "Other", "other"));
    ASSERT_EQ(0, c.plant(stores.system.file(kFolder) + "/=dmark")) << c.what;
    bool missing = inChildProcess([] {
      alarm(5);
      return !readValue(ValueScope::Machine, "DMark").ok;
    });
    EXPECT_TRUE(missing) << c.what;
    if (!c.writable) continue;
    ASSERT_TRUE(writeValue(ValueScope::Machine, "DMark", "mark")) << c.what;
    EXPECT_EQ(readValue(ValueScope::Machine, "DMark").bytes, "mark") << c.what;
    EXPECT_EQ(readValue(ValueScope::Machine, "Other").bytes, "other") << c.what;
  }
}

std::vector<std::string> temporaries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (name.rfind(".tmp.", 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Writers killed in the middle of a write leave their temporary files; the
// next write of that value removes them, and any write removes those older
// than a minute. A fresh one of another value, whose writer still runs
// (pid 1 always does), stays.
TEST(PosixValueStoreTest, AWriteRemovesTheTemporaryFilesOfKilledWriters) {
  ValueStores stores;
  const std::string folder = stores.user.file(kFolder);
  const Bytes id(16, 'i');
  ASSERT_TRUE(writeValue(ValueScope::User, "DataID", id));
  // Each writer's first write clears its killed predecessor's leftover, so
  // at most one is there at a time.
  for (int kill = 0; kill < 500 && temporaries(folder).empty(); ++kill) {
    pid_t child = fork();
    if (child == 0) {
      for (;;) writeValue(ValueScope::User, "DataID", id);
    }
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(
        std::chrono::microseconds(500 + kill % 7 * 300));
    ::kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  ASSERT_EQ(1u, temporaries(folder).size()) << "no write was ever cut short";

  const std::string old = ".tmp.1234.5";  // an earlier naming, two minutes old
  const std::string live = ".tmp.00000000.1.1";
  std::ofstream(folder + "/" + old) << "x";
  std::ofstream(folder + "/" + live) << "x";
  const timespec twoMinutesAgo[2] = {{time(nullptr) - 120, 0},
                                     {time(nullptr) - 120, 0}};
  ASSERT_EQ(
      0, utimensat(AT_FDCWD, (folder + "/" + old).c_str(), twoMinutesAgo, 0));

  ASSERT_TRUE(writeValue(ValueScope::User, "DataID", id));
  EXPECT_EQ(temporaries(folder), std::vector<std::string>{live});
  EXPECT_EQ(readValue(ValueScope::User, "DataID").bytes, id);
}

// Read access alone gives no values, as under HKEY_LOCAL_MACHINE on
// Windows. Permission bits do not stop root, so as root the check runs in
// a child that has become the unprivileged user "nobody"; otherwise the
// store is made read-only for its owner.
TEST(PosixValueStoreTest, AStoreThatMayNotBeWrittenGivesNoValues) {
  ValueStores stores;
  ASSERT_TRUE(writeValue(ValueScope::Machine, "DMark", "mark"));
  const bool root = geteuid() == 0;
  const std::string store = stores.system.file("ruvoreviv/registry");
  std::vector<std::string> lockedDirectories;
  if (!root) {
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(store)) {
      if (entry.is_directory()) lockedDirectories.push_back(entry.path());
    }
    lockedDirectories.push_back(store);
    for (const std::string& path : lockedDirectories) chmod(path.c_str(), 0555);
  }
  // The user's own store is writable for whoever runs the check.
  chmod(stores.user.path().c_str(), 0777);
  bool refused = inChildProcess([&] {
    if (root && (setgid(65534) != 0 || setuid(65534) != 0)) return false;
    bool read = readValue(ValueScope::Machine, "DMark").ok;
    bool written = writeValue(ValueScope::Machine, "Other", "x");
    bool own = writeValue(ValueScope::User, "DataID", "id");
    return !read && !written && own;
  });
  for (const std::string& path : lockedDirectories) chmod(path.c_str(), 0755);
  EXPECT_TRUE(refused);
  // The owner (or root) still reads and writes it.
  EXPECT_EQ(readValue(ValueScope::Machine, "DMark").bytes, "mark");
}

}  // namespace
}  // namespace ruvoreviv
