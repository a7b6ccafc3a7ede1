#include <errno.h>
#include <poll.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/posix/posix_platform.h"

extern char** environ;

namespace ruvoreviv {
namespace {

// Launchers still running when their request returned, reaped later.
constexpr int kPendingSlots = 8;
pid_t pending[kPendingSlots];

void reapPending() {
  for (pid_t& child : pending) {
    if (child != 0 && waitpid(child, nullptr, WNOHANG) != 0) child = 0;
  }
}

// The longest a request waits for its launcher.
constexpr int64_t kLauncherWaitMs = 2000;

int64_t monotonicMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// A descriptor that becomes readable when the child exits, or -1 where the
// kernel offers none.
int openProcessDescriptor(pid_t child) {
#ifdef SYS_pidfd_open
  return static_cast<int>(syscall(SYS_pidfd_open, child, 0));
#else
  (void)child;
  return -1;
#endif
}

// Until the child exits or the time is up: on its process descriptor, or
// without one in naps that start short and grow.
void waitForExit(int process, int64_t leftMs, int64_t* napMs) {
  if (process >= 0) {
    // Readable once the child has exited; an interruption just rechecks.
    pollfd exited{process, POLLIN, 0};
    poll(&exited, 1, static_cast<int>(leftMs));
    return;
  }
  int64_t nap = *napMs < leftMs ? *napMs : leftMs;
  timespec pause{static_cast<time_t>(nap / 1000),
                 static_cast<long>(nap % 1000) * 1000 * 1000};
  nanosleep(&pause, nullptr);
  *napMs = *napMs * 2 < 50 ? *napMs * 2 : 50;
}

// True when the child has exited and is reaped, as soon as it has; waits at
// most kLauncherWaitMs.
bool waitBriefly(pid_t child) {
  const int64_t deadline = monotonicMs() + kLauncherWaitMs;
  int process = openProcessDescriptor(child);
  int64_t napMs = 1;
  bool reaped = false;
  for (;;) {
    pid_t done = waitpid(child, nullptr, WNOHANG);
    if (done == child || (done < 0 && errno != EINTR)) {
      reaped = true;
      break;
    }
    int64_t leftMs = deadline - monotonicMs();
    if (leftMs <= 0) break;
    waitForExit(process, leftMs, &napMs);
  }
  if (process >= 0) close(process);
  return reaped;
}

}  // namespace

// There is no message box here: the same title and text go to standard
// error, one line.
void SystemHost::showErrorBox(const char* text, const char* title) {
  fprintf(stderr, "%s: %s\n", title, text);
}

// xdg-open started directly with an argument vector, never through a shell;
// one that cannot be started fails. It normally hands the address to the
// running browser and exits at once, but where it runs a browser in the
// foreground it lives as long as that browser: the request then stops
// waiting after a moment, and a later call reaps the launcher.
PlatformResult SystemHost::openInBrowser(const char* address) {
  reapPending();
  char program[] = "xdg-open";
  char* arguments[] = {program, const_cast<char*>(address), nullptr};
  pid_t child;
  int error =
      posix_spawnp(&child, program, nullptr, nullptr, arguments, environ);
  if (error != 0) {
    return callFailed(PlatformCall::OpenInBrowser,
                      static_cast<uint32_t>(error));
  }
  if (waitBriefly(child)) return kSucceeded;
  for (pid_t& slot : pending) {
    if (slot == 0) {
      slot = child;
      return kSucceeded;
    }
  }
  // Every slot is taken: this launcher is waited for to its end.
  waitpid(child, nullptr, 0);
  return kSucceeded;
}

}  // namespace ruvoreviv
