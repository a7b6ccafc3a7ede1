// PlatformWrapper forwards every call to another Platform, so that a test
// double overrides only the calls it cares about.
#pragma once

#include "platform/platform.h"

namespace ruvoreviv {

// Every override hands its arguments to target_ and returns the answer unchanged, so the wrapper
// adds no state beyond that one pointer. A double derives from it and replaces single methods; the
// rest still reach the target. Calls the target makes on itself do not come back through the
// double's overrides.
class PlatformWrapper : public Platform {
 public:
  // The target is borrowed, not owned: it must outlive the wrapper, and it must not be null, since
  // every forwarded call dereferences it unchecked.
  explicit PlatformWrapper(Platform* target) : target_(target) {}
  Platform* target() const { return target_; }

  bool libraryFileName(char* out, uint32_t size) override {
    return target_->libraryFileName(out, size);
  }
  char pathSeparator() override { return target_->pathSeparator(); }
  uint32_t tickCount() override { return target_->tickCount(); }
  SystemTime systemTimeUtc() override { return target_->systemTimeUtc(); }
  bool userName(char out[32]) override { return target_->userName(out); }
  // Hands out the target's own object, so file operations made through it bypass the wrapper; a
  // double that fakes files has to override this method.
  Files& files() override { return target_->files(); }
  PlatformResult tempDirectory(char* out, uint32_t size) override {
    return target_->tempDirectory(out, size);
  }
  // The key comes from the target and goes back to it in the query, set and close calls. A double
  // that invents its own keys must override those too.
  bool registryOpenOrCreate(RegistryRoot root, const char* subkey,
                            RegistryHandle* key) override {
    return target_->registryOpenOrCreate(root, subkey, key);
  }
  RegistryStatus registryQuery(RegistryHandle key, const char* name,
                               uint32_t* type, void* data,
                               uint32_t* size) override {
    return target_->registryQuery(key, name, type, data, size);
  }
  bool registrySet(RegistryHandle key, const char* name, uint32_t type,
                   const void* data, uint32_t size) override {
    return target_->registrySet(key, name, type, data, size);
  }
  void registryClose(RegistryHandle key) override {
    target_->registryClose(key);
  }
  void createUuid(uint8_t out[16]) override { target_->createUuid(out); }
  uint32_t wideToMultiByte(uint32_t codePage, const uint16_t* units,
                           uint32_t count, char* out,
                           uint32_t outSize) override {
    return target_->wideToMultiByte(codePage, units, count, out, outSize);
  }
  bool loadResource(uint32_t id, ResourceType type,
                    LoadedResource* resource) override {
    return target_->loadResource(id, type, resource);
  }
  void freeResource(LoadedResource* resource) override {
    target_->freeResource(resource);
  }
  Point cursorPosition() override { return target_->cursorPosition(); }
  // The procedure goes to the target as it is, so the wrapper does not see the events delivered to
  // it.
  HookHandle installMouseHook(MouseProcedure procedure) override {
    return target_->installMouseHook(procedure);
  }
  HookHandle installKeyboardHook(KeyboardProcedure procedure) override {
    return target_->installKeyboardHook(procedure);
  }
  void removeHook(HookHandle hook) override { target_->removeHook(hook); }
  void showErrorBox(const char* text, const char* title) override {
    target_->showErrorBox(text, title);
  }
  void shellOpen(const char* address) override { target_->shellOpen(address); }

 protected:
  // Protected and not virtual: a double is destroyed as its own type, never through a
  // PlatformWrapper pointer.
  ~PlatformWrapper() = default;

 private:
  Platform* target_;
};

}  // namespace ruvoreviv
