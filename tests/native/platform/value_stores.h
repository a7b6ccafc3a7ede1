// Points the POSIX value store's two folders at fresh directories for the life
// of a test, and puts the environment back afterwards.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

#include "fakes/fake_platform.h"

namespace ruvoreviv {

class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = getenv(name)) previous_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (previous_) {
      setenv(name_, previous_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

struct ValueStores {
  TempDirectory user;
  TempDirectory system;
  ScopedVariable userVariable{"XDG_CONFIG_HOME", user.path()};
  ScopedVariable systemVariable{"RUVOREVIV_SYSTEM_CONFIG_DIR", system.path()};
};

}  // namespace ruvoreviv
