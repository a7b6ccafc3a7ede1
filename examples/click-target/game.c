/* The rules of Click the target, and the whole use of the high-score
 * library. Each game is on one level; a hit scores 10 points a level, a
 * miss costs 5 (the library never lets a score fall below 0). After TARGETS
 * hits the game ends and goes into its level's list; if it made the list,
 * the player types the name it is shown under. */
#include "game.h"

#include <stdio.h>
#include <string.h>

#include "ruvoreviv.h"

int game_cells_per_row(const Game* game) { return 3 + (int)game->level; }

static void next_target(Game* game) {
  int cells = game_cells_per_row(game) * game_cells_per_row(game);
  int previous = game->target;
  do {
    game->random = game->random * 1103515245u + 12345u;
    game->target = (int)((game->random >> 16) % (uint32_t)cells);
  } while (game->target == previous);
}

static void show_progress(Game* game, const char* what) {
  snprintf(game->status, sizeof game->status,
           "%slevel %u: %d of %d hit, %d missed, score %d", what,
           (unsigned)game->level + 1, game->hits, TARGETS, game->misses,
           (int)KVVOvoraGameScoreGet());
}

/* A saved game is the library's record of the score, the level and the
 * play; one per player and level, so that a restored game keeps its level.
 * The round of targets starts afresh. */
static void saved_game_name(const Game* game, char* name, size_t size) {
  snprintf(name, size, "%s-level%u", KVVOvoraLastNameGet(),
           (unsigned)game->level + 1);
}

static void new_game(Game* game, uint32_t level) {
  game->level = level;
  game->hits = 0;
  game->misses = 0;
  game->phase = PHASE_PLAYING;
  KVVOvoraGameNew(level);
  next_target(game);
  show_progress(game, "");
}

void game_start(Game* game, uint32_t seed) {
  memset(game, 0, sizeof *game);
  game->random = seed;
  /* Reads the table of earlier sessions; on Windows also starts counting
   * the player's input on this thread, the one that runs the message loop
   * and makes every other call. */
  KVVOvoraInit(ENTRIES, LEVELS, "Nobody");
  new_game(game, 0);
}

static void show_name(Game* game) {
  snprintf(game->status, sizeof game->status,
           "Place %d with %d points! Your name: %s_", (int)game->place + 1,
           (int)KVVOvoraGameScoreGet(), game->name);
}

static void end_game(Game* game) {
  game->place = KVVOvoraGameEndOk();
  if (game->place < 0) {
    game->phase = PHASE_SCORES;
    snprintf(game->status, sizeof game->status,
             "%d points: not enough for the list. N plays again",
             (int)KVVOvoraGameScoreGet());
    return;
  }
  /* The entry is already in the list under the last name; the player may
   * type another. */
  game->phase = PHASE_NAME;
  snprintf(game->name, sizeof game->name, "%s", KVVOvoraLastNameGet());
  show_name(game);
}

void game_click(Game* game, int x, int y) {
  int cell_size = FIELD_SIZE / game_cells_per_row(game);
  int column = x / cell_size, row = (y - STATUS_HEIGHT) / cell_size;
  if (game->phase != PHASE_PLAYING || y < STATUS_HEIGHT ||
      column >= game_cells_per_row(game)) {
    return;
  }
  if (row * game_cells_per_row(game) + column == game->target) {
    KVVOvoraGameScoreAdd(10 * ((int32_t)game->level + 1));
    if (++game->hits == TARGETS) {
      end_game(game);
      return;
    }
    next_target(game);
  } else {
    ++game->misses;
    KVVOvoraGameScoreAdd(-5);
  }
  show_progress(game, "");
}

static void type_name(Game* game, int key) {
  size_t length = strlen(game->name);
  if (key == KEY_ENTER) {
    KVVOvoraNameSet((uint32_t)game->place, game->name, game->level);
    game->phase = PHASE_SCORES;
    snprintf(game->status, sizeof game->status,
             "Level %u. N new game, 1-3 level", (unsigned)game->level + 1);
    return;
  }
  if (key == KEY_BACKSPACE && length > 0) {
    game->name[length - 1] = '\0';
  } else if (key >= ' ' && key < 127 && length + 1 < sizeof game->name) {
    game->name[length] = (char)key;
    game->name[length + 1] = '\0';
  }
  show_name(game);
}

int game_key(Game* game, int key) {
  if (game->phase == PHASE_NAME) {
    type_name(game, key);
    return 1;
  }
  switch (key) {
    case KEY_ESCAPE:
      return 0;
    case KEY_NEW_GAME:
    case 'n':
    case 'N':
      new_game(game, game->level);
      break;
    case '1':
    case '2':
    case '3':
      new_game(game, (uint32_t)(key - '1'));
      break;
    case 's':
    case 'S':
      if (game->phase == PHASE_PLAYING) {
        char saved[48];
        saved_game_name(game, saved, sizeof saved);
        show_progress(game,
                      KVVOvoraGameSave(saved) ? "Saved: " : "Not saved: ");
      }
      break;
    case 'l':
    case 'L': {
      /* Without a saved game the library starts a new one of this level. */
      char saved[48];
      bool restored;
      saved_game_name(game, saved, sizeof saved);
      restored = KVVOvoraGameLoad(game->level, saved);
      game->phase = PHASE_PLAYING;
      game->hits = 0;
      game->misses = 0;
      next_target(game);
      show_progress(game, restored ? "Restored: " : "No saved game: ");
      break;
    }
    case 'h':
    case 'H':
      game->phase = game->phase == PHASE_SCORES ? PHASE_PLAYING : PHASE_SCORES;
      snprintf(game->status, sizeof game->status, "Level %u high scores",
               (unsigned)game->level + 1);
      break;
    case 'o':
    case 'O':
      KVVOvoraLook(); /* the portal's page, in the browser */
      break;
    case 'p':
    case 'P':
      KVVOvoraSend(); /* the page that posts the results to the portal */
      break;
  }
  return 1;
}

int game_score_line(const Game* game, int i, char* line, int size) {
  if (i >= (int)KVVOvoraVOvoraNumbGet()) return 0;
  snprintf(line, (size_t)size, "%2d. %-24s %6d", i + 1,
           KVVOvoraNameGet((uint32_t)i, game->level),
           (int)KVVOvoraValGet((uint32_t)i, game->level));
  return 1;
}

void game_finish(Game* game) {
  (void)game;
  KVVOvoraFInit();
}
