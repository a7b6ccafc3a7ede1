#include <errno.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>
#include <time.h>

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

// True when the child has exited and is reaped; waits at most about two
// seconds.
bool waitBriefly(pid_t child) {
  timespec pause{0, 50 * 1000 * 1000};
  for (int attempt = 0; attempt < 40; ++attempt) {
    pid_t done = waitpid(child, nullptr, WNOHANG);
    if (done == child || (done < 0 && errno != EINTR)) return true;
    nanosleep(&pause, nullptr);
  }
  return false;
}

}  // namespace

// There is no message box here: the same title and text go to standard
// error, one line.
void PosixPlatform::showErrorBox(const char* text, const char* title) {
  fprintf(stderr, "%s: %s\n", title, text);
}

// xdg-open started directly with an argument vector, never through a shell;
// a missing xdg-open is not noticed. It normally hands the address to the
// running browser and exits at once, but where it runs a browser in the
// foreground it lives as long as that browser: the request then stops
// waiting after a moment, and a later call reaps the launcher.
void PosixPlatform::shellOpen(const char* address) {
  reapPending();
  char program[] = "xdg-open";
  char* arguments[] = {program, const_cast<char*>(address), nullptr};
  pid_t child;
  if (posix_spawnp(&child, program, nullptr, nullptr, arguments, environ) !=
      0) {
    return;
  }
  if (waitBriefly(child)) return;
  for (pid_t& slot : pending) {
    if (slot == 0) {
      slot = child;
      return;
    }
  }
  waitpid(child, nullptr, 0);  // every slot taken: wait as before
}

}  // namespace ruvoreviv
