// FakePlatform is the shared test double: it forwards to the real platform
// (real files on a real disk) and replaces what a test must control or
// observe: the clock, the time, the user name, the library's file name, the
// temp directory and the cursor; its files are FakeFiles, with their
// countdown fault injector; recorders for error boxes, shell launches and
// input hooks.
//
// Further doubles derive from it and override more calls (an in-memory
// registry, say); its state is protected so that they can reach it.
//
// TempDirectory makes a unique directory on disk and removes it, with its
// contents, when it goes out of scope. ScopedPlatform installs a platform as
// the process-wide one for a scope.
#pragma once

#include <stdint.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "fakes/fake_files.h"
#include "platform/platform.h"
#include "platform/platform_wrapper.h"

namespace ruvoreviv {

class TempDirectory {
 public:
  TempDirectory() {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) base = ".";
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::filesystem::path candidate =
          base / ("ruvoreviv-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate, error)) {
        path_ = candidate;
        break;
      }
    }
  }
  ~TempDirectory() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  // Empty when no directory could be made.
  std::string path() const { return path_.string(); }
  // A name inside the directory, joined with the system's separator.
  std::string file(const std::string& name) const {
    return (path_ / name).string();
  }
  // The names of the directory's entries, sorted.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(path_, error)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
};

// The platform's result of a call as a test failure message prints it.
class FakePlatform : public PlatformWrapper, public FakeFiles {
 public:
  struct ErrorBox {
    std::string title;
    std::string text;
  };
  struct Hook {
    HookHandle handle;
    MouseProcedure mouse;        // null for a keyboard hook
    KeyboardProcedure keyboard;  // null for a mouse hook
    bool removed;
  };

  FakePlatform()
      : PlatformWrapper(&systemPlatform()), FakeFiles(systemFiles()) {}
  virtual ~FakePlatform() = default;

  // --- settings
  void setTickCount(uint32_t now) { tickCount_ = now; }
  // Moves the clock on; it wraps at 32 bits like the real one.
  void advance(uint32_t milliseconds) { tickCount_ += milliseconds; }
  void setSystemTime(const SystemTime& time) { systemTime_ = time; }
  // At most 31 characters reach the caller, as from the real call.
  void setUserName(const std::string& name) { userName_ = name; }
  void failUserName(bool fail = true) { userNameFails_ = fail; }
  // Empty forwards to the real platform.
  void setLibraryFileName(const std::string& name) { libraryFileName_ = name; }
  // Empty forwards; otherwise it should end in the separator.
  void setTempDirectory(const std::string& directory) {
    tempDirectory_ = directory;
  }
  void setCursorPosition(Point point) { cursor_ = point; }
  void failHooks(bool fail = true) { hooksFail_ = fail; }

  // --- recorders
  const std::vector<ErrorBox>& errorBoxes() const { return errorBoxes_; }
  const std::vector<std::string>& shellOpens() const { return shellOpens_; }
  const std::vector<Hook>& hooks() const { return hooks_; }
  // Hooks installed and not yet removed.
  size_t activeHooks() const {
    size_t count = 0;
    for (const Hook& hook : hooks_) count += hook.removed ? 0 : 1;
    return count;
  }
  // Delivers a message to every active hook of that kind.
  void sendMouse(uint32_t message, int32_t x, int32_t y) {
    for (const Hook& hook : std::vector<Hook>(hooks_)) {
      if (!hook.removed && hook.mouse != nullptr) hook.mouse(message, x, y);
    }
  }
  void sendKey(uint32_t virtualKey, uint32_t flags) {
    for (const Hook& hook : std::vector<Hook>(hooks_)) {
      if (!hook.removed && hook.keyboard != nullptr) {
        hook.keyboard(virtualKey, flags);
      }
    }
  }
  void clearRecords() {
    errorBoxes_.clear();
    shellOpens_.clear();
    hooks_.clear();
  }

  // --- Platform
  bool libraryFileName(char* out, uint32_t size) override {
    if (libraryFileName_.empty()) {
      return PlatformWrapper::libraryFileName(out, size);
    }
    return copyOut(libraryFileName_, out, size);
  }
  uint32_t tickCount() override { return tickCount_; }
  SystemTime systemTimeUtc() override { return systemTime_; }
  bool userName(char out[32]) override {
    if (userNameFails_) return false;
    std::string name = userName_.substr(0, 31);
    return copyOut(name, out, 32);
  }
  // The file calls go through the fault injector (fake_files.h).
  Files& files() override { return *this; }
  PlatformResult tempDirectory(char* out, uint32_t size) override {
    if (tempDirectory_.empty()) {
      return PlatformWrapper::tempDirectory(out, size);
    }
    return copyOut(tempDirectory_, out, size)
               ? kSucceeded
               : PlatformResult{false, PlatformCall::TempDirectory,
                                OpenRefusal::None, 0};
  }

  Point cursorPosition() override { return cursor_; }
  HookHandle installMouseHook(MouseProcedure procedure) override {
    return addHook(procedure, nullptr);
  }
  HookHandle installKeyboardHook(KeyboardProcedure procedure) override {
    return addHook(nullptr, procedure);
  }
  void removeHook(HookHandle hook) override {
    for (Hook& entry : hooks_) {
      if (entry.handle == hook) entry.removed = true;
    }
  }
  void showErrorBox(const char* text, const char* title) override {
    errorBoxes_.push_back({title ? title : "", text ? text : ""});
  }
  void shellOpen(const char* address) override {
    shellOpens_.push_back(address ? address : "");
  }

 protected:
  static bool copyOut(const std::string& text, char* out, uint32_t size) {
    if (text.size() >= size) return false;
    text.copy(out, text.size());
    out[text.size()] = '\0';
    return true;
  }

  HookHandle addHook(MouseProcedure mouse, KeyboardProcedure keyboard) {
    if (hooksFail_) return 0;
    HookHandle handle = nextHook_++;
    hooks_.push_back({handle, mouse, keyboard, false});
    return handle;
  }

  uint32_t tickCount_ = 1000;
  SystemTime systemTime_{2024, 3, 2, 12, 14, 30, 15, 250};  // a Tuesday
  std::string userName_ = "Player";
  bool userNameFails_ = false;
  std::string libraryFileName_;
  std::string tempDirectory_;
  Point cursor_{0, 0};
  bool hooksFail_ = false;
  HookHandle nextHook_ = 0x1000;

  std::vector<ErrorBox> errorBoxes_;
  std::vector<std::string> shellOpens_;
  std::vector<Hook> hooks_;
};

// Installs a platform as the process-wide one and puts the previous one back.
class ScopedPlatform {
 public:
  explicit ScopedPlatform(Platform& replacement) : previous_(&platform()) {
    setPlatform(&replacement);
  }
  ~ScopedPlatform() { setPlatform(previous_); }
  ScopedPlatform(const ScopedPlatform&) = delete;
  ScopedPlatform& operator=(const ScopedPlatform&) = delete;

 private:
  Platform* previous_;
};

}  // namespace ruvoreviv
