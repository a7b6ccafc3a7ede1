#include "scores/current_game.h"

#include <gtest/gtest.h>

namespace ruvoreviv {
namespace {

TEST(PlayTime, AccumulatesAcrossAWrapOfTheTickCount) {
  CurrentGame game{};
  game.record.playTimeMs = 500;
  game.tickBase = 0xFFFFFF00u;
  accumulatePlayTime(game, 0x100);  // 0x100 ms to the wrap, 0x100 after it
  EXPECT_EQ(game.record.playTimeMs, 500u + 0x200u);
  EXPECT_EQ(game.tickBase, 0x100u);
  accumulatePlayTime(game, 0x100);
  EXPECT_EQ(game.record.playTimeMs, 500u + 0x200u);
}

}  // namespace
}  // namespace ruvoreviv
