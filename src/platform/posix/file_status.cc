#include "platform/posix/file_status.h"

#include <string.h>
#include <sys/sysmacros.h>

#include <limits>

namespace ruvoreviv {
namespace {

// A time past what time_t holds (2038 where it has 32 bits) comes out as
// the nearest it holds: still later (or earlier) than any clock reading,
// and the file's other fields are still had, where fstatat would fail.
struct timespec heldTime(const struct statx_timestamp& time) {
  using Limits = std::numeric_limits<time_t>;
  struct timespec held;
  held.tv_sec = time.tv_sec > Limits::max()   ? Limits::max()
                : time.tv_sec < Limits::min() ? Limits::min()
                                              : static_cast<time_t>(time.tv_sec);
  held.tv_nsec = static_cast<long>(time.tv_nsec);
  return held;
}

}  // namespace

int fileStatusAt(int directory, const char* path, struct stat* out, int flags) {
  struct statx status;
  if (statx(directory, path, flags, STATX_BASIC_STATS, &status) != 0) {
    return -1;
  }
  memset(out, 0, sizeof *out);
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
  out->st_atim = heldTime(status.stx_atime);
  out->st_mtim = heldTime(status.stx_mtime);
  out->st_ctim = heldTime(status.stx_ctime);
  return 0;
}

}  // namespace ruvoreviv
