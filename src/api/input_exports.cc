#include "api/input_exports.h"

#include "api/library_state.h"
#include "platform/current_tick_count.h"
#include "scores/input_activity.h"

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
  countMouseEvent(game, x, y, buttonRelease, CurrentTickCount{});
}

void KVVOvoraKeyDownAdd(bool repeat) {
  using namespace ruvoreviv;
  countKeyEvent(libraryState().game, repeat, CurrentTickCount{});
}
