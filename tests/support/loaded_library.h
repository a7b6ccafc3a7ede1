// LoadedLibrary is the real library loaded from a file as a game loads it:
// the DLL through LoadLibrary, the shared object through dlopen. Its exports
// are bound by name with RUVOREVIV_EXPORT, typed by their declarations in
// ruvoreviv.h, so a test calls them with the calling convention and the
// signature the kit's users see. Unloaded when it goes, unless unloaded
// before.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <string>

#include "ruvoreviv.h"

namespace ruvoreviv {

class LoadedLibrary {
 public:
#if defined(_WIN32)
  using Handle = HMODULE;
#else
  using Handle = void*;
#endif

  explicit LoadedLibrary(const std::string& path) {
#if defined(_WIN32)
    handle_ = LoadLibraryA(path.c_str());
    if (handle_ == nullptr) {
      error_ = "LoadLibrary failed with " + std::to_string(GetLastError());
    }
#else
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) error_ = dlerror();
#endif
  }
  ~LoadedLibrary() { unload(); }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  bool loaded() const { return handle_ != nullptr; }
  // Why the load failed, for a test's message.
  const std::string& error() const { return error_; }
  Handle handle() const { return handle_; }

  // The address of the symbol called name, or null.
  void* symbol(const char* name) const {
    if (handle_ == nullptr) return nullptr;
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(handle_, name));
#else
    return dlsym(handle_, name);
#endif
  }
  template <typename Function>
  Function bind(const char* name) const {
    return reinterpret_cast<Function>(symbol(name));
  }

  // Unloads the library now; true when the system did. Bound exports are
  // not to be called after it.
  bool unload() {
    if (handle_ == nullptr) return false;
#if defined(_WIN32)
    bool unloaded = FreeLibrary(handle_) != 0;
#else
    bool unloaded = dlclose(handle_) == 0;
#endif
    handle_ = nullptr;
    return unloaded;
  }

 private:
  Handle handle_ = nullptr;
  std::string error_;
};

}  // namespace ruvoreviv

// The export called name of a LoadedLibrary, typed as ruvoreviv.h declares
// it; null when the library does not export it.
#define RUVOREVIV_EXPORT(library, name) ((library).bind<decltype(&name)>(#name))
