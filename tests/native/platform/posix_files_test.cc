// The POSIX files through the file reader: regular files only, and every
// read exactly as long as asked.
#include <gtest/gtest.h>

#include <string>

#include "fakes/fake_platform.h"
#include "platform/file_reader.h"
#include "support/files.h"

namespace ruvoreviv {
namespace {

TEST(FileReader, ReadsRegularFilesOnlyAndExactly) {
  TempDirectory directory;
  FakePlatform fake;
  std::string path = directory.file("data");
  writeFile(path, "hello");

  FileReader file(fake);
  EXPECT_FALSE(file.open(directory.file("missing").c_str()));
  EXPECT_FALSE(file.open(directory.path().c_str())) << "a directory";
  ASSERT_TRUE(file.open(path.c_str()));
  ASSERT_EQ(file.size(), 5u);
  char bytes[5];
  ASSERT_TRUE(file.read(1, bytes, 4));
  EXPECT_EQ(Bytes(bytes, 4), "ello");
  // Bytes beyond the end are a failed read, never a short one.
  PlatformResult beyond = file.read(2, bytes, 4);
  EXPECT_FALSE(beyond);
  EXPECT_EQ(beyond.call, PlatformCall::ReadFile);
  file.close();
  EXPECT_EQ(file.size(), 0u);
  file.close();
}

}  // namespace
}  // namespace ruvoreviv
