// FakeHost is the host double: the clock, the time, the user name, the
// library's file name, the temporary folder and the user's data folder are
// the test's to set, the error boxes and the pages sent to the browser are
// recorded instead of shown, and the rest (identifiers, text conversion)
// is the real host's.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/platform.h"

namespace ruvoreviv {

class FakeHost : public Host {
 public:
  struct ErrorBox {
    std::string title;
    std::string text;
  };

  explicit FakeHost(Host& target = *systemPlatform().host) : target_(target) {}
  virtual ~FakeHost() = default;

  void setTickCount(uint32_t now) { tickCount_ = now; }
  // Moves the clock on; it wraps at 32 bits like the real one.
  void advance(uint32_t milliseconds) { tickCount_ += milliseconds; }
  void setSystemTime(const SystemTime& time) { systemTime_ = time; }
  // At most 31 characters reach the caller, as from the real call.
  void setUserName(const std::string& name) { userName_ = name; }
  void failUserName(bool fail = true) { userNameFails_ = fail; }
  // Empty asks the real host.
  void setLibraryFileName(const std::string& name) { libraryFileName_ = name; }
  // Empty asks the real host; otherwise it should end in the separator.
  void setTempDirectory(const std::string& directory) {
    tempDirectory_ = directory;
  }
  // The user's data folder. Empty, as it starts, fails the call, so that
  // no test writes into the real user's folder unless it names one.
  void setUserDataFolder(const std::string& folder) { userDataFolder_ = folder; }

  const std::vector<ErrorBox>& errorBoxes() const { return errorBoxes_; }
  const std::vector<std::string>& browserOpens() const { return browserOpens_; }
  void clearRecords() {
    errorBoxes_.clear();
    browserOpens_.clear();
  }

  PlatformResult libraryFileName(char* out, uint32_t size) override {
    if (libraryFileName_.empty()) return target_.libraryFileName(out, size);
    return copyOut(PlatformCall::LibraryFileName, libraryFileName_, out, size);
  }
  uint32_t tickCount() override { return tickCount_; }
  SystemTime systemTimeUtc() override { return systemTime_; }
  PlatformResult userName(char out[32]) override {
    if (userNameFails_) return callFailed(PlatformCall::UserName, 0);
    return copyOut(PlatformCall::UserName, userName_.substr(0, 31), out, 32);
  }
  PlatformResult createUuid(uint8_t out[16]) override {
    return target_.createUuid(out);
  }
  PlatformResult tempDirectory(char* out, uint32_t size) override {
    if (tempDirectory_.empty()) return target_.tempDirectory(out, size);
    return copyOut(PlatformCall::TempDirectory, tempDirectory_, out, size);
  }
  PlatformResult userDataFolder(char* out, uint32_t size) override {
    if (userDataFolder_.empty()) return callFailed(PlatformCall::UserDataFolder, 0);
    return copyOut(PlatformCall::UserDataFolder, userDataFolder_, out, size);
  }
  void showErrorBox(const char* text, const char* title) override {
    errorBoxes_.push_back({title ? title : "", text ? text : ""});
  }
  PlatformResult openInBrowser(const char* address) override {
    browserOpens_.push_back(address ? address : "");
    return kSucceeded;
  }
  PlatformResult convertConfigText(uint32_t codePage, const uint8_t* text,
                                   uint32_t length, OwnedBytes& out) override {
    return target_.convertConfigText(codePage, text, length, out);
  }

 protected:
  // A text that does not fit fails as call, with no code.
  static PlatformResult copyOut(PlatformCall call, const std::string& text,
                                char* out, uint32_t size) {
    if (text.size() >= size) return callFailed(call, 0);
    text.copy(out, text.size());
    out[text.size()] = '\0';
    return kSucceeded;
  }

  Host& target_;
  uint32_t tickCount_ = 1000;
  SystemTime systemTime_{2024, 3, 2, 12, 14, 30, 15, 250};  // a Tuesday
  std::string userName_ = "Player";
  bool userNameFails_ = false;
  std::string libraryFileName_;
  std::string tempDirectory_;
  std::string userDataFolder_;
  std::vector<ErrorBox> errorBoxes_;
  std::vector<std::string> browserOpens_;
};

}  // namespace ruvoreviv
