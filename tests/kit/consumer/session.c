/*
 * Drives the library through its C interface in two independent sessions. The check compares every
 * answer with a fixed expectation, and its steps build on one another: the saved game, the renamed
 * entry and the last name are read again later. The writer checks nothing and leaves its files
 * behind.
 */
#include "session.h"

/* Equal only if both strings end together: "Kit" against "Kit Tester" stops at '\0' versus ' '. */
static bool same(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

/* Returns the condition's own text, so a failure leaves the session without KVVOvoraFInit. */
#define CHECK(condition)                 \
  do {                                   \
    if (!(condition)) return #condition; \
  } while (0)

const char* kit_session_check(void) {
  /* The default folder, through the import library's 18th export. */
  KVVOvoraDataFolderSet(NULL);
  KVVOvoraInit(5u, 2u, "Nobody");
  CHECK(KVVOvoraVOvoraNumbGet() == 5u && KVVOvoraComplNumbGet() == 2u);
  CHECK(KVVOvoraClear("Nobody"));
  CHECK(same(KVVOvoraNameGet(4u, 1u), "Nobody"));
  /* Entry 5 of 5 and level 2 of 2 are one past the end. */
  CHECK(same(KVVOvoraNameGet(5u, 1u), "") && KVVOvoraValGet(0u, 2u) == 0);

  KVVOvoraGameNew(1u);
  KVVOvoraGameScoreAdd(150);
  KVVOvoraGameScoreAdd(-30);
  CHECK(KVVOvoraGameScoreGet() == 120);
  CHECK(KVVOvoraGameSave("Kit Tester"));
  CHECK(KVVOvoraGameEndOk() == 0);
  CHECK(KVVOvoraValGet(0u, 1u) == 120);
  CHECK(KVVOvoraNameSet(0u, "Kit", 1u));
  CHECK(!KVVOvoraNameSet(0u, "Nobody else", 2u));
  CHECK(same(KVVOvoraNameGet(0u, 1u), "Kit"));
  CHECK(same(KVVOvoraLastNameGet(), "Kit"));

  /* Level 7 is outside the table, so this game gets no place; its score stops at 0. */
  KVVOvoraGameNew(7u);
  KVVOvoraGameScoreAdd(-1);
  CHECK(KVVOvoraGameScoreGet() == 0);
  CHECK(KVVOvoraGameEndOk() == -1);
  CHECK(KVVOvoraGameLoad(0u, "Kit Tester"));
  CHECK(KVVOvoraGameScoreGet() == 120);
  /* A failed load resets the 120 just restored. */
  CHECK(!KVVOvoraGameLoad(0u, "Nobody at all"));
  CHECK(KVVOvoraGameScoreGet() == 0);

  KVVOvoraFInit();
  CHECK(KVVOvoraComplNumbGet() == 0u && KVVOvoraValGet(0u, 1u) == 0);
  CHECK(same(KVVOvoraLastNameGet(), "Kit"));

  /* A new start reads the table back from the file. */
  KVVOvoraInit(5u, 2u, NULL);
  CHECK(KVVOvoraValGet(0u, 1u) == 120 && same(KVVOvoraNameGet(0u, 1u), "Kit"));
  KVVOvoraFInit();
  return NULL;
}

void kit_session_write(void) {
  static const struct {
    uint32_t level;
    int32_t score;
    const char* name;
  } games[] = {{0u, 500, "Ann"},   {0u, 900, "Ben"},  {1u, 300, "Cleo"},
               {2u, 1200, "Dan"},  {2u, 1200, "Eve"}, {0u, 650, "Fay"},
               {1u, 40, "G\xE9za"}};
  unsigned i;
  KVVOvoraInit(KIT_ENTRIES, KIT_LEVELS, "Nobody");
  KVVOvoraClear("Nobody");
  for (i = 0; i < sizeof games / sizeof games[0]; ++i) {
    int32_t place;
    KVVOvoraGameNew(games[i].level);
    KVVOvoraGameScoreAdd(games[i].score);
    place = KVVOvoraGameEndOk();
    /* A negative place would become a huge index. */
    if (place >= 0)
      KVVOvoraNameSet((uint32_t)place, games[i].name, games[i].level);
  }
  KVVOvoraGameNew(2u);
  KVVOvoraGameScoreAdd(777);
  KVVOvoraGameSave("Rita");
  KVVOvoraFInit();
}
