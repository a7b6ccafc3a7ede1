// PlatformResult is what every platform call that can fail gives back, and
// what the library's own operations built on them pass on: success, or the
// call that failed with the system's code, or a refusal of the library's
// own, told apart from memory that ran out. It carries no path: the DLL
// never shows a failure, and the one program that does (the tool) knows
// which file it asked about and names it in describeFailure.
#pragma once

#include <stdint.h>

namespace ruvoreviv {

// The platform's calls that can fail, as a failure names them.
enum class PlatformCall : uint8_t {
  None,
  OpenForReading,
  ReadFile,
  CreateFile,
  OpenTemporaryFile,
  OpenForRewrite,
  WriteFile,
  TruncateFile,
  FlushFile,
  ReplaceFile,
  FlushFolder,
  RemoveFile,
  TempDirectory,
  ReadValue,
  WriteValue,
  LibraryFileName,
  UserName,
  CreateUuid,
  OpenInBrowser,
  ConvertConfigText,
  FindTemplate,
  WatchInput,
  UserDataFolder,
  CreateFolder,
};

// Why a file that is to be written could not be opened for it.
enum class OpenRefusal : uint8_t {
  None,
  Busy,           // another process is writing the same file
  ReadOnly,       // this process may not write the target: it stays alone
  FolderRefuses,  // the folder takes no new file
  Failed,         // anything else
};

enum class FailureKind : uint8_t {
  None,         // success
  Call,         // a platform call failed: call and code say which and why
  Refused,      // the library's own checks refused (a path that does not
                // fit, a file that fails its checksum)
  OutOfMemory,  // the library could not have the memory it needed
};

// The system's code is GetLastError() on Windows, errno elsewhere; the
// refusal is set only for an open for writing.
struct [[nodiscard]] PlatformResult {
  bool ok;
  FailureKind kind;
  PlatformCall call;
  OpenRefusal refusal;
  uint32_t code;

  explicit operator bool() const { return ok; }
};
// Small enough to come back in registers on both Windows ABIs and on
// x86-64 System V: the DLL's size depends on it.
static_assert(sizeof(PlatformResult) == 8, "a result is eight bytes");

constexpr PlatformResult kSucceeded{true, FailureKind::None, PlatformCall::None,
                                    OpenRefusal::None, 0};
constexpr PlatformResult kRefused{false, FailureKind::Refused,
                                  PlatformCall::None, OpenRefusal::None, 0};
constexpr PlatformResult kOutOfMemory{false, FailureKind::OutOfMemory,
                                      PlatformCall::None, OpenRefusal::None, 0};

// A failure of call with the system's code and, for an open, the refusal.
constexpr PlatformResult callFailed(PlatformCall call, uint32_t code,
                                    OpenRefusal refusal = OpenRefusal::None) {
  return PlatformResult{false, FailureKind::Call, call, refusal, code};
}

// The call's name in the platform's interfaces: "replaceFile".
const char* platformCallName(PlatformCall call);

// The system's own words for one of its error codes ("Access is denied."),
// zero-terminated in out; cut to size.
void systemErrorText(uint32_t code, char* out, uint32_t size);

// A result as people read it, about the file at path (null: about no
// file): "RUvoreViv.sav: replaceFile: Access is denied. (5)",
// "RUvoreViv.sav: refused by the library's checks", "out of memory",
// "succeeded"; zero-terminated in out, cut to size.
void describeFailure(const char* path, PlatformResult result, char* out,
                     uint32_t size);

}  // namespace ruvoreviv
