// The POSIX implementation of Platform, for the Linux build. Each service is
// defined in the file of its name in this directory.
#pragma once

#include "platform/platform.h"

namespace ruvoreviv {

class PosixPlatform final : public Platform {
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
// (failures.cc): records call with errno and returns false, so that a
// failing step can end in `return failed("mapFile");`.
bool failed(PlatformCall call);
// The same with a code in hand: the errno the system gives for a refusal
// the platform makes before asking it.
bool failedWith(PlatformCall call, uint32_t code);

}  // namespace ruvoreviv
