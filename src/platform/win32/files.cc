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

bool isReadOnly(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

FileHandle refused(OpenRefusal* refusal, OpenRefusal why, PlatformCall call,
                   DWORD code) {
  *refusal = why;
  failedWith(call, code);
  return 0;
}

}  // namespace

bool Win32Platform::mapFile(const char* path, MapMode mode,
                            MappedRegion* region) {
  unmapFile(region);
  region->mode = mode;
  bool writable = mode == MapMode::ReadWrite;
  // A writer holds the file it has just moved into place until it closes
  // it, a moment later; a reader waits for that moment, for up to about a
  // second.
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 20; ++attempt) {
    file = CreateFileA(path,
                       writable ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_FLAG_RANDOM_ACCESS, nullptr);
    if (file != INVALID_HANDLE_VALUE ||
        GetLastError() != ERROR_SHARING_VIOLATION) {
      break;
    }
    Sleep(attempt < 5 ? 1 : 50);
  }
  region->file = fileOf(file);
  if (region->file == 0) return failed(PlatformCall::MapFile);
  region->length = GetFileSize(file, nullptr);
  HANDLE mapping = CreateFileMappingA(
      file, nullptr, writable ? PAGE_READWRITE : PAGE_READONLY, 0, 0, nullptr);
  if (mapping == nullptr) return failed(PlatformCall::MapFile);
  region->mapping = reinterpret_cast<uintptr_t>(mapping);
  void* view = MapViewOfFile(
      mapping, writable ? FILE_MAP_ALL_ACCESS : FILE_MAP_READ, 0, 0, 0);
  if (view == nullptr) return failed(PlatformCall::MapFile);
  region->view = static_cast<uint8_t*>(view);
  return true;
}

bool Win32Platform::unmapFile(MappedRegion* region) {
  bool writable = region->mode == MapMode::ReadWrite;
  bool released = true;
  if (region->view != nullptr) {
    if (!FlushViewOfFile(region->view, 0)) {
      released = failed(PlatformCall::UnmapFile);
    }
    if (!UnmapViewOfFile(region->view)) {
      released = failed(PlatformCall::UnmapFile);
    }
  }
  if (region->mapping != 0 &&
      !CloseHandle(reinterpret_cast<HANDLE>(region->mapping))) {
    released = failed(PlatformCall::UnmapFile);
  }
  if (region->file != 0) {
    if (writable && !FlushFileBuffers(handleOf(region->file))) {
      released = failed(PlatformCall::UnmapFile);
    }
    if (!CloseHandle(handleOf(region->file))) {
      released = failed(PlatformCall::UnmapFile);
    }
  }
  *region = MappedRegion{};
  return released;
}

FileHandle Win32Platform::createFile(const char* path) {
  // Windows refuses to replace a read-only file; a process that could write
  // it all the same (wine run by root) is held to that too.
  if (isReadOnly(path)) {
    failedWith(PlatformCall::CreateFile, ERROR_ACCESS_DENIED);
    return 0;
  }
  FileHandle file = fileOf(
      CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (file == 0) failed(PlatformCall::CreateFile);
  return file;
}

bool Win32Platform::writeFile(FileHandle file, const void* bytes,
                              uint32_t count) {
  DWORD written = 0;
  if (!WriteFile(handleOf(file), bytes, count, &written, nullptr)) {
    return failed(PlatformCall::WriteFile);
  }
  // A synchronous write to a disk file stops short only when the disk is.
  return written == count ||
         failedWith(PlatformCall::WriteFile, ERROR_DISK_FULL);
}

// One handle from creation to replace: it admits readers and the move of
// the file by name, but no other writer, so a second process saving the
// same file is refused (sharing violation) until this one has closed it.
FileHandle Win32Platform::openTemporaryFile(const char* temporary,
                                            const char* target,
                                            OpenRefusal* refusal) {
  constexpr PlatformCall kCall = PlatformCall::OpenTemporaryFile;
  *refusal = OpenRefusal::None;
  // Windows refuses to replace a read-only file; a process that could all
  // the same (wine run by root) is held to that too.
  if (isReadOnly(target)) {
    return refused(refusal, OpenRefusal::ReadOnly, kCall, ERROR_ACCESS_DENIED);
  }
  HANDLE file =
      CreateFileA(temporary, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                  nullptr, CREATE_ALWAYS,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file != INVALID_HANDLE_VALUE) return fileOf(file);
  DWORD error = GetLastError();
  OpenRefusal why = error == ERROR_SHARING_VIOLATION ? OpenRefusal::Busy
                    : error == ERROR_ACCESS_DENIED ? OpenRefusal::FolderRefuses
                                                   : OpenRefusal::Failed;
  return refused(refusal, why, kCall, error);
}

FileHandle Win32Platform::openForRewrite(const char* path,
                                         OpenRefusal* refusal) {
  constexpr PlatformCall kCall = PlatformCall::OpenForRewrite;
  *refusal = OpenRefusal::None;
  if (isReadOnly(path)) {
    return refused(refusal, OpenRefusal::ReadOnly, kCall, ERROR_ACCESS_DENIED);
  }
  HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) return fileOf(file);
  DWORD error = GetLastError();
  OpenRefusal why = error == ERROR_SHARING_VIOLATION ? OpenRefusal::Busy
                    : error == ERROR_ACCESS_DENIED   ? OpenRefusal::ReadOnly
                                                     : OpenRefusal::Failed;
  return refused(refusal, why, kCall, error);
}

bool Win32Platform::truncateFile(FileHandle file, uint32_t size) {
  return (SetFilePointer(handleOf(file), static_cast<LONG>(size), nullptr,
                         FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
          SetEndOfFile(handleOf(file))) ||
         failed(PlatformCall::TruncateFile);
}

bool Win32Platform::flushFile(FileHandle file) {
  return FlushFileBuffers(handleOf(file)) != 0 ||
         failed(PlatformCall::FlushFile);
}

void Win32Platform::closeFile(FileHandle file) {
  if (file != 0) CloseHandle(handleOf(file));
}

// A reader or a virus scanner holding the target makes the move fail for a
// moment; it is tried again for about a second before giving up. A
// read-only target never comes this far: openTemporaryFile refuses it.
bool Win32Platform::replaceFile(const char* source, const char* target) {
  DWORD error = 0;
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (MoveFileExA(source, target,
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    error = GetLastError();
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) {
      break;
    }
    Sleep(50);
  }
  return failedWith(PlatformCall::ReplaceFile, error);
}

// MOVEFILE_WRITE_THROUGH has made the replace durable already.
bool Win32Platform::flushFolder(const char*) { return true; }

bool Win32Platform::removeFile(const char* path) {
  return DeleteFileA(path) != 0 || failed(PlatformCall::RemoveFile);
}

bool Win32Platform::tempDirectory(char* out, uint32_t size) {
  DWORD length = GetTempPathA(size, out);
  if (length == 0) return failed(PlatformCall::TempDirectory);
  return length < size ||
         failedWith(PlatformCall::TempDirectory, ERROR_BUFFER_OVERFLOW);
}

}  // namespace ruvoreviv
