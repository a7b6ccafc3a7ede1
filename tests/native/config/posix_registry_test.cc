// The POSIX registry: a persistent store of files per root.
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

#include "config_test_support.h"
#include "platform/platform.h"
#include "registry_stores.h"

namespace ruvoreviv {
namespace {

constexpr char kSubkey[] = "software\\zuzodezavar\\dirozizer";

struct Value {
  RegistryStatus status;
  uint32_t type;
  Bytes bytes;
};

Value readValue(RegistryRoot root, const char* subkey, const char* name) {
  Platform& platform = systemPlatform();
  RegistryHandle key = 0;
  Value value{RegistryStatus::Failed, 0, {}};
  if (!platform.registryOpenOrCreate(root, subkey, &key)) return value;
  uint32_t size = 0;
  value.status = platform.registryQuery(key, name, &value.type, nullptr, &size);
  if (value.status == RegistryStatus::Ok) {
    value.bytes.resize(size);
    value.status = platform.registryQuery(key, name, &value.type,
                                          value.bytes.data(), &size);
  }
  platform.registryClose(key);
  return value;
}

bool writeValue(RegistryRoot root, const char* subkey, const char* name,
                uint32_t type, const Bytes& bytes) {
  Platform& platform = systemPlatform();
  RegistryHandle key = 0;
  if (!platform.registryOpenOrCreate(root, subkey, &key)) return false;
  bool written = platform.registrySet(key, name, type, bytes.data(),
                                      static_cast<uint32_t>(bytes.size()));
  platform.registryClose(key);
  return written;
}

// Runs body in a child process and says whether it returned true.
bool inChildProcess(const std::function<bool()>& body) {
  pid_t child = fork();
  if (child == 0) _exit(body() ? 0 : 1);
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child &&
         WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(PosixRegistryTest, ValuesPersistAcrossProcessesWithTypeAndBytes) {
  RegistryStores stores;
  Bytes allBytes;
  for (int i = 0; i < 256; ++i) allBytes += static_cast<char>(i);
  ASSERT_TRUE(inChildProcess([&] {
    return writeValue(RegistryRoot::CurrentUser, kSubkey, "DataID",
                      kRegistryBinary, allBytes) &&
           writeValue(RegistryRoot::LocalMachine, kSubkey, "DMark",
                      kRegistryString, Bytes("a\0b\0", 4)) &&
           writeValue(RegistryRoot::CurrentUser, kSubkey, "", 7, "default");
  }));
  Value id = readValue(RegistryRoot::CurrentUser, kSubkey, "DataID");
  EXPECT_EQ(id.status, RegistryStatus::Ok);
  EXPECT_EQ(id.type, kRegistryBinary);
  EXPECT_EQ(id.bytes, allBytes);
  Value mark = readValue(RegistryRoot::LocalMachine, kSubkey, "DMark");
  EXPECT_EQ(mark.type, kRegistryString);
  EXPECT_EQ(mark.bytes, Bytes("a\0b\0", 4));
  // The roots are separate stores; a null name is the default value.
  EXPECT_EQ(readValue(RegistryRoot::CurrentUser, kSubkey, "DMark").status,
            RegistryStatus::NotFound);
  Value unnamed = readValue(RegistryRoot::CurrentUser, kSubkey, nullptr);
  EXPECT_EQ(unnamed.type, 7u);
  EXPECT_EQ(unnamed.bytes, "default");
  EXPECT_TRUE(std::filesystem::is_directory(
      stores.user.file("ruvoreviv/registry/software/zuzodezavar/dirozizer")));
}

TEST(PosixRegistryTest, KeysAndValueNamesMatchWithoutRegardToCase) {
  RegistryStores stores;
  ASSERT_TRUE(writeValue(RegistryRoot::LocalMachine,
                         "Software\\ZuzoDezavar\\DIROZIZER", "DMark",
                         kRegistryString, "one"));
  Value value = readValue(RegistryRoot::LocalMachine, kSubkey, "dmark");
  EXPECT_EQ(value.bytes, "one");
  ASSERT_TRUE(writeValue(RegistryRoot::LocalMachine, kSubkey, "DMARK",
                         kRegistryBinary, "2"));
  value = readValue(RegistryRoot::LocalMachine,
                    "SOFTWARE\\zuzodezavar\\"
                    "dirozizer",
                    "DMark");
  EXPECT_EQ(value.type, kRegistryBinary);
  EXPECT_EQ(value.bytes, "2");
}

TEST(PosixRegistryTest, QueryKeepsTheWindowsContract) {
  RegistryStores stores;
  ASSERT_TRUE(writeValue(RegistryRoot::CurrentUser, kSubkey, "V",
                         kRegistryBinary, "12345"));
  Platform& platform = systemPlatform();
  RegistryHandle key = 0;
  ASSERT_TRUE(
      platform.registryOpenOrCreate(RegistryRoot::CurrentUser, kSubkey, &key));
  char buffer[8] = "-------";
  uint32_t size = 4;
  uint32_t type = 0;
  EXPECT_EQ(platform.registryQuery(key, "V", &type, buffer, &size),
            RegistryStatus::MoreData);
  EXPECT_EQ(size, 5u);
  size = sizeof buffer;
  EXPECT_EQ(platform.registryQuery(key, "V", nullptr, buffer, &size),
            RegistryStatus::Ok);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(std::string(buffer), "12345--");
  EXPECT_EQ(platform.registryQuery(key, "W", &type, buffer, &size),
            RegistryStatus::NotFound);
  // A shorter value replaces a longer one whole, and no temporary file
  // stays behind.
  ASSERT_TRUE(platform.registrySet(key, "V", kRegistryBinary, "9", 1));
  size = sizeof buffer;
  EXPECT_EQ(platform.registryQuery(key, "v", &type, buffer, &size),
            RegistryStatus::Ok);
  EXPECT_EQ(size, 1u);
  ASSERT_TRUE(platform.registrySet(key, "Empty", kRegistryBinary, nullptr, 0));
  size = 0;
  EXPECT_EQ(platform.registryQuery(key, "Empty", &type, buffer, &size),
            RegistryStatus::Ok);
  EXPECT_EQ(size, 0u);
  platform.registryClose(key);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(stores.user.file(
           "ruvoreviv/registry/software/zuzodezavar/dirozizer"))) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"=empty", "=v"}));
}

TEST(PosixRegistryTest, NamesStayInsideTheStore) {
  RegistryStores stores;
  ASSERT_TRUE(writeValue(RegistryRoot::LocalMachine, "..\\..\\x/y", "../z",
                         kRegistryBinary, "v"));
  EXPECT_EQ(readValue(RegistryRoot::LocalMachine, "..\\..\\X/Y", "../Z").bytes,
            "v");
  EXPECT_EQ(stores.system.entries(), std::vector<std::string>{"ruvoreviv"});
  for (const char* subkey : {"a\\\\b", "\\a", "a\\"}) {
    RegistryHandle key = 0;
    EXPECT_FALSE(systemPlatform().registryOpenOrCreate(
        RegistryRoot::LocalMachine, subkey, &key))
        << subkey;
  }
}

// Only a regular file at a value's name is a value: a FIFO planted there
// reads as missing at once rather than waiting for a writer, and a link is
// not followed, not even to another value of the key. Reads run in a child
// under an alarm, so that one that waits fails instead of hanging. A write
// then replaces what was planted, and a link's target stays as it was.
TEST(PosixRegistryTest, AValueFileThatIsNoRegularFileIsMissing) {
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
    RegistryStores stores;
    ASSERT_TRUE(writeValue(RegistryRoot::LocalMachine, kSubkey, "Other",
                           kRegistryString, "other"));
    const std::string key =
        stores.system.file("ruvoreviv/registry/software/zuzodezavar/dirozizer");
    ASSERT_EQ(0, c.plant(key + "/=dmark")) << c.what;
    bool missing = inChildProcess([] {
      alarm(5);
      Platform& platform = systemPlatform();
      RegistryHandle key = 0;
      if (!platform.registryOpenOrCreate(RegistryRoot::LocalMachine, kSubkey,
                                         &key)) {
        return false;
      }
      char data[16];
      uint32_t size = sizeof data;
      bool sized = platform.registryQuery(key, "DMark", nullptr, nullptr,
                                          &size) == RegistryStatus::NotFound;
      bool read = platform.registryQuery(key, "DMark", nullptr, data, &size) ==
                  RegistryStatus::NotFound;
      platform.registryClose(key);
      return sized && read;
    });
    EXPECT_TRUE(missing) << c.what;
    if (!c.writable) continue;
    ASSERT_TRUE(writeValue(RegistryRoot::LocalMachine, kSubkey, "DMark",
                           kRegistryString, "mark"))
        << c.what;
    EXPECT_EQ(readValue(RegistryRoot::LocalMachine, kSubkey, "DMark").bytes,
              "mark")
        << c.what;
    EXPECT_EQ(readValue(RegistryRoot::LocalMachine, kSubkey, "Other").bytes,
              "other")
        << c.what;
  }
}

std::vector<std::string> temporaries(const std::string& key) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(key)) {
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
TEST(PosixRegistryTest, AWriteRemovesTheTemporaryFilesOfKilledWriters) {
  RegistryStores stores;
  const std::string key =
      stores.user.file("ruvoreviv/registry/software/zuzodezavar/dirozizer");
  const Bytes id(16, 'i');
  ASSERT_TRUE(writeValue(RegistryRoot::CurrentUser, kSubkey, "DataID",
                         kRegistryBinary, id));
  // Each writer's first write clears its killed predecessor's leftover, so
  // at most one is there at a time.
  for (int kill = 0; kill < 500 && temporaries(key).empty(); ++kill) {
    pid_t child = fork();
    if (child == 0) {
      for (;;) {
        writeValue(RegistryRoot::CurrentUser, kSubkey, "DataID",
                   kRegistryBinary, id);
      }
    }
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(
        std::chrono::microseconds(500 + kill % 7 * 300));
    ::kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  ASSERT_EQ(1u, temporaries(key).size()) << "no write was ever cut short";

  const std::string old = ".tmp.1234.5";  // an earlier naming, two minutes old
  const std::string live = ".tmp.00000000.1.1";
  std::ofstream(key + "/" + old) << "x";
  std::ofstream(key + "/" + live) << "x";
  const timespec twoMinutesAgo[2] = {{time(nullptr) - 120, 0},
                                     {time(nullptr) - 120, 0}};
  ASSERT_EQ(0,
            utimensat(AT_FDCWD, (key + "/" + old).c_str(), twoMinutesAgo, 0));

  ASSERT_TRUE(writeValue(RegistryRoot::CurrentUser, kSubkey, "DataID",
                         kRegistryBinary, id));
  EXPECT_EQ(temporaries(key), std::vector<std::string>{live});
  EXPECT_EQ(readValue(RegistryRoot::CurrentUser, kSubkey, "DataID").bytes, id);
}

// Read access alone gets no key, as under HKEY_LOCAL_MACHINE on Windows.
// Permission bits do not stop root, so as root the check runs in a child
// that has become the unprivileged user "nobody"; otherwise the store is
// made read-only for its owner.
TEST(PosixRegistryTest, AStoreThatMayNotBeWrittenGivesNoKey) {
  RegistryStores stores;
  ASSERT_TRUE(writeValue(RegistryRoot::LocalMachine, kSubkey, "DMark",
                         kRegistryString, "mark"));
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
    Platform& platform = systemPlatform();
    RegistryHandle key = 0;
    bool existing = platform.registryOpenOrCreate(RegistryRoot::LocalMachine,
                                                  kSubkey, &key);
    bool created = platform.registryOpenOrCreate(RegistryRoot::LocalMachine,
                                                 "software\\other", &key);
    bool own =
        platform.registryOpenOrCreate(RegistryRoot::CurrentUser, kSubkey, &key);
    return !existing && !created && own;
  });
  for (const std::string& path : lockedDirectories) chmod(path.c_str(), 0755);
  EXPECT_TRUE(refused);
  // The owner (or root) still reads and writes it.
  EXPECT_EQ(readValue(RegistryRoot::LocalMachine, kSubkey, "DMark").bytes,
            "mark");
}

}  // namespace
}  // namespace ruvoreviv
