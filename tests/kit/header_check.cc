// The public header as a C++11 game sees it: C linkage, the same calls.
// Compiled with -pedantic -Werror; never linked.
#include "ruvoreviv.h"

static_assert(sizeof(bool) == 1, "bool crosses the interface as one byte");

int headerCheckCalls() {
  KVVOvoraInit(10u, 3u, nullptr);
  int32_t sum = KVVOvoraValGet(0u, 0u) + KVVOvoraGameScoreGet();
  if (KVVOvoraNameSet(0u, "Ann", 0u)) sum += KVVOvoraNameGet(0u, 0u)[0];
  KVVOvoraFInit();
  return sum;
}
