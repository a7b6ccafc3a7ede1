/* The consumer program of the kit tests.
 *
 *   ruvoreviv-consumer          checks a session; prints "ok" or the failed
 *                               check, and exits 0 or 1
 *   ruvoreviv-consumer write    leaves the table and a saved game
 *   ruvoreviv-consumer list     prints what it reads of them, then ends the
 *                               session, which writes the table again */
#include <stdio.h>
#include <string.h>

#include "session.h"

static void list(void) {
  uint32_t level, index;
  bool restored;
  KVVOvoraInit(KIT_ENTRIES, KIT_LEVELS, "Nobody");
  printf("%u levels of %u entries, last name \"%s\"\n",
         (unsigned)KVVOvoraComplNumbGet(), (unsigned)KVVOvoraVOvoraNumbGet(),
         KVVOvoraLastNameGet());
  for (level = 0; level < KIT_LEVELS; ++level) {
    for (index = 0; index < KIT_ENTRIES; ++index) {
      printf("level %u place %u: \"%s\" %d\n", (unsigned)level, (unsigned)index,
             KVVOvoraNameGet(index, level), (int)KVVOvoraValGet(index, level));
    }
  }
  restored = KVVOvoraGameLoad(0u, "Rita");
  printf("game of Rita: %s, score %d\n", restored ? "restored" : "missing",
         (int)KVVOvoraGameScoreGet());
  KVVOvoraFInit();
}

int main(int argc, char** argv) {
  const char* failed;
  if (argc == 2 && strcmp(argv[1], "write") == 0) {
    kit_session_write();
    return 0;
  }
  if (argc == 2 && strcmp(argv[1], "list") == 0) {
    list();
    return 0;
  }
  if (argc != 1) {
    fprintf(stderr, "usage: ruvoreviv-consumer [write|list]\n");
    return 64;
  }
  failed = kit_session_check();
  if (failed != NULL) {
    printf("failed: %s\n", failed);
    return 1;
  }
  printf("ok\n");
  return 0;
}
