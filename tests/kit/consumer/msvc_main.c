/* The consumer for the MSVC ABI, built without the MSVC runtime: clang for
 * the *-pc-windows-msvc target, lld-link, RUvoreViv.lib and a kernel32.lib
 * of the three functions below. Prints "ok" or the failed check. */
#include "session.h"

#define WINAPI __stdcall
typedef void* HANDLE;
__declspec(dllimport) void WINAPI ExitProcess(unsigned int code);
__declspec(dllimport) HANDLE WINAPI GetStdHandle(unsigned long which);
__declspec(dllimport) int WINAPI
    WriteFile(HANDLE file, const void* bytes, unsigned long count,
              unsigned long* written, void* overlapped);

static void say(const char* text) {
  unsigned long length = 0, written;
  while (text[length] != '\0') ++length;
  WriteFile(GetStdHandle((unsigned long)-11), text, length, &written, NULL);
}

void mainCRTStartup(void);

void mainCRTStartup(void) {
  const char* failed = kit_session_check();
  if (failed != NULL) {
    say("failed: ");
    say(failed);
    say("\n");
    ExitProcess(1);
  }
  say("ok\n");
  ExitProcess(0);
}
