#include "api/input_exports.h"

#include "api/library_state.h"
#include "platform/platform.h"
#include "scores/current_game.h"

namespace ruvoreviv {
namespace {

// The messages and keystroke flags a hook would see for the same events.
constexpr uint32_t kMouseMove = 0x0200;
constexpr uint32_t kLeftButtonUp = 0x0202;
constexpr uint32_t kFirstKeyDown = 0x00000001;
constexpr uint32_t kRepeatedKeyDown = 0x40000001;

// The position of the last event, to see whether something else moved
// lastCursorPos since. Only KVVOvoraInit does, and it cannot ask Linux
// where the pointer is: the path then resumes at the next reported event
// instead of jumping from wherever KVVOvoraInit put it.
Point reportedPosition{0, 0};
bool positionReported = false;

}  // namespace
}  // namespace ruvoreviv

void KVVOvoraMouseEventAdd(int32_t x, int32_t y, bool buttonRelease) {
  using namespace ruvoreviv;
  CurrentGame& game = libraryState().game;
  if (!positionReported || game.lastCursorPos.x != reportedPosition.x ||
      game.lastCursorPos.y != reportedPosition.y) {
    game.lastCursorPos = Point{x, y};
  }
  countMouseMessage(game, buttonRelease ? kLeftButtonUp : kMouseMove, x, y,
                    platform());
  reportedPosition = Point{x, y};
  positionReported = true;
}

void KVVOvoraKeyDownAdd(bool repeat) {
  using namespace ruvoreviv;
  countKeyboardMessage(libraryState().game,
                       repeat ? kRepeatedKeyDown : kFirstKeyDown, platform());
}
