// The hooks and the play-time clock seen through the exports: installing
// and removing the hooks, activity travelling with the game into the table
// and its file, and the Linux input exports.
#include "api/input_exports.h"

#include <stdint.h>

#include <vector>

#include "api/exports.h"
#include "api/library_entry.h"
#include "api/library_state.h"
#include "fakes/fake_platform.h"
#include "gtest/gtest.h"
#include "native/input/input_messages.h"
#include "scores/score_table.h"

namespace ruvoreviv {
namespace {

// Records the order in which hooks are removed.
class HookOrderPlatform : public FakePlatform {
 public:
  void removeHook(HookHandle hook) override {
    // Each call is noted, so removing a hook twice would show as an extra entry.
    removed.push_back(hook);
    FakePlatform::removeHook(hook);
  }
  std::vector<HookHandle> removed;
};

class InputExportsTest : public ::testing::Test {
 protected:
  InputExportsTest() : scoped_(fake_) {
    // Has to precede onLibraryLoad, which takes the library's directory from this name; the files
    // then land in the temporary directory.
    fake_.setLibraryFileName(directory_.file("libruvoreviv.so"));
    onLibraryLoad();
    // The library state is shared by all tests in the process, so counts from an earlier one are
    // cleared here.
    libraryState().game = CurrentGame{};
  }
  // Runs before the members are destroyed, so the hooks are removed while the fake platform is
  // still in place.
  ~InputExportsTest() override { KVVOvoraFInit(); }

  const ScoreRecord& entry(uint32_t level, uint32_t index) {
    return *entryAt(libraryState().table, level, index);
  }
  // Both messages carry (0, 0), so a click also moves the path there from wherever the cursor was.
  // Only the release counts as a click.
  void click() {
    sendMouseMessage(fake_, kLeftDown, 0, 0);
    sendMouseMessage(fake_, kLeftUp, 0, 0);
  }
  // The first key-down and the release add nothing, so the keyboard count grows by exactly the
  // repeats; 0 makes a tap.
  void holdKey(int repeats) {
    sendKeyMessage(fake_, kFirstDown);
    for (int i = 0; i < repeats; ++i) sendKeyMessage(fake_, kRepeat);
    sendKeyMessage(fake_, kRelease);
  }

  TempDirectory directory_;
  HookOrderPlatform fake_;
  // Declared after fake_, so it is built once the fake exists and gone before the fake is.
  ScopedPlatform scoped_;
};

TEST_F(InputExportsTest, InitInstallsEachHookOnceAndFInitRemovesThem) {
  KVVOvoraInit(10, 3, "Nobody");
  ASSERT_EQ(fake_.hooks().size(), 2u);
  EXPECT_NE(fake_.hooks()[0].keyboard, nullptr);  // keyboard first
  EXPECT_NE(fake_.hooks()[1].mouse, nullptr);

  KVVOvoraInit(5, 1, "Nobody");
  EXPECT_EQ(fake_.hooks().size(), 2u);
  KVVOvoraGameNew(0);
  click();
  holdKey(1);
  // A second pair of hooks from the repeated init would count this click and this key twice.
  EXPECT_EQ(libraryState().game.record.mouseClickCount, 1u);
  EXPECT_EQ(libraryState().game.record.keyboardCount, 1u);

  KVVOvoraFInit();
  // Removal follows the order of installation. hooks() still lists removed hooks, which is why
  // their handles can be read here and why activeHooks() is used further down.
  EXPECT_EQ(fake_.removed, (std::vector<HookHandle>{fake_.hooks()[0].handle,
                                                    fake_.hooks()[1].handle}));
  EXPECT_EQ(libraryState().keyboardHook, 0u);
  EXPECT_EQ(libraryState().mouseHook, 0u);
  KVVOvoraFInit();
  EXPECT_EQ(fake_.removed.size(), 2u);

  // After KVVOvoraFInit the next KVVOvoraInit installs a new pair.
  KVVOvoraInit(10, 3, "Nobody");
  EXPECT_EQ(fake_.activeHooks(), 2u);
}

TEST_F(InputExportsTest, FailedInstallationIsRetriedByTheNextInit) {
  fake_.failHooks();
  KVVOvoraInit(10, 3, "Nobody");
  EXPECT_EQ(libraryState().keyboardHook, 0u);
  EXPECT_EQ(libraryState().mouseHook, 0u);
  // A zero handle means not installed, so there is nothing to remove, and the next init tries
  // again.
  KVVOvoraFInit();
  EXPECT_TRUE(fake_.removed.empty());

  fake_.failHooks(false);
  KVVOvoraInit(10, 3, "Nobody");
  EXPECT_NE(libraryState().keyboardHook, 0u);
  EXPECT_NE(libraryState().mouseHook, 0u);
}

TEST_F(InputExportsTest, UnloadRemovesHooksUnlessTheProcessExits) {
  KVVOvoraInit(10, 3, "Nobody");
  onLibraryUnload(true);
  EXPECT_EQ(fake_.activeHooks(), 2u);

  KVVOvoraInit(10, 3, "Nobody");
  onLibraryUnload(false);
  // Zero also shows that the second init added no pair beside the one left by the exiting unload;
  // otherwise two hooks would remain.
  EXPECT_EQ(fake_.activeHooks(), 0u);
  EXPECT_EQ(libraryState().keyboardHook, 0u);
  EXPECT_EQ(libraryState().mouseHook, 0u);
}

TEST_F(InputExportsTest, MousePathStartsAtTheCursorOfInit) {
  fake_.setCursorPosition(Point{100, 100});
  KVVOvoraInit(10, 3, "Nobody");
  KVVOvoraGameNew(0);
  // The larger axis of the step from (100, 100) counts: 3 across and 4 up give 4. Starting from
  // (0, 0) would have given 103.
  sendMouseMessage(fake_, kMouseMove, 103, 96);
  EXPECT_EQ(libraryState().game.record.mousePathLength, 4u);
}

TEST_F(InputExportsTest, MinuteWithoutInputIsPlacedAsAMinute) {
  KVVOvoraInit(10, 3, "Nobody");
  fake_.advance(12345);  // time before the game does not count
  KVVOvoraGameNew(1);
  KVVOvoraGameScoreAdd(10);
  fake_.advance(60000);
  // No message arrived to bring the play time up to date, so ending the game has to add the 60000
  // itself.
  ASSERT_EQ(KVVOvoraGameEndOk(), 0);
  EXPECT_EQ(entry(1, 0).playTimeMs, 60000u);
}

TEST_F(InputExportsTest, PlayTimeCrossesAWrapOfTheTickCount) {
  KVVOvoraInit(10, 3, "Nobody");
  // 1000 ticks before the wrap, so the clock reads 500 after advancing 1500. Unsigned subtraction
  // of the old tick count from 500 still yields 1500.
  fake_.setTickCount(UINT32_MAX - 999);
  KVVOvoraGameNew(0);
  KVVOvoraGameScoreAdd(10);
  fake_.advance(1500);  // wraps
  click();
  EXPECT_EQ(libraryState().game.record.playTimeMs, 1500u);
  fake_.advance(1500);
  ASSERT_EQ(KVVOvoraGameEndOk(), 0);
  EXPECT_EQ(entry(0, 0).playTimeMs, 3000u);
}

TEST_F(InputExportsTest, ActivityTravelsIntoTheTable) {
  fake_.setCursorPosition(Point{0, 0});
  KVVOvoraInit(10, 3, "Nobody");
  KVVOvoraGameNew(2);
  KVVOvoraGameScoreAdd(50);
  // Adds 40, the larger axis; the click's button-down at (0, 0) adds another 40 and its release
  // none, hence 80.
  sendMouseMessage(fake_, kMouseMove, 30, 40);
  click();  // back to (0, 0)
  holdKey(3);
  holdKey(0);
  ASSERT_EQ(KVVOvoraGameEndOk(), 0);
  const ScoreRecord& placed = entry(2, 0);
  EXPECT_EQ(placed.mouseClickCount, 1u);
  EXPECT_EQ(placed.mousePathLength, 80u);
  EXPECT_EQ(placed.keyboardCount, 3u);
  EXPECT_EQ(value(placed), 50);

  // The game in progress keeps counting after it was placed.
  click();
  // The placed entry is a copy in the table, while the live record goes on from 1 to 2.
  EXPECT_EQ(libraryState().game.record.mouseClickCount, 2u);
}

TEST_F(InputExportsTest, LoadRestoresPlayTimeAndCountsOnFromLoading) {
  KVVOvoraInit(10, 3, "Nobody");
  KVVOvoraGameNew(2);
  KVVOvoraGameScoreAdd(70);
  fake_.advance(5000);
  click();
  holdKey(2);
  ASSERT_TRUE(KVVOvoraGameSave("Ann")) << failureText(fake_);

  KVVOvoraGameNew(0);
  fake_.advance(99000);  // between the save and the load: not played
  // Loading replaces the game just started, its level included, and restarts the clock from now:
  // 5000 saved plus 2000 afterwards make 7000, and the 99000 between are left out.
  ASSERT_TRUE(KVVOvoraGameLoad(0, "Ann"));
  EXPECT_EQ(libraryState().game.record.playTimeMs, 5000u);
  fake_.advance(2000);
  click();
  ASSERT_EQ(KVVOvoraGameEndOk(), 0);
  const ScoreRecord& placed = entry(2, 0);
  EXPECT_EQ(placed.playTimeMs, 7000u);
  EXPECT_EQ(placed.mouseClickCount, 2u);
  EXPECT_EQ(placed.keyboardCount, 2u);
  EXPECT_EQ(value(placed), 70);
}

TEST_F(InputExportsTest, LinuxExportsFeedTheSameCounters) {
  fake_.setCursorPosition(Point{500, 400});  // not where the pointer is
  KVVOvoraInit(10, 3, "Nobody");
  KVVOvoraGameNew(0);
  // The first event only sets the position. Measured from the cursor at (500, 400) it would have
  // added 400.
  KVVOvoraMouseEventAdd(100, 100, false);  // the starting point
  KVVOvoraMouseEventAdd(103, 96, false);
  EXPECT_EQ(libraryState().game.record.mousePathLength, 4u);

  fake_.advance(700);
  KVVOvoraMouseEventAdd(103, 96, true);
  // 10 more across takes the path from 4 to 14. No time passed since the previous click, so the
  // play time stays at 700.
  KVVOvoraMouseEventAdd(113, 96, true);
  EXPECT_EQ(libraryState().game.record.mouseClickCount, 2u);
  EXPECT_EQ(libraryState().game.record.mousePathLength, 14u);
  EXPECT_EQ(libraryState().game.record.playTimeMs, 700u);

  KVVOvoraKeyDownAdd(false);  // a tap
  fake_.advance(300);
  KVVOvoraKeyDownAdd(false);  // a held key and its three repeats
  for (int i = 0; i < 3; ++i) KVVOvoraKeyDownAdd(true);
  EXPECT_EQ(libraryState().game.record.keyboardCount, 3u);
  EXPECT_EQ(libraryState().game.record.playTimeMs, 1000u);

  // A new KVVOvoraInit does not make the path jump to the next event.
  KVVOvoraInit(10, 3, "Nobody");
  // After an init the next event is a starting point again; counted from (113, 96) it would have
  // added 787.
  KVVOvoraMouseEventAdd(900, 96, false);
  EXPECT_EQ(libraryState().game.record.mousePathLength, 14u);
  KVVOvoraMouseEventAdd(903, 96, false);
  EXPECT_EQ(libraryState().game.record.mousePathLength, 17u);

  // The second init left the game in progress alone, so its earlier clicks and repeats still reach
  // the table.
  ASSERT_EQ(KVVOvoraGameEndOk(), 0);
  EXPECT_EQ(entry(0, 0).mouseClickCount, 2u);
  EXPECT_EQ(entry(0, 0).keyboardCount, 3u);
}

}  // namespace
}  // namespace ruvoreviv
