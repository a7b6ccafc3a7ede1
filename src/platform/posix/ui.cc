#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>

#include "platform/posix/posix_platform.h"

extern char** environ;

namespace ruvoreviv {

// There is no message box here: the same title and text go to standard
// error, one line.
void PosixPlatform::showErrorBox(const char* text, const char* title) {
  fprintf(stderr, "%s: %s\n", title, text);
}

// xdg-open started directly with an argument vector, never through a shell,
// and reaped; a missing xdg-open is not noticed.
void PosixPlatform::shellOpen(const char* address) {
  char program[] = "xdg-open";
  char* arguments[] = {program, const_cast<char*>(address), nullptr};
  pid_t child;
  if (posix_spawnp(&child, program, nullptr, nullptr, arguments, environ) ==
      0) {
    int status;
    waitpid(child, &status, 0);
  }
}

}  // namespace ruvoreviv
