// The page requests through the real POSIX platform: the page goes into a
// private directory of the user's, never through a planted link, and its
// address reaches xdg-open (a recorder first on PATH).
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "native/pages/page_test_support.h"
#include "pages/page_requests.h"

namespace ruvoreviv {
namespace {

namespace fs = std::filesystem;

// Runs each request against a directory tree of the test's own, with the environment pointing into
// it. The environment belongs to the whole process, so SetUp saves what it changes and TearDown
// puts it back.
class PosixPageTest : public ::testing::Test {
 public:
  void SetUp() override {
    for (const char* name :
         {"XDG_RUNTIME_DIR", "TMPDIR", "PATH", "XDG_CONFIG_HOME",
          "RUVOREVIV_SYSTEM_CONFIG_DIR"}) {
      const char* value = getenv(name);
      // Only variables that were set are kept; a name missing from the map tells TearDown to unset
      // it.
      if (value != nullptr) saved_[name] = value;
    }
    setenv("XDG_CONFIG_HOME", root.file("config").c_str(), 1);
    setenv("RUVOREVIV_SYSTEM_CONFIG_DIR", root.file("system").c_str(), 1);
    // Makes the temporary directory the default place for the page; a test that wants the runtime
    // directory sets the variable itself.
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", root.file("tmp").c_str(), 1);
    fs::create_directory(root.file("tmp"));

    fs::create_directory(root.file("bin"));
    // Writes one line per argument and appends, so a second launch or an extra argument would show
    // up when a test compares the whole record.
    installOpener("printf '%s\\n' \"$@\" >> '" + root.file("opened") + "'\n");
    // The old PATH stays behind the recorder because some opener scripts run sleep.
    setenv("PATH", (root.file("bin") + ":" + saved_["PATH"]).c_str(), 1);

    fs::create_directory(root.file("lib"));
    writeConfig(root.file("lib/RUvoreViv.ini"), kTestConfig);
  }
  void TearDown() override {
    for (const char* name :
         {"XDG_RUNTIME_DIR", "TMPDIR", "PATH", "XDG_CONFIG_HOME",
          "RUVOREVIV_SYSTEM_CONFIG_DIR"}) {
      auto found = saved_.find(name);
      if (found != saved_.end()) {
        setenv(name, found->second.c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
  }

  // The opener the requests find first on PATH: a shell script of body.
  void installOpener(const std::string& body) {
    std::string opener = root.file("bin/xdg-open");
    writeFile(opener, "#!/bin/sh\n" + body);
    fs::permissions(opener, fs::perms::owner_all);
  }
  void look() { lookRequest(systemPlatform(), root.file("lib").c_str()); }
  std::string opened() { return readFile(root.file("opened")); }
  // Has to match the name the platform builds, which ends in the effective user id.
  std::string privateDirectory() {
    return root.file("tmp") + "/ruvoreviv-" + std::to_string(geteuid());
  }

  TempDirectory root;
  std::map<std::string, std::string> saved_;
};

TEST_F(PosixPageTest, PageInAPrivateDirectoryUnderTheTemporaryDirectory) {
  look();
  struct stat status;
  // lstat reports a link as a link, so a symlink to a directory would fail the check below.
  ASSERT_EQ(0, lstat(privateDirectory().c_str(), &status));
  EXPECT_TRUE(S_ISDIR(status.st_mode));
  EXPECT_EQ(0700u, status.st_mode & 0777);
  std::string page = privateDirectory() + "/kv_vovora.html";
  EXPECT_NE(std::string::npos,
            readFile(page).find("INTERNET-VERBINDUNG HERSTELLEN"));
  EXPECT_EQ("file://" + page + "\n", opened());
}

TEST_F(PosixPageTest, PageInTheRuntimeDirectoryWhenThereIsOne) {
  std::string runtime = root.file("run");
  fs::create_directory(runtime);
  // Needed for the directory to be accepted: the refusal test below shows one with mode 0777
  // turned down.
  fs::permissions(runtime, fs::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  look();
  EXPECT_EQ("file://" + runtime + "/kv_vovora.html\n", opened());
  EXPECT_FALSE(fs::exists(privateDirectory()));
}

TEST_F(PosixPageTest, DirectoriesOthersCouldReachAreRefused) {
  const struct {
    const char* what;
    void (*plant)(PosixPageTest& test);
  } cases[] = {
      {"private directory open to others",
       [](PosixPageTest& test) {
         // Mode 0755: an existing directory that is too open is refused, not tightened and used.
         fs::create_directory(test.privateDirectory());
         fs::permissions(test.privateDirectory(),
                         fs::perms::owner_all | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
       }},
      {"private directory a link to another",
       [](PosixPageTest& test) {
         std::string elsewhere = test.root.file("elsewhere");
         fs::create_directory(elsewhere);
         // The target is private itself, so the link is the only ground for refusal.
         fs::permissions(elsewhere, fs::perms::owner_all);
         fs::create_directory_symlink(elsewhere, test.privateDirectory());
       }},
      {"runtime directory writable by all",
       [](PosixPageTest& test) {
         std::string runtime = test.root.file("run");
         fs::create_directory(runtime);
         fs::permissions(runtime, fs::perms::all);
         setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one fixture, so each starts by clearing what the last one planted. The
    // opener's record is not cleared: a launch in one case also fails those after it.
    fs::remove_all(root.file("tmp"));
    fs::create_directory(root.file("tmp"));
    fs::remove_all(root.file("run"));
    fs::remove_all(root.file("elsewhere"));
    unsetenv("XDG_RUNTIME_DIR");
    c.plant(*this);
    look();
    EXPECT_EQ("", opened());
    for (const char* dir : {"tmp", "run", "elsewhere"}) {
      std::string page = root.file(dir) + "/kv_vovora.html";
      EXPECT_FALSE(fs::exists(page)) << page;
      // For the runtime case this shows that a refused runtime directory does not lead to a
      // fallback in the temporary one.
      EXPECT_FALSE(fs::exists(privateDirectory() + "/kv_vovora.html"));
    }
  }
}

TEST_F(PosixPageTest, PlantedLinkIsNotFollowed) {
  fs::create_directory(privateDirectory());
  // The directory passes the privacy check, which leaves the planted link as the only obstacle.
  fs::permissions(privateDirectory(), fs::perms::owner_all);
  std::string victim = root.file("victim");
  writeFile(victim, "keep me");
  fs::create_symlink(victim, privateDirectory() + "/kv_vovora.html");
  look();
  EXPECT_EQ("keep me", readFile(victim));
  // The link is neither followed nor replaced by a fresh page.
  EXPECT_TRUE(fs::is_symlink(privateDirectory() + "/kv_vovora.html"));
  EXPECT_EQ("", opened());
}

// A launcher that takes a moment before it exits is waited for and reaped
// by the request itself, not left to a later one.
TEST_F(PosixPageTest, RequestReapsALauncherThatExitsAfterAMoment) {
  std::string pidFile = root.file("launcher.pid");
  // exec keeps the shell's process id, so the id written to the file is that of the sleep.
  installOpener("echo $$ > '" + pidFile + "'\nexec sleep 0.3\n");
  look();
  pid_t launched = static_cast<pid_t>(std::stol(readFile(pidFile)));
  // Signal 0 delivers nothing but still succeeds for a zombie, so failure here means the process
  // was reaped, not merely that it exited.
  EXPECT_NE(0, kill(launched, 0)) << "the launcher was not reaped";
}

// True once the process has exited and waits to be reaped (state Z).
bool becomesZombie(pid_t process) {
  // Gives up after about five seconds, 500 tries of 10 ms.
  for (int attempt = 0; attempt < 500; ++attempt) {
    std::string stat = readFile("/proc/" + std::to_string(process) + "/stat");
    // The state follows the command name in parentheses. That name may itself contain a
    // parenthesis, so the last one is sought.
    size_t end = stat.rfind(')');
    if (end != std::string::npos && stat.compare(end, 3, ") Z") == 0) {
      return true;
    }
    usleep(10 * 1000);
  }
  return false;
}

// A launcher that keeps running (one that runs the browser in the
// foreground) does not hold the game: the request returns while it runs,
// and a later request reaps it.
TEST_F(PosixPageTest, RequestDoesNotWaitForABrowserInTheForeground) {
  std::string pidFile = root.file("launcher.pid");
  installOpener("echo $$ > '" + pidFile + "'\nexec sleep 60\n");
  look();
  pid_t running = static_cast<pid_t>(std::stol(readFile(pidFile)));
  EXPECT_EQ(0, kill(running, 0)) << "the launcher should still run";
  kill(running, SIGKILL);
  // SIGKILL takes effect with a delay; without this wait the next request could run before there
  // is anything to reap.
  ASSERT_TRUE(becomesZombie(running));
  // A launcher that exits at once keeps the second request from starting another long sleep.
  installOpener("exit 0\n");
  look();  // reaps the killed launcher
  EXPECT_NE(0, kill(running, 0)) << "the killed launcher was not reaped";
}

}  // namespace
}  // namespace ruvoreviv
