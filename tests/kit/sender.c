/* A game's session that ends with the send page: one placed game, then
 * KVVOvoraSend. Run beside the library, with RUvoreViv.ini signed. */
#include "ruvoreviv.h"

int main(void) {
  KVVOvoraInit(5u, 1u, "Nobody");
  KVVOvoraClear("Nobody");
  KVVOvoraGameNew(0u);
  KVVOvoraGameScoreAdd(4242);
  if (KVVOvoraGameEndOk() != 0) return 1;
  if (!KVVOvoraNameSet(0u, "Studio", 0u)) return 1;
  KVVOvoraSend();
  KVVOvoraFInit();
  return 0;
}
