/* Click the target: the game's rules, shared by the Windows and the Linux
 * front end. Every call into the high-score library is in game.c; the front
 * ends only draw the game and hand it the player's clicks and keys. */
#ifndef CLICK_TARGET_GAME_H
#define CLICK_TARGET_GAME_H

#include <stdint.h>

enum {
  LEVELS = 3,         /* easy, medium, hard: a grid of 3x3, 4x4, 5x5 cells */
  ENTRIES = 10,       /* high-score entries per level */
  TARGETS = 8,        /* targets to hit in one game */
  STATUS_HEIGHT = 40, /* the status line above the playing field */
  FIELD_SIZE = 400    /* the square playing field, in pixels */
};

typedef enum {
  PHASE_PLAYING, /* click the red cell */
  PHASE_NAME,    /* the game made the list: the player types a name */
  PHASE_SCORES   /* the level's high-score list */
} Phase;

typedef struct {
  Phase phase;
  uint32_t level;
  int hits, misses;
  int target; /* the cell to click, row by row from the top left */
  uint32_t random;
  int32_t place; /* where the finished game went in its level's list */
  char name[32];
  char status[96]; /* what the front end shows in the status line and title */
} Game;

/* The front end's keys that are not characters. */
enum { KEY_BACKSPACE = 8, KEY_ENTER = 13, KEY_ESCAPE = 27, KEY_NEW_GAME = 256 };

int game_cells_per_row(const Game* game);

/* Starts the library and the first game. seed varies the targets. */
void game_start(Game* game, uint32_t seed);
/* A click at (x, y) in the window's client area. */
void game_click(Game* game, int x, int y);
/* A typed character or one of the KEY_ values; returns 0 when the player
 * asked to quit. */
int game_key(Game* game, int key);
/* Ends the library's use: it writes the high-score table. */
void game_finish(Game* game);

/* Line i (from 0) of the high-score list of the game's level; 0 past the
 * end. */
int game_score_line(const Game* game, int i, char* line, int size);

#endif
