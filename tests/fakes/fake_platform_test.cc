// The shared double's fault injector and recorders, on which the file tests
// of every subsystem rely.
#include "fakes/fake_platform.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/files.h"

namespace ruvoreviv {
namespace {

// The same calls run once per mode with the second one armed to fail: creating the file is call 1,
// the first write call 2. Once lets the later write and flush through, while FromThenOn fails them
// too and so counts three faults.
TEST(FakePlatform, CountdownFailsTheNthFileCallOnceOrFromThenOn) {
  TempDirectory directory;
  std::string path = directory.file("f");
  for (FaultMode mode : {FaultMode::Once, FaultMode::FromThenOn}) {
    FakePlatform fake;
    fake.failFileCall(2, mode);
    FileHandle file;
    ASSERT_TRUE(fake.createFile(path.c_str(), &file).ok);
    EXPECT_FALSE(fake.writeFile(file, "ab", 2).ok);
    EXPECT_EQ(fake.writeFile(file, "cd", 2).ok, mode == FaultMode::Once);
    EXPECT_EQ(fake.flushFile(file).ok, mode == FaultMode::Once);
    fake.closeFile(file);
    EXPECT_EQ(fake.faultsInjected(), mode == FaultMode::Once ? 1u : 3u);
    // Failed calls are recorded like successful ones; closing the file adds nothing to the list.
    EXPECT_EQ(fake.fileCalls(),
              (std::vector<PlatformCall>{
                  PlatformCall::CreateFile, PlatformCall::WriteFile,
                  PlatformCall::WriteFile, PlatformCall::FlushFile}));
    // Both passes use one path, so the empty text of the second also shows that createFile dropped
    // the "cd" left by the first.
    EXPECT_EQ(readFile(path), mode == FaultMode::Once ? "cd" : "");
  }
}

// An injected fault comes back as the call's own failure would: the call,
// the fault's code, for an open the refusal, and no handle.
TEST(FakePlatform, AnInjectedFaultIsTheCallsResult) {
  TempDirectory directory;
  std::string path = directory.file("f");
  ASSERT_TRUE(writeFile(path, "abc"));
  FakePlatform fake;
  fake.setFaultCode(28);
  fake.failFileCall(1);
  // Starts nonzero, so that the 0 expected below can only come from the refused open.
  FileHandle file = 1;
  PlatformResult opened = fake.openForRewrite(path.c_str(), &file);
  EXPECT_FALSE(opened.ok);
  EXPECT_EQ(opened.call, PlatformCall::OpenForRewrite);
  EXPECT_EQ(opened.refusal, OpenRefusal::Failed);
  EXPECT_EQ(opened.code, 28u);
  EXPECT_EQ(file, 0u);

  uint64_t size = 0;
  ASSERT_TRUE(fake.openForReading(path.c_str(), &file, &size).ok);
  EXPECT_EQ(size, 3u);
  char bytes[3];
  // Counting starts when the fault is armed: two opens came before, yet 1 means the very next
  // call.
  fake.failFileCall(1);
  PlatformResult read = fake.readFile(file, 0, bytes, 3);
  EXPECT_EQ(read.call, PlatformCall::ReadFile);
  EXPECT_EQ(failureText(read).rfind("readFile: ", 0), 0u) << failureText(read);
  EXPECT_TRUE(fake.readFile(file, 0, bytes, 3).ok);
  fake.closeFile(file);
}

TEST(FakePlatform, ClockUserAndRecorders) {
  FakePlatform fake;
  // The tick count wraps at 32 bits: 0xFFFFFFF0 + 0x20 is 0x100000010, of which 0x10 remains.
  fake.setTickCount(0xFFFFFFF0u);
  fake.advance(0x20);
  EXPECT_EQ(fake.tickCount(), 0x10u);

  char name[32];
  // Of 40 characters, 31 fit the 32-byte buffer beside the terminating zero.
  fake.setUserName(std::string(40, 'x'));
  ASSERT_TRUE(fake.userName(name).ok);
  EXPECT_EQ(std::string(name), std::string(31, 'x'));
  fake.failUserName();
  EXPECT_FALSE(fake.userName(name).ok);

  // Static, so that the lambda can count without a capture.
  static int moves = 0;
  HookHandle mouse = 0, keys = 0;
  ASSERT_TRUE(
      fake.watchMouse([](int32_t, int32_t, bool) { ++moves; }, &mouse).ok);
  ASSERT_TRUE(fake.watchKeyboard([](bool) {}, &keys).ok);
  EXPECT_NE(mouse, 0u);
  EXPECT_NE(keys, 0u);
  EXPECT_NE(mouse, keys);
  fake.sendMouse(1, 2, false);
  fake.removeHook(mouse);
  // Sent after the removal, this move must not be counted; the keyboard hook is the one still
  // active.
  fake.sendMouse(1, 2, false);
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(fake.activeHooks(), 1u);

  fake.showErrorBox("text", "title");
  EXPECT_TRUE(fake.openInBrowser("file:///x").ok);
  ASSERT_EQ(fake.errorBoxes().size(), 1u);
  EXPECT_EQ(fake.errorBoxes()[0].title, "title");
  EXPECT_EQ(fake.errorBoxes()[0].text, "text");
  EXPECT_EQ(fake.browserOpens(), std::vector<std::string>{"file:///x"});
}

// The path outlives the inner scope, so its absence can be checked after the destructor ran on a
// folder that still held a file.
TEST(TempDirectory, RemovedWithItsContents) {
  std::string path;
  {
    TempDirectory directory;
    path = directory.path();
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(writeFile(directory.file("a"), "x"));
    EXPECT_EQ(directory.entries(), std::vector<std::string>{"a"});
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace ruvoreviv
