// Platform is the one interface through which the library reaches the
// operating system: clock, user, files and mappings, paths, registry,
// identifiers, resources, text conversion, input hooks and the user
// interface. The core never includes a system header; each build links one
// implementation (win32/ or posix/), and tests install doubles that derive
// from PlatformWrapper and override only the calls they care about.
//
// Every call is made on the thread of the export that needs it. No call
// throws. Handles are opaque unsigned words; 0 is always "none". A call
// that fails says so in its result, and why in lastFailure().
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "common/point.h"
#include "common/system_time.h"
#include "platform/tick_count.h"

namespace ruvoreviv {

using FileHandle = uintptr_t;
using RegistryHandle = uintptr_t;
using HookHandle = uintptr_t;

// Path buffers everywhere hold 259 characters and the terminator.
constexpr uint32_t kPathSize = 260;

// How a file is mapped; the values form a bit set (1 read, 2 write).
enum class MapMode : uint32_t { Read = 1, ReadWrite = 3 };

// A whole existing file mapped into memory. A failed mapFile may leave some
// of the handles set; unmapFile releases whatever is held.
struct MappedRegion {
  FileHandle file;
  uintptr_t mapping;
  uint8_t* view;
  uint32_t length;
  MapMode mode;
};

// Why a file that is to be written whole could not be opened for it.
enum class OpenRefusal : uint32_t {
  None,
  Busy,           // another process is writing the same file
  ReadOnly,       // this process may not write the target: it stays alone
  FolderRefuses,  // the folder takes no new file
  Failed,         // anything else
};

enum class RegistryRoot : uint32_t { LocalMachine, CurrentUser };

// Registry value types as the system numbers them.
constexpr uint32_t kRegistryString = 1;  // REG_SZ
constexpr uint32_t kRegistryBinary = 3;  // REG_BINARY

enum class RegistryStatus : uint32_t { Ok, MoreData, NotFound, Failed };

// A resource type: a predefined type number (name null) or a named type.
struct ResourceType {
  uint32_t number;
  const char* name;
};
constexpr ResourceType kHtmlResource{23, nullptr};

// A resource of the library's own module, loaded for reading.
struct LoadedResource {
  uintptr_t found;
  uintptr_t module;
  uintptr_t loaded;
  const uint8_t* bytes;
  uint32_t size;
};

// The calls that record why they failed: the file calls and the temporary
// directory.
enum class PlatformCall : uint32_t {
  None,
  MapFile,
  UnmapFile,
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
};

// Why the last of those calls that failed did: which call, and the system's
// error code, GetLastError() on Windows and errno elsewhere. Calls that
// succeed leave it as it was.
struct PlatformFailure {
  PlatformCall call;  // None while no call has failed
  uint32_t code;
};

// Hook procedures the core hands to installHook. They receive the message
// data of each mouse or keyboard message the hooked thread retrieves; the
// platform passes the message on to the next hook itself.
using MouseProcedure = void (*)(uint32_t message, int32_t x, int32_t y);
using KeyboardProcedure = void (*)(uint32_t virtualKey, uint32_t flags);

class Platform {
 public:
  // --- module identity
  // Full file name of the library's own module; false when it does not fit.
  virtual bool libraryFileName(char* out, uint32_t size) = 0;
  // The separator that joins a directory and a name ('\\' on Windows).
  virtual char pathSeparator() = 0;

  // --- clock and user
  // Milliseconds since system start, wrapping at 32 bits.
  virtual uint32_t tickCount() = 0;
  virtual SystemTime systemTimeUtc() = 0;
  // The calling thread's user name into a 32-byte buffer; false on failure.
  virtual bool userName(char out[32]) = 0;

  // --- files
  // Opens and maps a whole existing regular file, never waiting on
  // anything else (a FIFO, a device), which counts as missing. False when
  // it cannot be opened, is empty, or cannot be mapped.
  virtual bool mapFile(const char* path, MapMode mode,
                       MappedRegion* region) = 0;
  // Writes a ReadWrite view back to the file and forces it to the disk,
  // unmaps and closes. Releases everything in any case and leaves the
  // region empty; false when writing back or releasing failed. Harmless on
  // an empty region.
  virtual bool unmapFile(MappedRegion* region) = 0;
  // Creates or empties a file for writing with a sequential-scan hint,
  // letting others read meanwhile (the page file; on POSIX never through a
  // link); 0 on failure.
  virtual FileHandle createFile(const char* path) = 0;

  // A file written whole (the table, a game file) goes through a temporary
  // file beside it:
  //   openTemporaryFile, writeFile, flushFile, replaceFile, flushFolder,
  //   closeFile,
  // and the handle is held from the first call to the last, so that no
  // other writer can touch the temporary file meanwhile. Where the folder
  // refuses the temporary file, the target itself can be rewritten:
  //   openForRewrite, writeFile, truncateFile, flushFile, closeFile.
  //
  // Opens temporary, empty, for writing it and then moving it over target:
  // created without following a link, and held by this process alone until
  // it is closed, so that another process's attempt is refused as Busy; a
  // leftover of a writer that is gone is removed first. It carries the
  // permission bits of an existing target. A target that this process may
  // not write is refused as ReadOnly before anything is touched. 0 with the
  // reason in *refusal on failure.
  virtual FileHandle openTemporaryFile(const char* temporary,
                                       const char* target,
                                       OpenRefusal* refusal) = 0;
  // Opens an existing regular file for writing over it from offset 0,
  // without emptying it, held by this process alone (Busy otherwise); a
  // file this process may not write is refused as ReadOnly.
  virtual FileHandle openForRewrite(const char* path, OpenRefusal* refusal) = 0;
  virtual bool writeFile(FileHandle file, const void* bytes,
                         uint32_t count) = 0;
  // Cuts or extends the file to size bytes.
  virtual bool truncateFile(FileHandle file, uint32_t size) = 0;
  // Forces written data and size to the disk.
  virtual bool flushFile(FileHandle file) = 0;
  virtual void closeFile(FileHandle file) = 0;
  // Moves source over target in one step; false leaves both as they were.
  // The handle of source may still be open.
  virtual bool replaceFile(const char* source, const char* target) = 0;
  // Makes a replace in the folder holding path durable (POSIX: fsync of
  // the folder; Windows: the replace already was).
  virtual bool flushFolder(const char* path) = 0;
  virtual bool removeFile(const char* path) = 0;
  // A private directory for temporary files, ending in the separator.
  virtual bool tempDirectory(char* out, uint32_t size) = 0;

  // --- registry
  // Opens the subkey with read and write access, creating missing keys.
  virtual bool registryOpenOrCreate(RegistryRoot root, const char* subkey,
                                    RegistryHandle* key) = 0;
  // Reads a value's type and size, and with data non-null its bytes.
  // On entry *size is the room at data; on Ok it is the value's size.
  // type may be null. MoreData: data was too small (its content undefined).
  virtual RegistryStatus registryQuery(RegistryHandle key, const char* name,
                                       uint32_t* type, void* data,
                                       uint32_t* size) = 0;
  virtual bool registrySet(RegistryHandle key, const char* name, uint32_t type,
                           const void* data, uint32_t size) = 0;
  virtual void registryClose(RegistryHandle key) = 0;

  // --- identifiers and text
  // 16 bytes that differ between calls and machines.
  virtual void createUuid(uint8_t out[16]) = 0;
  // UTF-16 to 8-bit text in a code page (0: the system's ANSI code page),
  // with the contract of WideCharToMultiByte without flags: out null asks
  // for the size; returns the byte count, 0 on failure.
  virtual uint32_t wideToMultiByte(uint32_t codePage, const uint16_t* units,
                                   uint32_t count, char* out,
                                   uint32_t outSize) = 0;

  // --- resources of the library's own module
  virtual bool loadResource(uint32_t id, ResourceType type,
                            LoadedResource* resource) = 0;
  virtual void freeResource(LoadedResource* resource) = 0;

  // --- input
  virtual Point cursorPosition() = 0;
  // Thread hooks on the calling thread; 0 when installing fails.
  virtual HookHandle installMouseHook(MouseProcedure procedure) = 0;
  virtual HookHandle installKeyboardHook(KeyboardProcedure procedure) = 0;
  virtual void removeHook(HookHandle hook) = 0;

  // --- user interface
  // A modal box with no owner, the error icon and a single OK button.
  virtual void showErrorBox(const char* text, const char* title) = 0;
  // Opens an address with the program associated with it; not checked.
  virtual void shellOpen(const char* address) = 0;

  // --- failures
  // The failure the last failed call recorded; {None, 0} before the first.
  virtual PlatformFailure lastFailure() = 0;
  // Replaces the record: test doubles record the faults they inject, and
  // {None, 0} clears it.
  virtual void recordFailure(PlatformFailure failure) = 0;

 protected:
  ~Platform() = default;
};

// The implementation this build links.
Platform& systemPlatform();

// The platform that setPlatform installed in place of the system's, or
// null. Read only through the accessors below, which are inline because
// the input hooks use them on every message.
extern Platform* platformReplacement;

// The process-wide platform. Only the load handling and the exports reach
// for it; tests replace it with setPlatform.
inline Platform& platform() {
  return platformReplacement != nullptr ? *platformReplacement
                                        : systemPlatform();
}
void setPlatform(Platform* replacement);

// platform().tickCount(), by the shortest way: always inline, for the input
// hooks.
__attribute__((always_inline)) inline uint32_t currentTickCount() {
  return platformReplacement != nullptr ? platformReplacement->tickCount()
                                        : systemTickCount();
}

// currentTickCount() as a function object, for code that reads the clock
// only when it needs the time (the input counting).
struct CurrentTickCount {
  __attribute__((always_inline)) uint32_t operator()() const {
    return currentTickCount();
  }
};

// The call's name in this interface: "replaceFile".
const char* platformCallName(PlatformCall call);

// The system's own words for one of its error codes ("Access is denied."),
// zero-terminated in out; cut to size.
void systemErrorText(uint32_t code, char* out, uint32_t size);

// A failure as people read it, "replaceFile: Access is denied. (5)", or
// "no failure recorded"; zero-terminated in out, cut to size.
void describeFailure(PlatformFailure failure, char* out, uint32_t size);

}  // namespace ruvoreviv
