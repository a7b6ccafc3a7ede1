/* The public header as a C99 game sees it: every function called with the
 * documented argument types. Compiled with -pedantic -Werror; never linked. */
#include "ruvoreviv.h"

typedef char bool_is_one_byte[sizeof(bool) == 1 ? 1 : -1];

int header_check_calls(void);

int header_check_calls(void) {
  const char* name;
  int32_t sum = 0;
  KVVOvoraInit(10u, 3u, "Nobody");
  sum += (int32_t)(KVVOvoraVOvoraNumbGet() + KVVOvoraComplNumbGet());
  sum += KVVOvoraValGet(0u, 1u);
  name = KVVOvoraNameGet(0u, 1u);
  sum += name[0];
  sum += KVVOvoraNameSet(0u, "Ann", 1u) ? 1 : 0;
  sum += KVVOvoraLastNameGet()[0];
  sum += KVVOvoraClear(NULL) ? 1 : 0;
  KVVOvoraGameNew(2u);
  KVVOvoraGameScoreAdd(-5);
  sum += KVVOvoraGameScoreGet();
  sum += KVVOvoraGameSave("Ann") ? 1 : 0;
  sum += KVVOvoraGameLoad(2u, "Ann") ? 1 : 0;
  sum += KVVOvoraGameEndOk();
  KVVOvoraLook();
  KVVOvoraSend();
#if !defined(_WIN32)
  KVVOvoraMouseEventAdd(-1, 2, true);
  KVVOvoraKeyDownAdd(false);
#endif
  KVVOvoraFInit();
  return sum;
}
