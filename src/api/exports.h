// The exported interface of the library: plain cdecl functions, exported by
// name without decoration. Strings are zero-terminated 8-bit text; a bool is
// one byte, non-zero for true. No exception crosses these functions.
#pragma once

#include <stdint.h>

#if defined(_WIN32)
#define RUVOREVIV_EXPORT extern "C"
#define RUVOREVIV_CALL __cdecl
#else
#define RUVOREVIV_EXPORT extern "C" __attribute__((visibility("default")))
#define RUVOREVIV_CALL
#endif

RUVOREVIV_EXPORT bool RUVOREVIV_CALL KVVOvoraClear(const char* defaultName);
RUVOREVIV_EXPORT uint32_t RUVOREVIV_CALL KVVOvoraComplNumbGet();
RUVOREVIV_EXPORT void RUVOREVIV_CALL KVVOvoraFInit();
RUVOREVIV_EXPORT int32_t RUVOREVIV_CALL KVVOvoraGameEndOk();
RUVOREVIV_EXPORT bool RUVOREVIV_CALL KVVOvoraGameLoad(uint32_t level,
                                                      const char* playerName);
RUVOREVIV_EXPORT void RUVOREVIV_CALL KVVOvoraGameNew(uint32_t level);
RUVOREVIV_EXPORT bool RUVOREVIV_CALL KVVOvoraGameSave(const char* playerName);
RUVOREVIV_EXPORT void RUVOREVIV_CALL KVVOvoraGameScoreAdd(int32_t delta);
RUVOREVIV_EXPORT int32_t RUVOREVIV_CALL KVVOvoraGameScoreGet();
RUVOREVIV_EXPORT uint32_t RUVOREVIV_CALL KVVOvoraVOvoraNumbGet();
RUVOREVIV_EXPORT void RUVOREVIV_CALL KVVOvoraInit(uint32_t entriesPerLevel,
                                                  uint32_t levelCount,
                                                  const char* defaultName);
RUVOREVIV_EXPORT const char* RUVOREVIV_CALL KVVOvoraLastNameGet();
RUVOREVIV_EXPORT void RUVOREVIV_CALL KVVOvoraLook();
RUVOREVIV_EXPORT const char* RUVOREVIV_CALL KVVOvoraNameGet(uint32_t index,
                                                            uint32_t level);
RUVOREVIV_EXPORT bool RUVOREVIV_CALL KVVOvoraNameSet(uint32_t index,
                                                     const char* name,
                                                     uint32_t level);
RUVOREVIV_EXPORT void RUVOREVIV_CALL KVVOvoraSend();
RUVOREVIV_EXPORT int32_t RUVOREVIV_CALL KVVOvoraValGet(uint32_t index,
                                                       uint32_t level);
