#include "scores/input_activity.h"

namespace ruvoreviv {
namespace {

constexpr uint32_t kLeftButtonUp = 0x0202;
constexpr uint32_t kRightButtonUp = 0x0205;
constexpr uint32_t kMiddleButtonUp = 0x0208;

constexpr uint32_t kPreviousKeyDown = 1u << 30;
constexpr uint32_t kKeyReleased = 1u << 31;

// |a - b| without the signed overflow of a plain subtraction.
uint32_t distance(int32_t a, int32_t b) {
  return a > b ? static_cast<uint32_t>(a) - static_cast<uint32_t>(b)
               : static_cast<uint32_t>(b) - static_cast<uint32_t>(a);
}

}  // namespace

// Runs on every mouse message of the game's thread: keep it to additions.
void countMouseMessage(CurrentGame& game, uint32_t message, int32_t x,
                       int32_t y, uint32_t now) {
  if (message == kLeftButtonUp || message == kRightButtonUp ||
      message == kMiddleButtonUp) {
    game.record.mouseClickCount += 1;
    accumulatePlayTime(game, now);
  }
  uint32_t dx = distance(x, game.lastCursorPos.x);
  uint32_t dy = distance(y, game.lastCursorPos.y);
  game.record.mousePathLength += dx > dy ? dx : dy;
  game.lastCursorPos = Point{x, y};
}

void countKeyboardMessage(CurrentGame& game, uint32_t flags, uint32_t now) {
  if ((flags & kKeyReleased) == 0 && (flags & kPreviousKeyDown) != 0) {
    game.record.keyboardCount += 1;
    accumulatePlayTime(game, now);
  }
}

}  // namespace ruvoreviv
