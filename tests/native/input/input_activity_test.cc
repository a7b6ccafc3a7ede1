// The counting behind the input hooks, driven with tick counts of its own.
#include "scores/input_activity.h"

#include <stdint.h>

#include <vector>

#include "gtest/gtest.h"
#include "native/input/input_messages.h"

namespace ruvoreviv {
namespace {

class InputActivityTest : public ::testing::Test {
 protected:
  InputActivityTest() { game_.tickBase = 5000; }

  uint32_t now_ = 5000;
  CurrentGame game_{};
};

TEST_F(InputActivityTest, PathAddsTheLargerAxisOfEachStep) {
  struct Step {
    int32_t x, y;
    uint32_t added;
  };
  const Step steps[] = {
      {100, 100, 100},  // from the start at (0, 0)
      {103, 96, 4},
      {103, 96, 0},
      {-20, 90, 123},
      {-20, -5000, 5090},
      {INT32_MAX, INT32_MIN, 2147483667u},  // no signed overflow
      {INT32_MIN, INT32_MAX, UINT32_MAX},
  };
  for (const Step& step : steps) {
    uint32_t before = game_.record.mousePathLength;
    countMouseMessage(game_, kMouseMove, step.x, step.y, now_);
    EXPECT_EQ(game_.record.mousePathLength - before, step.added)
        << "to (" << step.x << ", " << step.y << ")";
    EXPECT_EQ(game_.lastCursorPos.x, step.x);
    EXPECT_EQ(game_.lastCursorPos.y, step.y);
  }
  EXPECT_EQ(game_.record.mouseClickCount, 0u);
  EXPECT_EQ(game_.record.playTimeMs, 0u);
}

TEST_F(InputActivityTest, OnlyButtonReleasesCountAsClicks) {
  struct Case {
    uint32_t message;
    bool counted;
  };
  const Case cases[] = {
      {0x0200, false},  // move
      {0x0201, false},  // left down
      {0x0202, true},   // left up
      {0x0203, false},  // left double click
      {0x0204, false},  // right down
      {0x0205, true},   // right up
      {0x0206, false},  // right double click
      {0x0207, false},  // middle down
      {0x0208, true},   // middle up
      {0x0209, false},  // middle double click
      {0x020A, false},  // wheel
      {0x00A2, false},  // left up outside the client area
  };
  for (const Case& c : cases) {
    CurrentGame game{};
    game.lastCursorPos = Point{10, 10};
    game.tickBase = 4000;
    countMouseMessage(game, c.message, 12, 17, now_);
    EXPECT_EQ(game.record.mouseClickCount, c.counted ? 1u : 0u)
        << std::hex << c.message;
    // A counted click brings the play time up to date; nothing else does.
    EXPECT_EQ(game.record.playTimeMs, c.counted ? 1000u : 0u)
        << std::hex << c.message;
    EXPECT_EQ(game.tickBase, c.counted ? 5000u : 4000u);
    // Button messages move the path like any other.
    EXPECT_EQ(game.record.mousePathLength, 7u) << std::hex << c.message;
  }
}

TEST_F(InputActivityTest, DoubleClickCountsItsTwoReleases) {
  const uint32_t sequence[] = {kLeftDown, kLeftUp, 0x0203, kLeftUp};
  for (uint32_t message : sequence) {
    now_ += 100;
    countMouseMessage(game_, message, 0, 0, now_);
  }
  EXPECT_EQ(game_.record.mouseClickCount, 2u);
  EXPECT_EQ(game_.record.playTimeMs, 400u);  // up to the last release
}

TEST_F(InputActivityTest, KeyboardCountsRepeatsOfAHeldKey) {
  struct Case {
    const char* name;
    std::vector<uint32_t> flags;
    uint32_t counted;
  };
  const Case cases[] = {
      {"held for three repeats",
       {kFirstDown, kRepeat, kRepeat, kRepeat, kRelease},
       3},
      {"tapped", {kFirstDown, kRelease}, 0},
      {"repeat count in the low word", {kFirstDown, 0x40000005, kRelease}, 1},
      {"release without the previous-state bit", {0x80000001}, 0},
  };
  for (const Case& c : cases) {
    CurrentGame game{};
    game.tickBase = 5000;
    uint32_t countedAt = 0;
    for (uint32_t flags : c.flags) {
      now_ += 30;
      uint32_t before = game.record.keyboardCount;
      countKeyboardMessage(game, flags, now_);
      if (game.record.keyboardCount != before) countedAt = game.tickBase;
    }
    EXPECT_EQ(game.record.keyboardCount, c.counted) << c.name;
    // Play time runs up to the last counted message and no further.
    EXPECT_EQ(game.record.playTimeMs, c.counted ? countedAt - 5000 : 0u)
        << c.name;
    now_ = 5000;
  }
}

// Handed a clock instead of a tick count, the counting reads it once for a
// message that counts and not at all for any other, and accumulates up to
// the time it read.
TEST(InputActivityClockTest, ReadsTheClockOnlyForAMessageThatCounts) {
  struct Case {
    bool mouse;
    uint32_t messageOrFlags;
    int reads;
  };
  const Case cases[] = {
      {true, kMouseMove, 0}, {true, kLeftDown, 0}, {true, kLeftUp, 1},
      {true, 0x0205, 1},     {true, 0x0208, 1},    {false, kFirstDown, 0},
      {false, kRepeat, 1},   {false, kRelease, 0},
  };
  for (const Case& c : cases) {
    CurrentGame game{};
    game.tickBase = 1000;
    int reads = 0;
    auto clock = [&reads] {
      ++reads;
      return 1250u;
    };
    if (c.mouse) {
      countMouseMessage(game, c.messageOrFlags, 3, 4, clock);
    } else {
      countKeyboardMessage(game, c.messageOrFlags, clock);
    }
    EXPECT_EQ(c.reads, reads) << std::hex << c.messageOrFlags;
    EXPECT_EQ(c.reads == 1 ? 250u : 0u, game.record.playTimeMs)
        << std::hex << c.messageOrFlags;
  }
}

}  // namespace
}  // namespace ruvoreviv
