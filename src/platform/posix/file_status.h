// The status of a file as struct stat, read through statx. Built against a
// C library of 2.33 or newer, stat, fstat, lstat and fstatat are versioned
// 2.33 and the library would not load on older systems; statx has been
// there since 2.28, which is as old as the library goes.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

namespace ruvoreviv {

// fstatat(directory, path, out, flags): AT_FDCWD for a path of its own,
// AT_SYMLINK_NOFOLLOW for a link itself. 0, or -1 with errno set. A time
// that time_t cannot hold is the nearest that it can, not a failure.
int fileStatusAt(int directory, const char* path, struct stat* out, int flags);

inline int fileStatus(const char* path, struct stat* out) {
  return fileStatusAt(AT_FDCWD, path, out, 0);
}
inline int linkStatus(const char* path, struct stat* out) {
  return fileStatusAt(AT_FDCWD, path, out, AT_SYMLINK_NOFOLLOW);
}
inline int openFileStatus(int fd, struct stat* out) {
  return fileStatusAt(fd, "", out, AT_EMPTY_PATH);
}

}  // namespace ruvoreviv
