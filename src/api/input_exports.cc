#include "api/input_exports.h"

#include "api/library_state.h"
#include "platform/platform.h"
#include "scores/input_activity.h"

namespace ruvoreviv {
namespace {

// The messages and keystroke flags a hook would see for the same events.
constexpr uint32_t kMouseMove = 0x0200;
constexpr uint32_t kLeftButtonUp = 0x0202;
constexpr uint32_t kFirstKeyDown = 0x00000001;
constexpr uint32_t kRepeatedKeyDown = 0x40000001;

}  // namespace
}  // namespace ruvoreviv

void KVVOvoraMouseEventAdd(int32_t x, int32_t y, bool buttonRelease) {
  using namespace ruvoreviv;
  LibraryState& state = libraryState();
  CurrentGame& game = state.game;
  // Only KVVOvoraInit moves lastCursorPos between two reported events, and
  // it cannot ask Linux where the pointer is: the path then resumes at this
  // event instead of jumping from wherever KVVOvoraInit put it.
  if (!state.positionReported ||
      game.lastCursorPos.x != state.reportedPosition.x ||
      game.lastCursorPos.y != state.reportedPosition.y) {
    game.lastCursorPos = Point{x, y};
  }
  state.reportedPosition = Point{x, y};
  state.positionReported = true;
  countMouseMessage(game, buttonRelease ? kLeftButtonUp : kMouseMove, x, y,
                    CurrentTickCount{});
}

void KVVOvoraKeyDownAdd(bool repeat) {
  using namespace ruvoreviv;
  countKeyboardMessage(libraryState().game,
                       repeat ? kRepeatedKeyDown : kFirstKeyDown,
                       CurrentTickCount{});
}
