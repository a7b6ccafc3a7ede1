// LoadedLibrary is the real library loaded from a file as a game loads it:
// the DLL through LoadLibrary, the shared object through dlopen, with every
// export bound by name at the load and typed by its declaration in
// ruvoreviv.h, so a test calls them with the calling convention and the
// signature the kit's users see. Unloaded when it goes, unless unloaded
// before; an export is not to be called after the unload.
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

  explicit LoadedLibrary(const std::string& path)
      : handle_(load(path, error_)) {}
  ~LoadedLibrary() { unload(); }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  // True while the library is loaded with every export found.
  bool loaded() const { return handle_ != nullptr && error_.empty(); }
  // Why the load failed or which export is missing, for a test's message.
  const std::string& error() const { return error_; }

  // The address of the symbol called name, or null.
  void* symbol(const char* name) const {
    if (handle_ == nullptr) return nullptr;
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(handle_, name));
#else
    return dlsym(handle_, name);
#endif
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
  static Handle load(const std::string& path, std::string& error) {
#if defined(_WIN32)
    Handle handle = LoadLibraryA(path.c_str());
    if (handle == nullptr) {
      error = "LoadLibrary failed with " + std::to_string(GetLastError());
    }
#else
    Handle handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) error = dlerror();
#endif
    return handle;
  }

  // The export called name, typed as Function; a missing one is noted in
  // error.
  template <typename Function>
  Function bind(const char* name) {
    auto function = reinterpret_cast<Function>(symbol(name));
    if (function == nullptr && handle_ != nullptr) {
      error_ += std::string(error_.empty() ? "" : ", ") + "no export " + name;
    }
    return function;
  }

  // Declared before the exports, which are bound from them.
  std::string error_;
  Handle handle_ = nullptr;

#define RUVOREVIV_BOUND(name) bind<decltype(&name)>(#name)

 public:
  decltype(&KVVOvoraInit) init = RUVOREVIV_BOUND(KVVOvoraInit);
  decltype(&KVVOvoraFInit) finit = RUVOREVIV_BOUND(KVVOvoraFInit);
  decltype(&KVVOvoraVOvoraNumbGet) entriesPerLevel =
      RUVOREVIV_BOUND(KVVOvoraVOvoraNumbGet);
  decltype(&KVVOvoraComplNumbGet) levelCount =
      RUVOREVIV_BOUND(KVVOvoraComplNumbGet);
  decltype(&KVVOvoraValGet) valGet = RUVOREVIV_BOUND(KVVOvoraValGet);
  decltype(&KVVOvoraNameGet) nameGet = RUVOREVIV_BOUND(KVVOvoraNameGet);
  decltype(&KVVOvoraNameSet) nameSet = RUVOREVIV_BOUND(KVVOvoraNameSet);
  decltype(&KVVOvoraLastNameGet) lastNameGet =
      RUVOREVIV_BOUND(KVVOvoraLastNameGet);
  decltype(&KVVOvoraClear) clear = RUVOREVIV_BOUND(KVVOvoraClear);
  decltype(&KVVOvoraGameNew) gameNew = RUVOREVIV_BOUND(KVVOvoraGameNew);
  decltype(&KVVOvoraGameScoreAdd) scoreAdd =
      RUVOREVIV_BOUND(KVVOvoraGameScoreAdd);
  decltype(&KVVOvoraGameScoreGet) scoreGet =
      RUVOREVIV_BOUND(KVVOvoraGameScoreGet);
  decltype(&KVVOvoraGameSave) gameSave = RUVOREVIV_BOUND(KVVOvoraGameSave);
  decltype(&KVVOvoraGameLoad) gameLoad = RUVOREVIV_BOUND(KVVOvoraGameLoad);
  decltype(&KVVOvoraGameEndOk) gameEndOk = RUVOREVIV_BOUND(KVVOvoraGameEndOk);
  decltype(&KVVOvoraLook) look = RUVOREVIV_BOUND(KVVOvoraLook);
  decltype(&KVVOvoraSend) send = RUVOREVIV_BOUND(KVVOvoraSend);
  decltype(&KVVOvoraDataFolderSet) dataFolderSet =
      RUVOREVIV_BOUND(KVVOvoraDataFolderSet);
#if !defined(_WIN32)
  decltype(&KVVOvoraMouseEventAdd) mouseEventAdd =
      RUVOREVIV_BOUND(KVVOvoraMouseEventAdd);
  decltype(&KVVOvoraKeyDownAdd) keyDownAdd =
      RUVOREVIV_BOUND(KVVOvoraKeyDownAdd);
#endif

#undef RUVOREVIV_BOUND
};

}  // namespace ruvoreviv
