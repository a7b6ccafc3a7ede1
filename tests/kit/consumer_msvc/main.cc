// The entry point of the MSVC-ABI consumer, without the MSVC runtime:
// runs the kit session and prints "ok" or the failed check.
#include "session.h"

extern "C" {
#define WINAPI __stdcall
typedef void* HANDLE;
__declspec(dllimport) void WINAPI ExitProcess(unsigned int code);
__declspec(dllimport) HANDLE WINAPI GetStdHandle(unsigned long which);
__declspec(dllimport) int WINAPI
    WriteFile(HANDLE file, const void* bytes, unsigned long count,
              unsigned long* written, void* overlapped);
void mainCRTStartup();
}

namespace {

void say(const char* text) {
  unsigned long length = 0, written;
  while (text[length] != '\0') ++length;
  WriteFile(GetStdHandle(static_cast<unsigned long>(-11)), text, length,
            &written, nullptr);
}

}  // namespace

void mainCRTStartup() {
  const char* failed = kit_session_check();
  if (failed != nullptr) {
    say("failed: ");
    say(failed);
    say("\n");
    ExitProcess(1);
  }
  say("ok\n");
  ExitProcess(0);
}
