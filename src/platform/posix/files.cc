#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/text_field.h"
#include "platform/posix/file_status.h"
#include "platform/posix/posix_platform.h"

namespace ruvoreviv {
namespace {

// Handles are descriptors plus one, so that 0 means none.
int descriptor(FileHandle file) { return static_cast<int>(file) - 1; }
FileHandle handleOf(int fd) { return static_cast<FileHandle>(fd + 1); }

// The folder that holds path: what comes before its last '/', "/" for a
// file in the root, "." for a bare name.
bool folderOf(const char* path, char* folder, uint32_t size) {
  if (!copyText(folder, size, path)) return false;
  char* slash = strrchr(folder, '/');
  if (slash == nullptr) {
    strcpy(folder, ".");
  } else if (slash == folder) {
    slash[1] = '\0';
  } else {
    *slash = '\0';
  }
  return true;
}

// Whether this process may write the existing file that status describes.
// A file without any write bit is read-only to root as well, as Windows
// holds every process to the read-only attribute.
bool mayWrite(const char* path, const struct stat& status) {
  if ((status.st_mode & 0222) == 0) return false;
  uid_t user = geteuid();
  if (user == 0) return true;
  if (status.st_uid == user) return (status.st_mode & 0200) != 0;
  return faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0;
}

// Frees the temporary name from what a writer that is gone left there, or
// what was planted there: a link is removed as it stands, an empty folder
// too; anything else only under its lock, after the name is seen to still
// be it, so that a live writer's temporary file is never taken from it.
// 0 when the name is free; EBUSY when a live writer holds it; otherwise
// why what is there cannot be removed (a folder with something in it, an
// entry this process may not remove).
int clearTemporary(const char* path) {
  struct stat entry;
  if (linkStatus(path, &entry) != 0) return errno == ENOENT ? 0 : errno;
  if (S_ISLNK(entry.st_mode)) {
    return unlink(path) == 0 || errno == ENOENT ? 0 : errno;
  }
  if (S_ISDIR(entry.st_mode)) {
    return rmdir(path) == 0 || errno == ENOENT ? 0 : errno;
  }
  int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? 0 : errno;
  int error = EBUSY;
  struct stat held, named;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0 && openFileStatus(fd, &held) == 0) {
    if (linkStatus(path, &named) != 0 || named.st_dev != held.st_dev ||
        named.st_ino != held.st_ino || unlink(path) == 0 || errno == ENOENT) {
      error = 0;
    } else {
      error = errno;
    }
  }
  close(fd);
  return error;
}

// The owner and group of the file replaced, or at least its group (a
// player's group keeps its access only with its group); where neither may
// be given, the file stays this process's, as a new one would be.
bool giveOwnership(int fd, const struct stat& existing) {
  return fchown(fd, existing.st_uid, existing.st_gid) == 0 ||
         fchown(fd, static_cast<uid_t>(-1), existing.st_gid) == 0;
}

}  // namespace

// Opened without following a link (O_NOFOLLOW: a link at the name fails as
// ELOOP) and without waiting (a FIFO would wait for a writer); anything but
// a regular file is refused as reading a directory is.
PlatformResult SystemFiles::openForReading(const char* path, FileHandle* file,
                                           uint64_t* size) {
  constexpr PlatformCall kCall = PlatformCall::OpenForReading;
  *file = 0;
  *size = 0;
  int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return failedWithErrno(kCall);
  struct stat status;
  PlatformResult opened = openFileStatus(fd, &status) != 0
                              ? failedWithErrno(kCall)
                          : S_ISREG(status.st_mode) ? kSucceeded
                                                    : callFailed(kCall, ENODEV);
  if (!opened.ok) {
    close(fd);
    return opened;
  }
  *file = handleOf(fd);
  *size = static_cast<uint64_t>(status.st_size);
  return kSucceeded;
}

PlatformResult SystemFiles::readFile(FileHandle file, uint64_t offset,
                                     void* out, uint32_t count) {
  char* next = static_cast<char*>(out);
  while (count > 0) {
    ssize_t got =
        pread(descriptor(file), next, count, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return failedWithErrno(PlatformCall::ReadFile);
    // The file ends before the bytes asked for: it shrank.
    if (got == 0) return callFailed(PlatformCall::ReadFile, ENODATA);
    next += got;
    offset += static_cast<uint64_t>(got);
    count -= static_cast<uint32_t>(got);
  }
  return kSucceeded;
}

PlatformResult SystemFiles::createFile(const char* path, FileHandle* file) {
  *file = 0;
  int fd =
      open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return failedWithErrno(PlatformCall::CreateFile);
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  *file = handleOf(fd);
  return kSucceeded;
}

PlatformResult SystemFiles::writeFile(FileHandle file, const void* bytes,
                                      uint32_t count) {
  const char* next = static_cast<const char*>(bytes);
  while (count > 0) {
    ssize_t written = write(descriptor(file), next, count);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return failedWithErrno(PlatformCall::WriteFile);
    if (written == 0) return callFailed(PlatformCall::WriteFile, ENOSPC);
    next += written;
    count -= static_cast<uint32_t>(written);
  }
  return kSucceeded;
}

// The lock on the temporary file stands in for the share mode of Windows:
// another writer of the same file is refused while this one holds it, and
// a writer that dies releases it with its descriptors. The name is created
// anew (O_EXCL) and never through a link; a leftover is removed under its
// lock. After the lock is taken, the file must still have its name: a
// writer that found it in the moment between its creation and its lock may
// have taken it for a leftover and removed it.
PlatformResult SystemFiles::openTemporaryFile(const char* temporary,
                                              const char* target,
                                              FileHandle* file) {
  constexpr PlatformCall kCall = PlatformCall::OpenTemporaryFile;
  *file = 0;
  struct stat existing;
  bool replacing =
      fileStatus(target, &existing) == 0 && S_ISREG(existing.st_mode);
  if (replacing && !mayWrite(target, existing)) {
    return callFailed(kCall, EACCES, OpenRefusal::ReadOnly);
  }
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Private until it carries the target's bits; a new file gets what the
    // process's umask gives.
    int fd =
        open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
             replacing ? 0600 : 0666);
    if (fd < 0) {
      int error = errno;
      if (error == EEXIST) {
        // What cannot be removed fails this save with its reason; the next
        // save tries again.
        int blocked = clearTemporary(temporary);
        if (blocked == 0) continue;
        return callFailed(
            kCall, static_cast<uint32_t>(blocked),
            blocked == EBUSY ? OpenRefusal::Busy : OpenRefusal::Failed);
      }
      bool folder = error == EACCES || error == EPERM || error == EROFS;
      return callFailed(
          kCall, static_cast<uint32_t>(error),
          folder ? OpenRefusal::FolderRefuses : OpenRefusal::Failed);
    }
    struct stat created;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        openFileStatus(fd, &created) != 0 || created.st_nlink == 0) {
      close(fd);
      return callFailed(kCall, EBUSY, OpenRefusal::Busy);
    }
    if (replacing) {
      // Owner and group first, as far as this process may give them (a
      // change of owner clears some bits), then the bits.
      if (created.st_uid != existing.st_uid ||
          created.st_gid != existing.st_gid) {
        giveOwnership(fd, existing);
      }
      if (fchmod(fd, existing.st_mode & 07777) != 0) {
        int error = errno;
        unlink(temporary);
        close(fd);
        return callFailed(kCall, static_cast<uint32_t>(error),
                          OpenRefusal::Failed);
      }
    }
    *file = handleOf(fd);
    return kSucceeded;
  }
  return callFailed(kCall, EBUSY, OpenRefusal::Busy);
}

PlatformResult SystemFiles::openForRewrite(const char* path, FileHandle* file) {
  constexpr PlatformCall kCall = PlatformCall::OpenForRewrite;
  *file = 0;
  int fd = open(path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    return callFailed(kCall, static_cast<uint32_t>(error),
                      error == EACCES || error == EPERM || error == EROFS
                          ? OpenRefusal::ReadOnly
                          : OpenRefusal::Failed);
  }
  struct stat status;
  PlatformResult result = kSucceeded;
  if (openFileStatus(fd, &status) != 0) {
    result =
        callFailed(kCall, static_cast<uint32_t>(errno), OpenRefusal::Failed);
  } else if (!S_ISREG(status.st_mode)) {
    result = callFailed(kCall, EINVAL, OpenRefusal::Failed);
  } else if (status.st_nlink > 1) {
    // Rewritten through this name, a file linked elsewhere would change
    // there too.
    result = callFailed(kCall, EMLINK, OpenRefusal::Failed);
  } else if (!mayWrite(path, status)) {
    result = callFailed(kCall, EACCES, OpenRefusal::ReadOnly);
  } else if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    result = callFailed(kCall, EBUSY, OpenRefusal::Busy);
  }
  if (result.ok) {
    *file = handleOf(fd);
  } else {
    close(fd);
  }
  return result;
}

PlatformResult SystemFiles::truncateFile(FileHandle file, uint32_t size) {
  return ftruncate(descriptor(file), static_cast<off_t>(size)) == 0
             ? kSucceeded
             : failedWithErrno(PlatformCall::TruncateFile);
}

PlatformResult SystemFiles::flushFile(FileHandle file) {
  return fsync(descriptor(file)) == 0
             ? kSucceeded
             : failedWithErrno(PlatformCall::FlushFile);
}

void SystemFiles::closeFile(FileHandle file) {
  if (file != 0) close(descriptor(file));
}

PlatformResult SystemFiles::replaceFile(const char* source,
                                        const char* target) {
  return rename(source, target) == 0
             ? kSucceeded
             : failedWithErrno(PlatformCall::ReplaceFile);
}

PlatformResult SystemFiles::flushFolder(const char* path) {
  constexpr PlatformCall kCall = PlatformCall::FlushFolder;
  char folder[kPathSize];
  if (!folderOf(path, folder, sizeof folder)) {
    return callFailed(kCall, ENAMETOOLONG);
  }
  int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return failedWithErrno(kCall);
  PlatformResult flushed = fsync(fd) == 0 ? kSucceeded : failedWithErrno(kCall);
  close(fd);
  return flushed;
}

PlatformResult SystemFiles::removeFile(const char* path) {
  return unlink(path) == 0 ? kSucceeded
                           : failedWithErrno(PlatformCall::RemoveFile);
}

PlatformResult SystemFiles::createFolder(const char* path) {
  constexpr PlatformCall kCall = PlatformCall::CreateFolder;
  if (mkdir(path, 0700) == 0) return kSucceeded;
  if (errno != EEXIST) return failedWithErrno(kCall);
  struct stat status;
  if (fileStatus(path, &status) != 0) return failedWithErrno(kCall);
  return S_ISDIR(status.st_mode) ? kSucceeded : callFailed(kCall, ENOTDIR);
}

}  // namespace ruvoreviv
