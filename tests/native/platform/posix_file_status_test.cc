// fileStatus on 32-bit systems too: sizes past 4 GiB come out whole, and a
// time that time_t cannot hold comes out as the latest it holds, never
// wrapped into the past.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdint.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

#include "fakes/fake_platform.h"
#include "platform/posix/file_status.h"
#include "support/files.h"

namespace ruvoreviv {
namespace {

// The file's access and modification times set to seconds, through the
// 64-bit time call where the C library's time_t has 32 bits.
bool setTimes(const std::string& path, int64_t seconds) {
#if defined(SYS_utimensat_time64)
  const int64_t times[4] = {seconds, 0, seconds, 0};
  return syscall(SYS_utimensat_time64, AT_FDCWD, path.c_str(), times, 0) == 0;
#else
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
#endif
}

TEST(PosixFileStatus, ASizePastFourGiBComesOutWhole) {
  TempDirectory directory;
  const std::string path = directory.file("large");
  const int64_t size = (int64_t{5} << 30) + 3;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(0, ftruncate(fd, static_cast<off_t>(size)));
  close(fd);
  struct stat info;
  ASSERT_EQ(0, fileStatus(path.c_str(), &info)) << strerror(errno);
  EXPECT_EQ(size, static_cast<int64_t>(info.st_size));
}

TEST(PosixFileStatus, ATimePast2038IsTheLatestTimeTHolds) {
  TempDirectory directory;
  const std::string path = directory.file("later");
  ASSERT_TRUE(writeFile(path, "x"));
  const int64_t in2040 = 2208988800;
  ASSERT_TRUE(setTimes(path, in2040)) << strerror(errno);
  struct stat info;
  ASSERT_EQ(0, fileStatus(path.c_str(), &info)) << strerror(errno);
  EXPECT_EQ(std::min<int64_t>(in2040, std::numeric_limits<time_t>::max()),
            static_cast<int64_t>(info.st_mtim.tv_sec));
}

}  // namespace
}  // namespace ruvoreviv
