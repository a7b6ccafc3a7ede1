// Platform is the one interface through which the library reaches the
// operating system: clock, user, its files (platform/files.h), paths,
// registry, identifiers, resources, text conversion, input hooks and the
// user interface. The core never includes a system header; each build links
// one implementation (win32/ or posix/), and tests install doubles that
// derive from PlatformWrapper and override only the calls they care about.
//
// Every call is made on the thread of the export that needs it. No call
// throws. Handles are opaque unsigned words; 0 is always "none".
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "common/point.h"
#include "common/system_time.h"
#include "platform/files.h"
#include "platform/tick_count.h"

namespace ruvoreviv {

using RegistryHandle = uintptr_t;
using HookHandle = uintptr_t;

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
  virtual Files& files() = 0;
  // A private directory for temporary files, ending in the separator.
  virtual PlatformResult tempDirectory(char* out, uint32_t size) = 0;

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

}  // namespace ruvoreviv
