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

// What a killed writer left at the temporary name, or what stands there,
// refuses CREATE_ALWAYS with ERROR_ACCESS_DENIED just as a folder that
// takes no new file does: a read-only, hidden or system leftover, a file
// still being deleted, a folder. Only when nothing is there does the folder
// itself refuse. Otherwise the leftover's attributes are cleared, an empty
// folder is removed, and a file being deleted is waited for; what stays
// fails as itself, never as a refusing folder.
//
// 0 when the name may be tried again at once, else the reason it stays
// blocked; folderRefuses is set when nothing is at the name.
DWORD clearTemporary(const char* temporary, bool* folderRefuses) {
  *folderRefuses = false;
  DWORD attributes = GetFileAttributesA(temporary);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    *folderRefuses =
        error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    return error;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return RemoveDirectoryA(temporary) ? 0 : GetLastError();
  }
  constexpr DWORD kInTheWay =
      FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  if ((attributes & kInTheWay) != 0) {
    return SetFileAttributesA(temporary, FILE_ATTRIBUTE_NORMAL)
               ? 0
               : GetLastError();
  }
  return ERROR_ACCESS_DENIED;
}

// The target's attributes and access list, given to the file that is to
// replace it, so that the move keeps what the target carried (hidden, an
// access list opened up to the players). ReplaceFile would do the same but
// needs the replacement closed, and that would let another writer empty it
// before the move. Best effort: the file's content does not depend on it.
void carryOverAttributes(const char* target, const char* temporary) {
  constexpr DWORD kCarried = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                             FILE_ATTRIBUTE_ARCHIVE |
                             FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  DWORD attributes = GetFileAttributesA(target);
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if ((attributes & kCarried) != 0) {
    SetFileAttributesA(temporary, attributes & kCarried);
  }
  DWORD needed = 0;
  GetFileSecurityA(target, DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
  if (needed == 0) return;
  void* descriptor = HeapAlloc(GetProcessHeap(), 0, needed);
  if (descriptor == nullptr) return;
  if (GetFileSecurityA(target, DACL_SECURITY_INFORMATION, descriptor, needed,
                       &needed)) {
    SetFileSecurityA(temporary, DACL_SECURITY_INFORMATION, descriptor);
  }
  HeapFree(GetProcessHeap(), 0, descriptor);
}

}  // namespace

// A writer holds the file it has just moved into place until it closes it,
// a moment later; a reader waits for that moment, for up to about a second.
// A link (a reparse point, opened as itself) and anything but a disk file
// (a device, a pipe) are refused as a name that cannot be resolved.
PlatformResult SystemFiles::openForReading(const char* path, FileHandle* file,
                                           uint64_t* size) {
  constexpr PlatformCall kCall = PlatformCall::OpenForReading;
  *file = 0;
  *size = 0;
  HANDLE handle = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 20; ++attempt) {
    handle = CreateFileA(
        path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
        FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle != INVALID_HANDLE_VALUE ||
        GetLastError() != ERROR_SHARING_VIOLATION) {
      break;
    }
    Sleep(attempt < 5 ? 1 : 50);
  }
  if (handle == INVALID_HANDLE_VALUE) return failedWithLastError(kCall);
  BY_HANDLE_FILE_INFORMATION information;
  PlatformResult result = kSucceeded;
  if (GetFileType(handle) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(handle, &information) ||
      (information.dwFileAttributes &
       (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    result = callFailed(kCall, ERROR_CANT_RESOLVE_FILENAME);
    CloseHandle(handle);
    return result;
  }
  *file = fileOf(handle);
  *size = static_cast<uint64_t>(information.nFileSizeHigh) << 32 |
          information.nFileSizeLow;
  return result;
}

PlatformResult SystemFiles::readFile(FileHandle file, uint64_t offset,
                                     void* out, uint32_t count) {
  char* next = static_cast<char*>(out);
  while (count > 0) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (!ReadFile(handleOf(file), next, count, &got, &at)) {
      return failedWithLastError(PlatformCall::ReadFile);
    }
    // The file ends before the bytes asked for: it shrank.
    if (got == 0) return callFailed(PlatformCall::ReadFile, ERROR_HANDLE_EOF);
    next += got;
    offset += got;
    count -= got;
  }
  return kSucceeded;
}

PlatformResult SystemFiles::createFile(const char* path, FileHandle* file) {
  *file = 0;
  // Windows refuses to replace a read-only file; a process that could write
  // it all the same (wine run by root) is held to that too.
  if (isReadOnly(path)) {
    return callFailed(PlatformCall::CreateFile, ERROR_ACCESS_DENIED);
  }
  *file = fileOf(
      CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  return *file != 0 ? kSucceeded
                    : failedWithLastError(PlatformCall::CreateFile);
}

PlatformResult SystemFiles::writeFile(FileHandle file, const void* bytes,
                                      uint32_t count) {
  DWORD written = 0;
  if (!WriteFile(handleOf(file), bytes, count, &written, nullptr)) {
    return failedWithLastError(PlatformCall::WriteFile);
  }
  // A synchronous write to a disk file stops short only when the disk is.
  return written == count
             ? kSucceeded
             : callFailed(PlatformCall::WriteFile, ERROR_DISK_FULL);
}

// One handle from creation to replace: it admits readers and the move of
// the file by name, but no other writer, so a second process saving the
// same file is refused (sharing violation) until this one has closed it.
PlatformResult SystemFiles::openTemporaryFile(const char* temporary,
                                              const char* target,
                                              FileHandle* file) {
  constexpr PlatformCall kCall = PlatformCall::OpenTemporaryFile;
  *file = 0;
  // Windows refuses to replace a read-only file; a process that could all
  // the same (wine run by root) is held to that too.
  if (isReadOnly(target)) {
    return callFailed(kCall, ERROR_ACCESS_DENIED, OpenRefusal::ReadOnly);
  }
  DWORD error = 0;
  // A file being deleted goes once its last handle closes: waited for up
  // to about a second, like a reader in the way of a replace.
  for (int attempt = 0; attempt < 20; ++attempt) {
    HANDLE handle =
        CreateFileA(temporary, GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      carryOverAttributes(target, temporary);
      *file = fileOf(handle);
      return kSucceeded;
    }
    error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION) {
      return callFailed(kCall, error, OpenRefusal::Busy);
    }
    if (error != ERROR_ACCESS_DENIED) break;
    bool folderRefuses = false;
    DWORD blocked = clearTemporary(temporary, &folderRefuses);
    if (folderRefuses) {
      return callFailed(kCall, error, OpenRefusal::FolderRefuses);
    }
    if (blocked != 0 && blocked != ERROR_ACCESS_DENIED) {
      error = blocked;
      break;
    }
    if (blocked != 0) Sleep(attempt < 5 ? 1 : 50);
  }
  return callFailed(kCall, error, OpenRefusal::Failed);
}

// Opened as itself (a link as the link, refused below) and refused when it
// has other names, which would change with it.
PlatformResult SystemFiles::openForRewrite(const char* path, FileHandle* file) {
  constexpr PlatformCall kCall = PlatformCall::OpenForRewrite;
  *file = 0;
  if (isReadOnly(path)) {
    return callFailed(kCall, ERROR_ACCESS_DENIED, OpenRefusal::ReadOnly);
  }
  HANDLE handle = CreateFileA(
      path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    OpenRefusal why = error == ERROR_SHARING_VIOLATION ? OpenRefusal::Busy
                      : error == ERROR_ACCESS_DENIED   ? OpenRefusal::ReadOnly
                                                       : OpenRefusal::Failed;
    return callFailed(kCall, error, why);
  }
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileType(handle) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(handle, &information) ||
      (information.dwFileAttributes &
       (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0 ||
      information.nNumberOfLinks > 1) {
    CloseHandle(handle);
    return callFailed(kCall, ERROR_TOO_MANY_LINKS, OpenRefusal::Failed);
  }
  *file = fileOf(handle);
  return kSucceeded;
}

PlatformResult SystemFiles::truncateFile(FileHandle file, uint32_t size) {
  return SetFilePointer(handleOf(file), static_cast<LONG>(size), nullptr,
                        FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
                 SetEndOfFile(handleOf(file))
             ? kSucceeded
             : failedWithLastError(PlatformCall::TruncateFile);
}

PlatformResult SystemFiles::flushFile(FileHandle file) {
  return FlushFileBuffers(handleOf(file))
             ? kSucceeded
             : failedWithLastError(PlatformCall::FlushFile);
}

void SystemFiles::closeFile(FileHandle file) {
  if (file != 0) CloseHandle(handleOf(file));
}

// A reader or a virus scanner holding the target makes the move fail for a
// moment; it is tried again for about a second before giving up. A
// read-only target never comes this far: openTemporaryFile refuses it.
PlatformResult SystemFiles::replaceFile(const char* source,
                                        const char* target) {
  DWORD error = 0;
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (MoveFileExA(source, target,
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return kSucceeded;
    }
    error = GetLastError();
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) {
      break;
    }
    Sleep(50);
  }
  return callFailed(PlatformCall::ReplaceFile, error);
}

// MOVEFILE_WRITE_THROUGH has made the replace durable already.
PlatformResult SystemFiles::flushFolder(const char*) { return kSucceeded; }

PlatformResult SystemFiles::removeFile(const char* path) {
  return DeleteFileA(path) ? kSucceeded
                           : failedWithLastError(PlatformCall::RemoveFile);
}

PlatformResult SystemFiles::createFolder(const char* path) {
  constexpr PlatformCall kCall = PlatformCall::CreateFolder;
  if (CreateDirectoryA(path, nullptr)) return kSucceeded;
  DWORD error = GetLastError();
  if (error != ERROR_ALREADY_EXISTS) return callFailed(kCall, error);
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES &&
                 (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
             ? kSucceeded
             : callFailed(kCall, ERROR_ALREADY_EXISTS);
}

}  // namespace ruvoreviv
