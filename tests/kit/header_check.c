/* The public header as a C99 game sees it: every function called with the
 * documented argument types, and every function type of the header taking
 * the function it names (a type that differs from the declaration is an
 * incompatible pointer, an error here). Compiled with -pedantic -Werror;
 * never linked. */
#include "ruvoreviv.h"

typedef char bool_is_one_byte[sizeof(bool) == 1 ? 1 : -1];

int header_check_calls(void);

int header_check_calls(void) {
  const char* name;
  int32_t sum = 0;
  KVVOvoraDataFolderSet("saves");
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

/* Each function through its own function type, as a game that loads the
 * library holds them. */
struct header_check_table {
  KVVOvoraInit_fn init;
  KVVOvoraFInit_fn fInit;
  KVVOvoraVOvoraNumbGet_fn entriesGet;
  KVVOvoraComplNumbGet_fn levelsGet;
  KVVOvoraValGet_fn valGet;
  KVVOvoraNameGet_fn nameGet;
  KVVOvoraNameSet_fn nameSet;
  KVVOvoraLastNameGet_fn lastNameGet;
  KVVOvoraClear_fn clear;
  KVVOvoraGameNew_fn gameNew;
  KVVOvoraGameScoreAdd_fn scoreAdd;
  KVVOvoraGameScoreGet_fn scoreGet;
  KVVOvoraGameSave_fn gameSave;
  KVVOvoraGameLoad_fn gameLoad;
  KVVOvoraGameEndOk_fn gameEndOk;
  KVVOvoraLook_fn look;
  KVVOvoraSend_fn send;
  KVVOvoraDataFolderSet_fn dataFolderSet;
#if !defined(_WIN32)
  KVVOvoraMouseEventAdd_fn mouseEventAdd;
  KVVOvoraKeyDownAdd_fn keyDownAdd;
#endif
};

extern const struct header_check_table header_check_functions;
const struct header_check_table header_check_functions = {
    KVVOvoraInit,          KVVOvoraFInit,        KVVOvoraVOvoraNumbGet,
    KVVOvoraComplNumbGet,  KVVOvoraValGet,       KVVOvoraNameGet,
    KVVOvoraNameSet,       KVVOvoraLastNameGet,  KVVOvoraClear,
    KVVOvoraGameNew,       KVVOvoraGameScoreAdd, KVVOvoraGameScoreGet,
    KVVOvoraGameSave,      KVVOvoraGameLoad,     KVVOvoraGameEndOk,
    KVVOvoraLook,          KVVOvoraSend,         KVVOvoraDataFolderSet,
#if !defined(_WIN32)
    KVVOvoraMouseEventAdd, KVVOvoraKeyDownAdd,
#endif
};
