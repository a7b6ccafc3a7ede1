// PlatformWrapper forwards every call to another Platform, so that a test
// double overrides only the calls it cares about.
#pragma once

#include "platform/platform.h"

namespace ruvoreviv {

class PlatformWrapper : public Platform {
 public:
  explicit PlatformWrapper(Platform* target) : target_(target) {}
  Platform* target() const { return target_; }

  bool libraryFileName(char* out, uint32_t size) override {
    return target_->libraryFileName(out, size);
  }
  char pathSeparator() override { return target_->pathSeparator(); }
  uint32_t tickCount() override { return target_->tickCount(); }
  SystemTime systemTimeUtc() override { return target_->systemTimeUtc(); }
  bool userName(char out[32]) override { return target_->userName(out); }
  bool mapFile(const char* path, MapMode mode, MappedRegion* region) override {
    return target_->mapFile(path, mode, region);
  }
  bool unmapFile(MappedRegion* region) override {
    return target_->unmapFile(region);
  }
  FileHandle createFile(const char* path) override {
    return target_->createFile(path);
  }
  bool writeFile(FileHandle file, const void* bytes, uint32_t count) override {
    return target_->writeFile(file, bytes, count);
  }
  FileHandle openTemporaryFile(const char* temporary, const char* target,
                               OpenRefusal* refusal) override {
    return target_->openTemporaryFile(temporary, target, refusal);
  }
  FileHandle openForRewrite(const char* path, OpenRefusal* refusal) override {
    return target_->openForRewrite(path, refusal);
  }
  bool truncateFile(FileHandle file, uint32_t size) override {
    return target_->truncateFile(file, size);
  }
  bool flushFile(FileHandle file) override { return target_->flushFile(file); }
  void closeFile(FileHandle file) override { target_->closeFile(file); }
  bool replaceFile(const char* source, const char* target) override {
    return target_->replaceFile(source, target);
  }
  bool flushFolder(const char* path) override {
    return target_->flushFolder(path);
  }
  bool removeFile(const char* path) override {
    return target_->removeFile(path);
  }
  bool tempDirectory(char* out, uint32_t size) override {
    return target_->tempDirectory(out, size);
  }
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
  PlatformFailure lastFailure() override { return target_->lastFailure(); }
  void recordFailure(PlatformFailure failure) override {
    target_->recordFailure(failure);
  }

 protected:
  ~PlatformWrapper() = default;

 private:
  Platform* target_;
};

}  // namespace ruvoreviv
