// FakeFiles is the file double: it forwards every call to other Files (the
// real ones, on a real disk, by default) and puts a countdown fault
// injector in front of each call that can fail, which counts the calls by
// their PlatformCall and can make the folder refuse new files.
#pragma once

#include <stdint.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/files.h"

namespace ruvoreviv {

enum class FaultMode { Once, FromThenOn };

// A result as a test failure message prints it.
inline std::string failureText(PlatformResult result) {
  char text[320];
  describeFailure(nullptr, result, text, sizeof text);
  return text;
}

class FakeFiles;
// The last failure the double saw, as a test failure message prints it.
inline std::string failureText(const FakeFiles& files);

// Names the call in test failure messages.
inline void PrintTo(PlatformCall call, std::ostream* out) {
  *out << platformCallName(call);
}

class FakeFiles : public Files {
 public:
  // What the system says when it refuses access, the default fault code.
#if defined(_WIN32)
  static constexpr uint32_t kAccessDenied = 5;  // ERROR_ACCESS_DENIED
#else
  static constexpr uint32_t kAccessDenied = 13;  // EACCES
#endif

  explicit FakeFiles(Files& target = systemFiles()) : target_(target) {}
  virtual ~FakeFiles() = default;

  // The n-th counted call from now (1 is the next one) fails, and with
  // FromThenOn every one after it too. n = 0 disarms. closeFile releases
  // what is held and never fails, so it is not counted.
  void failFileCall(uint32_t n, FaultMode mode = FaultMode::Once) {
    faultCountdown_ = n;
    faultMode_ = mode;
    faultActive_ = false;
    faultsInjected_ = 0;
  }
  void disarmFaults() { failFileCall(0); }
  // The system error code an injected fault gives back.
  void setFaultCode(uint32_t code) { faultCode_ = code; }
  // How many calls failed by injection since the fault was armed.
  uint32_t faultsInjected() const { return faultsInjected_; }
  // Every counted call since the last reset, in order.
  const std::vector<PlatformCall>& fileCalls() const { return fileCalls_; }
  uint32_t fileCallCount() const {
    return static_cast<uint32_t>(fileCalls_.size());
  }
  void resetFileCalls() { fileCalls_.clear(); }
  // openTemporaryFile answers as in a folder that takes no new file.
  void refuseNewFiles(bool refuse = true) { newFilesRefused_ = refuse; }

  PlatformResult openForReading(const char* path, FileHandle* file,
                                uint64_t* size) override {
    *file = 0;
    if (injected(PlatformCall::OpenForReading, OpenRefusal::None)) return last_;
    return seen(target_.openForReading(path, file, size));
  }
  PlatformResult readFile(FileHandle file, uint64_t offset, void* out,
                          uint32_t count) override {
    if (injected(PlatformCall::ReadFile, OpenRefusal::None)) return last_;
    return seen(target_.readFile(file, offset, out, count));
  }
  PlatformResult createFile(const char* path, FileHandle* file) override {
    *file = 0;
    if (injected(PlatformCall::CreateFile, OpenRefusal::None)) return last_;
    return seen(target_.createFile(path, file));
  }
  PlatformResult openTemporaryFile(const char* temporary, const char* target,
                                   FileHandle* file) override {
    *file = 0;
    if (injected(PlatformCall::OpenTemporaryFile, OpenRefusal::Failed)) {
      return last_;
    }
    if (newFilesRefused_) {
      return seen(callFailed(PlatformCall::OpenTemporaryFile, kAccessDenied,
                             OpenRefusal::FolderRefuses));
    }
    return seen(target_.openTemporaryFile(temporary, target, file));
  }
  PlatformResult openForRewrite(const char* path, FileHandle* file) override {
    *file = 0;
    if (injected(PlatformCall::OpenForRewrite, OpenRefusal::Failed))
      return last_;
    return seen(target_.openForRewrite(path, file));
  }
  PlatformResult writeFile(FileHandle file, const void* bytes,
                           uint32_t count) override {
    if (injected(PlatformCall::WriteFile, OpenRefusal::None)) return last_;
    return seen(target_.writeFile(file, bytes, count));
  }
  PlatformResult truncateFile(FileHandle file, uint32_t size) override {
    if (injected(PlatformCall::TruncateFile, OpenRefusal::None)) return last_;
    return seen(target_.truncateFile(file, size));
  }
  PlatformResult flushFile(FileHandle file) override {
    if (injected(PlatformCall::FlushFile, OpenRefusal::None)) return last_;
    return seen(target_.flushFile(file));
  }
  void closeFile(FileHandle file) override { target_.closeFile(file); }
  PlatformResult replaceFile(const char* source, const char* target) override {
    if (injected(PlatformCall::ReplaceFile, OpenRefusal::None)) return last_;
    return seen(target_.replaceFile(source, target));
  }
  PlatformResult flushFolder(const char* path) override {
    if (injected(PlatformCall::FlushFolder, OpenRefusal::None)) return last_;
    return seen(target_.flushFolder(path));
  }
  PlatformResult removeFile(const char* path) override {
    if (injected(PlatformCall::RemoveFile, OpenRefusal::None)) return last_;
    return seen(target_.removeFile(path));
  }
  PlatformResult createFolder(const char* path) override {
    if (injected(PlatformCall::CreateFolder, OpenRefusal::None)) return last_;
    return seen(target_.createFolder(path));
  }

  // The last failure these calls gave back, injected or the system's, for
  // a test's failure message; kSucceeded before the first.
  PlatformResult lastFailure() const { return last_; }

 protected:
  PlatformResult seen(PlatformResult result) {
    if (!result.ok) last_ = result;
    return result;
  }

  // Counts a call and says whether it is to fail; the failure it gives
  // back is kept in last_.
  bool injected(PlatformCall call, OpenRefusal refusal) {
    fileCalls_.push_back(call);
    if (!faultActive_) {
      if (faultCountdown_ == 0 || --faultCountdown_ > 0) return false;
      faultActive_ = faultMode_ == FaultMode::FromThenOn;
    }
    ++faultsInjected_;
    last_ = callFailed(call, faultCode_, refusal);
    return true;
  }

  Files& target_;
  PlatformResult last_ = kSucceeded;
  bool newFilesRefused_ = false;
  uint32_t faultCountdown_ = 0;
  FaultMode faultMode_ = FaultMode::Once;
  bool faultActive_ = false;
  uint32_t faultsInjected_ = 0;
  uint32_t faultCode_ = kAccessDenied;
  std::vector<PlatformCall> fileCalls_;
};

inline std::string failureText(const FakeFiles& files) {
  return failureText(files.lastFailure());
}

}  // namespace ruvoreviv
