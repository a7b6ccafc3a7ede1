// Helpers for tests that run RUvoreViv.dll under wine: where the test
// program and the DLL built beside it are, fresh directories that go away
// with the test, and a copy of the library in a chosen directory (loaded
// with support/loaded_library.h).
#pragma once

#include <windows.h>

#include <string>

namespace wine_test {

constexpr const char* kLibraryName = "RUvoreViv.dll";

// The directory of the running test program, without a trailing backslash.
inline std::string programDirectory() {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string text(path, length);
  return text.substr(0, text.find_last_of("\\/"));
}

// The DLL that the build copied beside the test program.
inline std::string builtLibrary() {
  return programDirectory() + "\\" + kLibraryName;
}

// Removes a directory and everything in it.
inline void removeTree(const std::string& directory) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((directory + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      std::string path = directory + "\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        removeTree(path);
      } else {
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(directory.c_str());
}

// A new, empty directory under the temporary directory, removed with its
// contents at the end of the scope.
class ScratchDirectory {
 public:
  explicit ScratchDirectory(const std::string& tag = "test") {
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    for (unsigned attempt = 0; attempt < 1000 && path_.empty(); ++attempt) {
      std::string candidate = std::string(base) + "ruvoreviv-" + tag + "-" +
                              std::to_string(GetCurrentProcessId()) + "-" +
                              std::to_string(GetTickCount() + attempt);
      if (CreateDirectoryA(candidate.c_str(), nullptr)) path_ = candidate;
    }
  }
  ~ScratchDirectory() {
    if (!path_.empty()) removeTree(path_);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  // Empty when no directory could be made.
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const {
    return path_ + "\\" + name;
  }
  bool contains(const std::string& name) const {
    return GetFileAttributesA(file(name).c_str()) != INVALID_FILE_ATTRIBUTES;
  }

 private:
  std::string path_;
};

// Copies the built DLL into directory; the copy's full path, or empty.
inline std::string copyLibraryInto(const std::string& directory) {
  std::string target = directory + "\\" + kLibraryName;
  if (!CopyFileA(builtLibrary().c_str(), target.c_str(), FALSE)) return "";
  return target;
}

}  // namespace wine_test
