#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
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

// Flushes the directory that holds path, so that a rename in it is durable.
void syncParentDirectory(const char* path) {
  char directory[kPathSize];
  if (!copyText(path, directory, sizeof directory)) return;
  char* slash = strrchr(directory, '/');
  if (slash == nullptr) {
    strcpy(directory, ".");
  } else if (slash == directory) {
    slash[1] = '\0';
  } else {
    *slash = '\0';
  }
  int fd = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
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
  int fd = open(path, (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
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
  void* view = mmap(nullptr, static_cast<size_t>(status.st_size),
                    writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED,
                    fd, 0);
  if (view == MAP_FAILED) return failed(PlatformCall::MapFile);
  madvise(view, static_cast<size_t>(status.st_size), MADV_RANDOM);
  region->mapping = 1;
  region->view = static_cast<uint8_t*>(view);
  return true;
}

void PosixPlatform::unmapFile(MappedRegion* region) {
  bool writable = region->mode == MapMode::ReadWrite;
  if (region->view != nullptr) {
    if (writable) msync(region->view, region->length, MS_SYNC);
    munmap(region->view, region->length);
  }
  if (region->file != 0) {
    if (writable) fsync(descriptor(region->file));
    close(descriptor(region->file));
  }
  *region = MappedRegion{};
}

FileHandle PosixPlatform::createFile(const char* path, CreateMode mode) {
  int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
  if (mode == CreateMode::PageFile) flags |= O_NOFOLLOW;
  int fd = open(path, flags, 0644);
  if (fd < 0) {
    failed(PlatformCall::CreateFile);
    return 0;
  }
  if (mode == CreateMode::PageFile) {
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  }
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

bool PosixPlatform::seekFile(FileHandle file, uint32_t offset) {
  return lseek(descriptor(file), static_cast<off_t>(offset), SEEK_SET) >= 0 ||
         failed(PlatformCall::SeekFile);
}

uint32_t PosixPlatform::filePosition(FileHandle file) {
  off_t position = lseek(descriptor(file), 0, SEEK_CUR);
  if (position < 0) {
    failed(PlatformCall::FilePosition);
    return UINT32_MAX;
  }
  if (position >= static_cast<off_t>(UINT32_MAX)) {
    failedWith(PlatformCall::FilePosition, EOVERFLOW);
    return UINT32_MAX;
  }
  return static_cast<uint32_t>(position);
}

bool PosixPlatform::flushFile(FileHandle file) {
  return fsync(descriptor(file)) == 0 || failed(PlatformCall::FlushFile);
}

void PosixPlatform::closeFile(FileHandle file) {
  if (file != 0) close(descriptor(file));
}

bool PosixPlatform::replaceFile(const char* source, const char* target) {
  if (rename(source, target) != 0) return failed(PlatformCall::ReplaceFile);
  syncParentDirectory(target);
  return true;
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
