#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/posix_platform.h"

namespace ruvoreviv {
namespace {

// Handles are descriptors plus one, so that 0 means none.
int descriptor(FileHandle file) { return static_cast<int>(file) - 1; }
FileHandle handleOf(int fd) { return static_cast<FileHandle>(fd + 1); }

bool copyText(const char* text, char* out, uint32_t size) {
  size_t length = strlen(text);
  if (length >= size) return false;
  memcpy(out, text, length + 1);
  return true;
}

// The folder that holds path: what comes before its last '/', "/" for a
// file in the root, "." for a bare name.
bool folderOf(const char* path, char* folder, uint32_t size) {
  if (!copyText(path, folder, size)) return false;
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
// what was planted there: a link is removed as it stands; anything else
// only under its lock, after the name is seen to still be it, so that a
// live writer's temporary file is never taken from it. False when a live
// writer holds it.
bool clearTemporary(const char* path) {
  struct stat entry;
  if (lstat(path, &entry) != 0) return errno == ENOENT;
  if (S_ISLNK(entry.st_mode)) return unlink(path) == 0 || errno == ENOENT;
  int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool cleared = false;
  struct stat held, named;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0) {
    cleared = lstat(path, &named) != 0 ||
              (named.st_dev == held.st_dev && named.st_ino == held.st_ino &&
               unlink(path) == 0);
  }
  close(fd);
  return cleared;
}

// The owner and group of the file replaced, or at least its group (a
// player's group keeps its access only with its group); where neither may
// be given, the file stays this process's, as a new one would be.
bool giveOwnership(int fd, const struct stat& existing) {
  return fchown(fd, existing.st_uid, existing.st_gid) == 0 ||
         fchown(fd, static_cast<uid_t>(-1), existing.st_gid) == 0;
}

FileHandle refused(OpenRefusal* refusal, OpenRefusal why, PlatformCall call,
                   uint32_t code) {
  *refusal = why;
  failedWith(call, code);
  return 0;
}

// A directory of our own, owned by us and closed to everybody else; one
// that is not is refused as access to it would be.
bool isPrivateDirectory(const char* path) {
  struct stat status;
  if (lstat(path, &status) != 0) return failed(PlatformCall::TempDirectory);
  return (S_ISDIR(status.st_mode) && status.st_uid == geteuid() &&
          (status.st_mode & 077) == 0) ||
         failedWith(PlatformCall::TempDirectory, EACCES);
}

}  // namespace

bool PosixPlatform::mapFile(const char* path, MapMode mode,
                            MappedRegion* region) {
  unmapFile(region);
  region->mode = mode;
  bool writable = mode == MapMode::ReadWrite;
  // Without waiting: opening a FIFO would wait for a writer.
  int fd = open(path, (writable ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return failed(PlatformCall::MapFile);
  region->file = handleOf(fd);
  struct stat status;
  if (fstat(fd, &status) != 0) return failed(PlatformCall::MapFile);
  // What mmap itself would answer for these.
  if (!S_ISREG(status.st_mode)) {
    return failedWith(PlatformCall::MapFile, ENODEV);
  }
  region->length = static_cast<uint32_t>(status.st_size);
  if (status.st_size == 0) return failedWith(PlatformCall::MapFile, EINVAL);
  if (status.st_size > UINT32_MAX) {
    return failedWith(PlatformCall::MapFile, EFBIG);
  }
  // No access-pattern hint: every reader goes through the whole file (its
  // checksum) first, which the default read-around serves best.
  void* view =
      mmap(nullptr, static_cast<size_t>(status.st_size),
           writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
  if (view == MAP_FAILED) return failed(PlatformCall::MapFile);
  region->mapping = 1;
  region->view = static_cast<uint8_t*>(view);
  return true;
}

bool PosixPlatform::unmapFile(MappedRegion* region) {
  bool writable = region->mode == MapMode::ReadWrite;
  bool released = true;
  if (region->view != nullptr) {
    if (writable && msync(region->view, region->length, MS_SYNC) != 0) {
      released = failed(PlatformCall::UnmapFile);
    }
    if (munmap(region->view, region->length) != 0) {
      released = failed(PlatformCall::UnmapFile);
    }
  }
  if (region->file != 0) {
    int fd = descriptor(region->file);
    if (writable && fsync(fd) != 0) released = failed(PlatformCall::UnmapFile);
    if (close(fd) != 0) released = failed(PlatformCall::UnmapFile);
  }
  *region = MappedRegion{};
  return released;
}

FileHandle PosixPlatform::createFile(const char* path) {
  int fd =
      open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    failed(PlatformCall::CreateFile);
    return 0;
  }
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return handleOf(fd);
}

bool PosixPlatform::writeFile(FileHandle file, const void* bytes,
                              uint32_t count) {
  const char* next = static_cast<const char*>(bytes);
  while (count > 0) {
    ssize_t written = write(descriptor(file), next, count);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return failed(PlatformCall::WriteFile);
    if (written == 0) return failedWith(PlatformCall::WriteFile, ENOSPC);
    next += written;
    count -= static_cast<uint32_t>(written);
  }
  return true;
}

// The lock on the temporary file stands in for the share mode of Windows:
// another writer of the same file is refused while this one holds it, and
// a writer that dies releases it with its descriptors. The name is created
// anew (O_EXCL) and never through a link; a leftover is removed under its
// lock. After the lock is taken, the file must still have its name: a
// writer that found it in the moment between its creation and its lock may
// have taken it for a leftover and removed it.
FileHandle PosixPlatform::openTemporaryFile(const char* temporary,
                                            const char* target,
                                            OpenRefusal* refusal) {
  constexpr PlatformCall kCall = PlatformCall::OpenTemporaryFile;
  *refusal = OpenRefusal::None;
  struct stat existing;
  bool replacing = stat(target, &existing) == 0 && S_ISREG(existing.st_mode);
  if (replacing && !mayWrite(target, existing)) {
    return refused(refusal, OpenRefusal::ReadOnly, kCall, EACCES);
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
        if (clearTemporary(temporary)) continue;
        return refused(refusal, OpenRefusal::Busy, kCall, EBUSY);
      }
      bool folder = error == EACCES || error == EPERM;
      return refused(refusal,
                     folder ? OpenRefusal::FolderRefuses : OpenRefusal::Failed,
                     kCall, static_cast<uint32_t>(error));
    }
    struct stat created;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &created) != 0 ||
        created.st_nlink == 0) {
      close(fd);
      return refused(refusal, OpenRefusal::Busy, kCall, EBUSY);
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
        return refused(refusal, OpenRefusal::Failed, kCall,
                       static_cast<uint32_t>(error));
      }
    }
    return handleOf(fd);
  }
  return refused(refusal, OpenRefusal::Busy, kCall, EBUSY);
}

FileHandle PosixPlatform::openForRewrite(const char* path,
                                         OpenRefusal* refusal) {
  constexpr PlatformCall kCall = PlatformCall::OpenForRewrite;
  *refusal = OpenRefusal::None;
  int fd = open(path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    return refused(refusal,
                   error == EACCES || error == EPERM || error == EROFS
                       ? OpenRefusal::ReadOnly
                       : OpenRefusal::Failed,
                   kCall, static_cast<uint32_t>(error));
  }
  struct stat status;
  OpenRefusal why = OpenRefusal::None;
  uint32_t code = 0;
  if (fstat(fd, &status) != 0) {
    why = OpenRefusal::Failed;
    code = static_cast<uint32_t>(errno);
  } else if (!S_ISREG(status.st_mode)) {
    why = OpenRefusal::Failed;
    code = EINVAL;
  } else if (!mayWrite(path, status)) {
    why = OpenRefusal::ReadOnly;
    code = EACCES;
  } else if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    why = OpenRefusal::Busy;
    code = EBUSY;
  }
  if (why == OpenRefusal::None) return handleOf(fd);
  close(fd);
  return refused(refusal, why, kCall, code);
}

bool PosixPlatform::truncateFile(FileHandle file, uint32_t size) {
  return ftruncate(descriptor(file), static_cast<off_t>(size)) == 0 ||
         failed(PlatformCall::TruncateFile);
}

bool PosixPlatform::flushFile(FileHandle file) {
  return fsync(descriptor(file)) == 0 || failed(PlatformCall::FlushFile);
}

void PosixPlatform::closeFile(FileHandle file) {
  if (file != 0) close(descriptor(file));
}

bool PosixPlatform::replaceFile(const char* source, const char* target) {
  return rename(source, target) == 0 || failed(PlatformCall::ReplaceFile);
}

bool PosixPlatform::flushFolder(const char* path) {
  char folder[kPathSize];
  if (!folderOf(path, folder, sizeof folder)) {
    return failedWith(PlatformCall::FlushFolder, ENAMETOOLONG);
  }
  int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return failed(PlatformCall::FlushFolder);
  bool flushed = fsync(fd) == 0 || failed(PlatformCall::FlushFolder);
  close(fd);
  return flushed;
}

bool PosixPlatform::removeFile(const char* path) {
  return unlink(path) == 0 || failed(PlatformCall::RemoveFile);
}

// A fixed page name in a shared directory would let another user plant a
// link there, so pages go into a directory of the user's own:
// $XDG_RUNTIME_DIR, or ruvoreviv-<uid> in the temporary directory, made
// with mode 0700 and checked for owner and mode before every use.
bool PosixPlatform::tempDirectory(char* out, uint32_t size) {
  char directory[kPathSize];
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') {
    if (!copyText(runtime, directory, sizeof directory)) {
      return failedWith(PlatformCall::TempDirectory, ENAMETOOLONG);
    }
  } else {
    const char* base = getenv("TMPDIR");
    if (base == nullptr || base[0] != '/') base = "/tmp";
    int length = snprintf(directory, sizeof directory, "%s/ruvoreviv-%u", base,
                          static_cast<unsigned>(geteuid()));
    if (length < 0 || length >= static_cast<int>(sizeof directory)) {
      return failedWith(PlatformCall::TempDirectory, ENAMETOOLONG);
    }
    if (mkdir(directory, 0700) != 0 && errno != EEXIST) {
      return failed(PlatformCall::TempDirectory);
    }
  }
  if (!isPrivateDirectory(directory)) return false;
  int length = snprintf(out, size, "%s/", directory);
  return (length > 0 && length < static_cast<int>(size)) ||
         failedWith(PlatformCall::TempDirectory, ENAMETOOLONG);
}

}  // namespace ruvoreviv
