/*
 * Fills a struct stat from the fields statx reports, so that callers can go on using the usual st_
 * members and mode macros.
 */
#include "platform/posix/file_status.h"

#include <string.h>
#include <sys/sysmacros.h>

namespace ruvoreviv {

int fileStatusAt(int directory, const char* path, struct stat* out, int flags) {
  struct statx status;
  // On failure out is not written and errno is still the one statx set.
  if (statx(directory, path, flags, STATX_BASIC_STATS, &status) != 0) {
    return -1;
  }
  memset(out, 0, sizeof *out);
  // statx splits a device number into major and minor; joined again, it can be compared together
  // with st_ino to tell whether two statuses describe the same file.
  out->st_dev = makedev(status.stx_dev_major, status.stx_dev_minor);
  out->st_ino = status.stx_ino;
  out->st_mode = status.stx_mode;
  out->st_nlink = status.stx_nlink;
  out->st_uid = status.stx_uid;
  out->st_gid = status.stx_gid;
  out->st_rdev = makedev(status.stx_rdev_major, status.stx_rdev_minor);
  out->st_size = static_cast<off_t>(status.stx_size);
  out->st_blksize = static_cast<blksize_t>(status.stx_blksize);
  out->st_blocks = static_cast<blkcnt_t>(status.stx_blocks);
  out->st_atim = {status.stx_atime.tv_sec, status.stx_atime.tv_nsec};
  out->st_mtim = {status.stx_mtime.tv_sec, status.stx_mtime.tv_nsec};
  out->st_ctim = {status.stx_ctime.tv_sec, status.stx_ctime.tv_nsec};
  return 0;
}

}  // namespace ruvoreviv
