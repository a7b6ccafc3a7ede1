// FakePlatform is the shared bundle of test doubles: FakeFiles (real files
// on a real disk, with a countdown fault injector), FakeHost (the clock,
// the user, recorded error boxes and browser launches) and FakeInput
// (recorded hooks that a test feeds), with the system's values and
// templates. A test that fakes one of those puts its own double in the
// bundle's place; one that fakes more of a service derives from its fake.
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
#include "fakes/fake_host.h"
#include "fakes/fake_input.h"
#include "platform/platform.h"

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

// The usual bundle of doubles, itself a Platform: fake files, host and
// input, with the system's values and templates unless a test puts its own
// in their place (values, templates).
class FakePlatform : public FakeFiles,
                     public FakeHost,
                     public FakeInput,
                     public Platform {
 public:
  FakePlatform()
      : Platform{static_cast<FakeFiles*>(this), systemPlatform().values,
                 systemPlatform().templates, static_cast<FakeInput*>(this),
                 static_cast<FakeHost*>(this)} {}
  void clearRecords() {
    FakeHost::clearRecords();
    clearHooks();
  }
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
