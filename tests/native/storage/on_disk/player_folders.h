// The player's side of the tests that run the real library as another
// user: the user nobody, a game folder with the library in it, and
// save_worker runs to their end.
#pragma once

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "fakes/fake_platform.h"
#include "on_disk_support.h"
#include "storage/data_folders.h"
#include "support/save_rounds.h"

namespace ruvoreviv {

inline const struct passwd* nobody() { return getpwnam("nobody"); }

inline mode_t modeOf(const std::string& path) {
  struct stat status {};
  lstat(path.c_str(), &status);
  return status.st_mode & 07777;
}

inline uid_t ownerOf(const std::string& path) {
  struct stat status {};
  lstat(path.c_str(), &status);
  return status.st_uid;
}

// The worker on a small 10 x 3 table: these tests look at refusals.
inline std::vector<std::string> saves(const std::string& library, unsigned writer,
                               unsigned long first, unsigned long count,
                               const char* player = "p") {
  return saveWorkerArguments(library, writer, first, count, player, 10, 3);
}

// Runs save_worker to its end (at most 20 s) and returns its lines.
inline std::vector<std::string> run(const std::vector<std::string>& arguments,
                             const struct passwd* user = nullptr,
                             const std::string& directory = "") {
  Worker worker;
  if (!worker.start(arguments, user, directory)) return {"cannot start"};
  if (!worker.finishWithin(std::chrono::seconds(20))) worker.lines.push_back("blocked");
  if (!worker.exitedCleanly()) {
    worker.lines.push_back("status " + std::to_string(worker.status));
  }
  return worker.lines;
}

using Lines = std::vector<std::string>;

// A folder of its own in the test directory, with the library in it, and
// a data home of its own (XDG_DATA_HOME from now on, writable by any user
// as a shared temporary folder is), where the library's per-user folder
// for it lies: never the real user's.
struct GameFolder {
  GameFolder(const TempDirectory& base, const std::string& name = "game")
      : path(base.file(name)), dataHome(base.file(name + "-data-home")) {
    std::filesystem::create_directories(path);
    chmod(path.c_str(), 0755);
    library = installLibrary(path);
    std::filesystem::create_directories(dataHome);
    chmod(dataHome.c_str(), 01777);
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
  }
  // Where the library saves what its folder refuses.
  std::string userFolder() const {
    char folder[kPathSize];
    return perUserFolder(folder, sizeof folder, dataHome.c_str(), path.c_str())
               ? folder
               : "";
  }
  std::string userFile(const std::string& name) const {
    return userFolder() + "/" + name;
  }
  std::string file(const std::string& name) const { return path + "/" + name; }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string path;
  std::string dataHome;
  std::string library;
};

}  // namespace ruvoreviv
