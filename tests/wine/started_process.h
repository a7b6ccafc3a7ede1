// Starting a helper program from a test under wine. Wine reports a new
// process that ended before it had finished starting up, without an exit
// code of its own, as ERROR_INTERNAL_ERROR; on a loaded machine that now
// and then happens to a start that succeeds when made again. Such a start
// is made again a few times, each failure printed with its code; any other
// error fails at once.
#pragma once

#include <stdio.h>
#include <windows.h>

#include <string>

namespace wine_test {

// CreateProcessA with these arguments, no creation flags and default
// security; false, after printing why, when the program did not start.
inline bool startProcess(const char* name, const char* application,
                         const std::string& commandLine, BOOL inheritHandles,
                         const char* directory, STARTUPINFOA& startup,
                         PROCESS_INFORMATION& process) {
  constexpr int kAttempts = 5;
  for (int attempt = 1;; ++attempt) {
    std::string writable = commandLine;  // CreateProcessA may write into it
    if (CreateProcessA(application, &writable[0], nullptr, nullptr,
                       inheritHandles, 0, nullptr, directory, &startup,
                       &process)) {
      return true;
    }
    DWORD error = GetLastError();
    fprintf(stderr, "cannot start %s: error %lu (attempt %d of %d)\n", name,
            error, attempt, kAttempts);
    if (error != ERROR_INTERNAL_ERROR || attempt == kAttempts) return false;
    Sleep(100 * attempt);
  }
}

}  // namespace wine_test
