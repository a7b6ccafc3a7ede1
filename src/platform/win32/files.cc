#include <windows.h>

#include "platform/win32/win32_platform.h"

namespace ruvoreviv {
namespace {

HANDLE handleOf(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

// INVALID_HANDLE_VALUE becomes 0, the interface's "none".
FileHandle fileOf(HANDLE handle) {
  return handle == INVALID_HANDLE_VALUE ? 0
                                        : reinterpret_cast<FileHandle>(handle);
}

}  // namespace

bool Win32Platform::mapFile(const char* path, MapMode mode,
                            MappedRegion* region) {
  unmapFile(region);
  region->mode = mode;
  bool writable = mode == MapMode::ReadWrite;
  HANDLE file = CreateFileA(
      path, writable ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
      FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_RANDOM_ACCESS,
      nullptr);
  region->file = fileOf(file);
  if (region->file == 0) return false;
  region->length = GetFileSize(file, nullptr);
  HANDLE mapping = CreateFileMappingA(
      file, nullptr, writable ? PAGE_READWRITE : PAGE_READONLY, 0, 0, nullptr);
  if (mapping == nullptr) return false;
  region->mapping = reinterpret_cast<uintptr_t>(mapping);
  void* view = MapViewOfFile(mapping, writable ? FILE_MAP_ALL_ACCESS
                                               : FILE_MAP_READ,
                             0, 0, 0);
  if (view == nullptr) return false;
  region->view = static_cast<uint8_t*>(view);
  return true;
}

void Win32Platform::unmapFile(MappedRegion* region) {
  bool writable = region->mode == MapMode::ReadWrite;
  if (region->view != nullptr) {
    FlushViewOfFile(region->view, 0);
    UnmapViewOfFile(region->view);
  }
  if (region->mapping != 0) {
    CloseHandle(reinterpret_cast<HANDLE>(region->mapping));
  }
  if (region->file != 0) {
    if (writable) FlushFileBuffers(handleOf(region->file));
    CloseHandle(handleOf(region->file));
  }
  *region = MappedRegion{};
}

FileHandle Win32Platform::createFile(const char* path, CreateMode mode) {
  // Windows refuses to replace a read-only file; a process that could write
  // it all the same (wine run by root) is held to that too.
  DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return 0;
  }
  DWORD hint = mode == CreateMode::PageFile ? FILE_FLAG_SEQUENTIAL_SCAN
                                            : FILE_FLAG_RANDOM_ACCESS;
  return fileOf(CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL | hint,
                            nullptr));
}

bool Win32Platform::writeFile(FileHandle file, const void* bytes,
                              uint32_t count) {
  DWORD written = 0;
  return WriteFile(handleOf(file), bytes, count, &written, nullptr) &&
         written == count;
}

bool Win32Platform::seekFile(FileHandle file, uint32_t offset) {
  return SetFilePointer(handleOf(file), static_cast<LONG>(offset), nullptr,
                        FILE_BEGIN) != INVALID_SET_FILE_POINTER;
}

uint32_t Win32Platform::filePosition(FileHandle file) {
  return SetFilePointer(handleOf(file), 0, nullptr, FILE_CURRENT);
}

bool Win32Platform::flushFile(FileHandle file) {
  return FlushFileBuffers(handleOf(file)) != 0;
}

void Win32Platform::closeFile(FileHandle file) {
  if (file != 0) CloseHandle(handleOf(file));
}

// A reader or a virus scanner holding the target makes the move fail for a
// moment; it is tried again for about a second before giving up. A
// read-only target is refused at once, as creating it anew would be: it
// stays read-only however long one waits, and a process that could replace
// it all the same (wine run by root) is held to that too.
bool Win32Platform::replaceFile(const char* source, const char* target) {
  DWORD attributes = GetFileAttributesA(target);
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return false;
  }
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (MoveFileExA(source, target,
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    DWORD error = GetLastError();
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) {
      return false;
    }
    Sleep(50);
  }
  return false;
}

bool Win32Platform::removeFile(const char* path) {
  return DeleteFileA(path) != 0;
}

bool Win32Platform::tempDirectory(char* out, uint32_t size) {
  DWORD length = GetTempPathA(size, out);
  return length > 0 && length < size;
}

}  // namespace ruvoreviv
