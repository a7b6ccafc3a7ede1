// Helpers of the tests that run the real library on a real disk: the
// saved files checked byte by byte with a checker of their own (not the
// library's reader, which is not what these tests are about), a copy of
// libruvoreviv.so in a directory of the test's choosing, and save_worker
// processes whose report lines are collected.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "support/saved_file_checks.h"

namespace ruvoreviv {

// A regular file's bytes; empty for anything else (a FIFO is not waited
// on).
inline std::string fileContents(const std::string& path) {
  std::string bytes;
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return bytes;
  struct stat status;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    char chunk[65536];
    ssize_t count;
    while ((count = read(fd, chunk, sizeof chunk)) > 0) {
      bytes.append(chunk, static_cast<size_t>(count));
    }
  }
  close(fd);
  return bytes;
}

inline void putContents(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A copy of the built library in directory, where it keeps its files.
inline std::string installLibrary(const std::string& directory) {
  std::string copy = directory + "/libruvoreviv.so";
  std::filesystem::copy_file(RUVOREVIV_SHARED_OBJECT, copy);
  return copy;
}

// One save_worker process and the lines it has written so far.
struct Worker {
  pid_t pid = -1;
  int output = -1;
  std::string pending;
  std::vector<std::string> lines;
  int status = 0;
  // Where another user runs its copy of save_worker; removed with the
  // worker.
  std::string copyFolder;

  Worker() = default;
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  ~Worker() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (output >= 0) close(output);
    std::error_code ignored;
    if (!copyFolder.empty()) std::filesystem::remove_all(copyFolder, ignored);
  }

  // The program to start: the build's own, or for another user a copy in a
  // folder of root's that the user can enter, since the build tree may lie
  // where only root can reach (a clone in a home folder of mode 0700).
  // Empty when the copy cannot be made.
  std::string program(const struct passwd* user) {
    if (user == nullptr) return RUVOREVIV_SAVE_WORKER;
    std::error_code error;
    std::string folder =
        (std::filesystem::temp_directory_path(error) / "save_worker-XXXXXX")
            .string();
    if (error || mkdtemp(folder.data()) == nullptr) return "";
    copyFolder = folder;
    std::string copy = folder + "/save_worker";
    if (chmod(folder.c_str(), 0755) != 0 ||
        !std::filesystem::copy_file(RUVOREVIV_SAVE_WORKER, copy, error) ||
        chmod(copy.c_str(), 0755) != 0) {
      return "";
    }
    return copy;
  }

  // Starts save_worker with the arguments; with a user, as that user (the
  // test runs as root), and with a directory, there.
  bool start(const std::vector<std::string>& arguments,
             const struct passwd* user = nullptr,
             const std::string& directory = "") {
    std::string path = program(user);
    if (path.empty()) return false;
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
    std::vector<std::string> all{path};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid = fork();
    if (pid == 0) {
      // Only async-signal-safe calls between fork and exec.
      if (dup2(pipeEnds[1], STDOUT_FILENO) < 0) _exit(126);
      if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
      if (user != nullptr &&
          (setgroups(0, nullptr) != 0 || setgid(user->pw_gid) != 0 ||
           setuid(user->pw_uid) != 0)) {
        _exit(126);
      }
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(pipeEnds[1]);
    output = pipeEnds[0];
    return pid > 0;
  }

  // Reads what is there; with wait, until the line "ready" or the end.
  void collect(bool untilReady = false) {
    fcntl(output, F_SETFL, untilReady ? 0 : O_NONBLOCK);
    char chunk[4096];
    for (;;) {
      ssize_t count = read(output, chunk, sizeof chunk);
      if (count <= 0) return;
      pending.append(chunk, static_cast<size_t>(count));
      size_t end;
      bool sawReady = false;
      while ((end = pending.find('\n')) != std::string::npos) {
        lines.push_back(pending.substr(0, end));
        sawReady = sawReady || lines.back() == "ready";
        pending.erase(0, end + 1);
      }
      if (untilReady && sawReady) return;
    }
  }

  // Waits for the end (after a kill, if asked) and reads the rest.
  void finish(bool killFirst = false) {
    if (pid > 0) {
      if (killFirst) kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      pid = -1;
    }
    collect();
  }

  // Waits at most the given time for the end, reading all the while;
  // false when the process had to be killed.
  bool finishWithin(std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (running()) {
      collect();
      if (std::chrono::steady_clock::now() > deadline) {
        finish(true);
        return false;
      }
      usleep(2000);
    }
    finish();
    return true;
  }

  bool running() {
    if (pid <= 0) return false;
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) pid = -1;
    return pid > 0;
  }

  bool exitedCleanly() const {
    return pid <= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
};

}  // namespace ruvoreviv
