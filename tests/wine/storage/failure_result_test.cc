// What the Windows platform gives back for a call that failed: the call, the
// code GetLastError() gave, and the system's words for it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "fakes/fake_platform.h"
#include "scores/score_table.h"
#include "storage/data_files.h"

namespace ruvoreviv {
namespace {

TEST(WindowsFailures, AReadOnlyTableFileIsLeftAlone) {
  TempDirectory directory;
  std::string target = directory.file(kTableFileName);
  HANDLE file = CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_NEW, FILE_ATTRIBUTE_READONLY, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  ScoreTable table{};
  ASSERT_TRUE(create(table, 2, 1, "Nobody", 0, nullptr));

  PlatformResult failure = writeTableFile(
      systemFiles(), directory.path().c_str(), table, kTableFileName);
  release(table);
  SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_FALSE(failure.ok);
  EXPECT_EQ(failure.call, PlatformCall::OpenTemporaryFile);
  EXPECT_EQ(failure.refusal, OpenRefusal::ReadOnly);
  EXPECT_EQ(failure.code, static_cast<uint32_t>(ERROR_ACCESS_DENIED));
  std::string text = failureText(failure);
  EXPECT_EQ(text.rfind("openTemporaryFile: ", 0), 0u) << text;
  EXPECT_NE(text.find(" (5)"), std::string::npos) << text;
  EXPECT_EQ(text.find("unknown error"), std::string::npos) << text;
}

TEST(WindowsFailures, AMissingFileCannotBeOpenedForReading) {
  TempDirectory directory;
  FileHandle file = 1;
  uint64_t size = 1;
  PlatformResult failure = systemFiles().openForReading(
      directory.file("missing").c_str(), &file, &size);
  EXPECT_EQ(file, 0u);
  EXPECT_EQ(failure.call, PlatformCall::OpenForReading);
  EXPECT_EQ(failure.code, static_cast<uint32_t>(ERROR_FILE_NOT_FOUND));
}

// A read that reaches beyond the end of the file, as a read of a file that
// shrank does, fails as a failed read does: never a short read.
TEST(WindowsFailures, AReadBeyondTheEndFailsWithTheEndOfTheFile) {
  TempDirectory directory;
  std::string path = directory.file("short");
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, "abcde", 5, &written, nullptr);
  CloseHandle(file);
  Files& files = systemFiles();
  FileHandle reader = 0;
  uint64_t size = 0;
  ASSERT_TRUE(files.openForReading(path.c_str(), &reader, &size).ok);
  EXPECT_EQ(size, 5u);
  char bytes[8];
  EXPECT_TRUE(files.readFile(reader, 1, bytes, 4).ok);
  EXPECT_EQ(std::string(bytes, 4), "bcde");
  PlatformResult beyond = files.readFile(reader, 2, bytes, 4);
  files.closeFile(reader);
  EXPECT_FALSE(beyond.ok);
  EXPECT_EQ(beyond.call, PlatformCall::ReadFile);
  EXPECT_EQ(beyond.code, static_cast<uint32_t>(ERROR_HANDLE_EOF));
}

}  // namespace
}  // namespace ruvoreviv
