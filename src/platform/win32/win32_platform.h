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
  Files& files() override;
  PlatformResult tempDirectory(char* out, uint32_t size) override;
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
};

// A failure of call with the system's code and, for an open, the refusal.
inline PlatformResult failure(PlatformCall call, uint32_t code,
                              OpenRefusal refusal = OpenRefusal::None) {
  return PlatformResult{false, call, refusal, code};
}
// The one conversion of the system's error state into a result: call
// failed with what GetLastError() gives. Out of line: every failure path of
// the DLL calls it, and each call is smaller so.
PlatformResult failedWithLastError(PlatformCall call);

// The module handle of the library, stored by the load handling.
void setModuleHandle(void* module);
void* moduleHandle();

}  // namespace ruvoreviv
