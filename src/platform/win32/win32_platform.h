// The Win32 implementation of Platform: the ANSI Windows API. Each service is
// defined in the file of its name in this directory.
#pragma once

#include "platform/platform.h"

namespace ruvoreviv {

class Win32Platform final : public Platform {
 public:
  bool libraryFileName(char* out, uint32_t size) override;
  char pathSeparator() override;
  uint32_t tickCount() override;
  SystemTime systemTimeUtc() override;
  bool userName(char out[32]) override;
  bool mapFile(const char* path, MapMode mode, MappedRegion* region) override;
  bool unmapFile(MappedRegion* region) override;
  FileHandle createFile(const char* path) override;
  bool writeFile(FileHandle file, const void* bytes, uint32_t count) override;
  FileHandle openTemporaryFile(const char* temporary, const char* target,
                               OpenRefusal* refusal) override;
  FileHandle openForRewrite(const char* path, OpenRefusal* refusal) override;
  bool truncateFile(FileHandle file, uint32_t size) override;
  bool flushFile(FileHandle file) override;
  void closeFile(FileHandle file) override;
  bool replaceFile(const char* source, const char* target) override;
  bool flushFolder(const char* path) override;
  bool removeFile(const char* path) override;
  bool tempDirectory(char* out, uint32_t size) override;
  bool registryOpenOrCreate(RegistryRoot root, const char* subkey,
                            RegistryHandle* key) override;
  RegistryStatus registryQuery(RegistryHandle key, const char* name,
                               uint32_t* type, void* data,
                               uint32_t* size) override;
  bool registrySet(RegistryHandle key, const char* name, uint32_t type,
                   const void* data, uint32_t size) override;
  void registryClose(RegistryHandle key) override;
  void createUuid(uint8_t out[16]) override;
  uint32_t wideToMultiByte(uint32_t codePage, const uint16_t* units,
                           uint32_t count, char* out,
                           uint32_t outSize) override;
  bool loadResource(uint32_t id, ResourceType type,
                    LoadedResource* resource) override;
  void freeResource(LoadedResource* resource) override;
  Point cursorPosition() override;
  HookHandle installMouseHook(MouseProcedure procedure) override;
  HookHandle installKeyboardHook(KeyboardProcedure procedure) override;
  void removeHook(HookHandle hook) override;
  void showErrorBox(const char* text, const char* title) override;
  void shellOpen(const char* address) override;
  PlatformFailure lastFailure() override;
  void recordFailure(PlatformFailure failure) override;
};

// The one conversion of the system's error state into the failure record
// (failures.cc): records call with GetLastError() and returns false, so that
// a failing step can end in `return failed(PlatformCall::MapFile);`. On
// 32-bit x86 both take their arguments in registers: every failure path of
// the DLL calls one of them, and each call is smaller so.
#if defined(__i386__)
#define RUVOREVIV_FAILURE_CALL __attribute__((regparm(2)))
#else
#define RUVOREVIV_FAILURE_CALL
#endif
RUVOREVIV_FAILURE_CALL bool failed(PlatformCall call);
// The same with a code in hand: a status the system returned, or the code
// it gives for a refusal the platform makes before asking it.
RUVOREVIV_FAILURE_CALL bool failedWith(PlatformCall call, uint32_t code);

// The module handle of the library, stored by the load handling.
void setModuleHandle(void* module);
void* moduleHandle();

}  // namespace ruvoreviv
