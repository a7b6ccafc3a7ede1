/* RUvoreViv: a high-score library for casual games.
 *
 * The one header a game includes. It declares the 17 functions of
 * RUvoreViv.dll (32-bit and 64-bit Windows) and libruvoreviv.so (Linux),
 * the 18th that names the game's own data folder, and on Linux the two
 * through which the game reports its input. C99 and
 * C++11; link with the import library (libRUvoreViv.dll.a or RUvoreViv.lib)
 * or with -lruvoreviv, or load the library at run time and look the
 * functions up by name (or on Windows by the ordinal given with each).
 *
 * The rules that hold for every function:
 * - Call all of them from one thread: the one that called KVVOvoraInit.
 *   On Windows the library's mouse and keyboard hooks run on that thread,
 *   inside its message retrieval, and share the game in progress with the
 *   functions without a lock. The library starts no threads of its own.
 * - Strings are zero-terminated 8-bit text: on Windows in the ANSI code
 *   page; on Linux the library converts nothing and gives back the bytes it
 *   was given (so UTF-8 stays UTF-8), while its pages declare windows-1252,
 *   as on Windows. Names are kept to 32 bytes; longer ones are cut, on
 *   Linux between two characters when the name is UTF-8.
 * - Levels and indexes are unsigned and count from 0; a negative one is
 *   out of range. Index 0 of a level is its best entry.
 * - bool is one byte, non-zero for true. No function raises an exception,
 *   and none shows a message but the two page requests.
 * - Files go into the library's own directory: the table RUvoreViv.sav and
 *   the saved games RUvoreViv_<player>.sav. Each is replaced in one step
 *   (in a folder that takes no new file, rewritten in place); a save made
 *   while another process saves the same file returns false. Where that
 *   directory refuses a save outright (an install the player may not
 *   write), the file goes into RUvoreViv/<folder name>-<digest> in the
 *   user's data folder (Windows: local application data; Linux:
 *   $XDG_DATA_HOME or ~/.local/share), and is read from there from then on.
 *   KVVOvoraDataFolderSet names a folder of the game's own instead.
 */
#ifndef RUVOREVIV_H
#define RUVOREVIV_H

#include <stddef.h>
#include <stdint.h>
#if !defined(__cplusplus)
#include <stdbool.h>
#endif

#define RUVOREVIV_VERSION_MAJOR 1
#define RUVOREVIV_VERSION_MINOR 0
#define RUVOREVIV_VERSION_PATCH 0

/* RUVOREVIV_API: how the functions are linked. On Windows a game imports
 * them from the DLL; the library's own build (RUVOREVIV_BUILDING) exports
 * them through its module definition file. RUVOREVIV_CALL: the calling
 * convention, cdecl on 32-bit Windows (x64 has only one). */
#if defined(_WIN32)
#if defined(RUVOREVIV_BUILDING)
#define RUVOREVIV_API
#else
#define RUVOREVIV_API __declspec(dllimport)
#endif
#define RUVOREVIV_CALL __cdecl
#elif defined(__GNUC__)
#define RUVOREVIV_API __attribute__((visibility("default")))
#define RUVOREVIV_CALL
#else
#define RUVOREVIV_API
#define RUVOREVIV_CALL
#endif

#if defined(__cplusplus)
extern "C" {
#endif

/* ---- The table --------------------------------------------------------- */

/* @11. Starts the library: makes a table of levelCount levels with
 * entriesPerLevel entries each (0 counts as 1), every entry empty and named
 * defaultName (NULL: no name), then reads RUvoreViv.sav over it (entries
 * that fit, and the last name). Without that file, or with one that fails
 * its checks, the fresh table stands. Installs the mouse and keyboard hooks
 * on the calling thread (Windows; once, however often it is called). A
 * second call replaces the table without writing the old one. Dimensions
 * too large for the file or for memory leave no table: the table functions
 * then answer as before the first call. */
RUVOREVIV_API void RUVOREVIV_CALL KVVOvoraInit(uint32_t entriesPerLevel,
                                               uint32_t levelCount,
                                               const char* defaultName);

/* @18. Names the folder where the table and the saved games are read and
 * written (made when missing), in place of the library's directory; call
 * it before KVVOvoraInit. NULL or "" returns to the library's directory. A
 * table or game found only in the default places is read from there once
 * and saved into this folder. The configuration file stays beside the
 * library. A folder too long to hold the files in a path of 259 characters
 * counts as none. */
RUVOREVIV_API void RUVOREVIV_CALL KVVOvoraDataFolderSet(const char* folder);

/* @3. Ends the library's use: removes the hooks, writes RUvoreViv.sav and
 * releases the table. Without a table it writes nothing. Call it before the
 * game unloads the library (unloading without it still writes the table). */
RUVOREVIV_API void RUVOREVIV_CALL KVVOvoraFInit(void);

/* @10. Entries per level; 0 without a table. */
RUVOREVIV_API uint32_t RUVOREVIV_CALL KVVOvoraVOvoraNumbGet(void);

/* @2. Number of levels; 0 without a table. */
RUVOREVIV_API uint32_t RUVOREVIV_CALL KVVOvoraComplNumbGet(void);

/* @17. The score of entry index of level; 0 for an empty entry and when
 * either is out of range. */
RUVOREVIV_API int32_t RUVOREVIV_CALL KVVOvoraValGet(uint32_t index,
                                                    uint32_t level);

/* @14. The name of entry index of level, terminated even at 32 characters;
 * "" when either is out of range. The text belongs to the library: it
 * changes with the table and is valid until the next KVVOvoraInit or
 * KVVOvoraFInit. */
RUVOREVIV_API const char* RUVOREVIV_CALL KVVOvoraNameGet(uint32_t index,
                                                         uint32_t level);

/* @15. Renames entry index of level, and makes name (NULL: empty) the last
 * name, then writes RUvoreViv.sav. Returns false, changing nothing, when
 * either is out of range or there is no table; false too when the file
 * could not be written (the table in memory keeps the new name). */
RUVOREVIV_API bool RUVOREVIV_CALL KVVOvoraNameSet(uint32_t index,
                                                  const char* name,
                                                  uint32_t level);

/* @12. The last name: the name the next placed game is entered under. The
 * user's login name after KVVOvoraInit until a stored or set one replaces
 * it; "" before the first KVVOvoraInit. Never NULL; the text belongs to the
 * library and changes when the last name does. */
RUVOREVIV_API const char* RUVOREVIV_CALL KVVOvoraLastNameGet(void);

/* @1. Empties every entry of every level, naming them defaultName (NULL: no
 * name), keeps the last name, and writes RUvoreViv.sav. Returns false
 * without a table, and when the file could not be written. */
RUVOREVIV_API bool RUVOREVIV_CALL KVVOvoraClear(const char* defaultName);

/* ---- The game in progress ---------------------------------------------- */

/* @6. Starts a new game of level with a score of 0 and no activity. The
 * game in progress exists from the library's load on, with or without a
 * table. */
RUVOREVIV_API void RUVOREVIV_CALL KVVOvoraGameNew(uint32_t level);

/* @8. Adds delta (which may be negative) to the game's score. A sum below
 * 1 becomes 0, and so does one past the largest int32_t. */
RUVOREVIV_API void RUVOREVIV_CALL KVVOvoraGameScoreAdd(int32_t delta);

/* @9. The game's score, never negative. */
RUVOREVIV_API int32_t RUVOREVIV_CALL KVVOvoraGameScoreGet(void);

/* @7. Saves the game in progress as RUvoreViv_<playerName>.sav, where every
 * byte of the name other than an ASCII letter or digit becomes '_' (NULL
 * or "": RUvoreViv_null.sav). Returns false when the file could not be
 * written. */
RUVOREVIV_API bool RUVOREVIV_CALL KVVOvoraGameSave(const char* playerName);

/* @5. Restores the game saved under playerName and returns true. Without
 * such a file, or with one that fails its checks, starts a new game of
 * level instead and returns false. The file stays. */
RUVOREVIV_API bool RUVOREVIV_CALL KVVOvoraGameLoad(uint32_t level,
                                                   const char* playerName);

/* @4. Ends the game: enters it, under the last name, into the list of its
 * level by score (a tie goes to the newcomer) and writes RUvoreViv.sav.
 * Returns its place, 0 for the best, or -1 when every entry of its level
 * scores higher (or there is no table, or no such level). Empty entries
 * score 0, so any game makes a list that is not full. The game in progress
 * stays as it is: call KVVOvoraGameNew for the next one. To let the player
 * type a name, rename the entry at the returned place with KVVOvoraNameSet. */
RUVOREVIV_API int32_t RUVOREVIV_CALL KVVOvoraGameEndOk(void);

/* ---- The score pages --------------------------------------------------- */

/* Both need RUvoreViv.ini and its companion RUvoreViv.ini.crc (made with
 * `ruvoreviv sign-config`), in the current directory or the library's;
 * without them they show a message box and open nothing. They write
 * kv_vovora.html into the user's temporary directory and open it in the
 * default browser, with the images of RIDORuveza/ beside the library. They
 * return once the browser has been asked; the browser posts the form. */

/* @13. Opens the page that invites the player to the game portal. */
RUVOREVIV_API void RUVOREVIV_CALL KVVOvoraLook(void);

/* @16. Opens the page that sends the results, signed, to the portal; with
 * no entry above 0 in any level, the page that asks the player to play
 * first. */
RUVOREVIV_API void RUVOREVIV_CALL KVVOvoraSend(void);

/* ---- Function types, for loading the library at run time --------------- */

/* A game that loads the library (LoadLibraryA and GetProcAddress, or dlopen
 * and dlsym) instead of linking it types each function's address with
 * these: KVVOvoraInit_fn points to KVVOvoraInit, and so on, with the
 * calling convention above. */
typedef void(RUVOREVIV_CALL* KVVOvoraInit_fn)(uint32_t entriesPerLevel,
                                              uint32_t levelCount,
                                              const char* defaultName);
typedef void(RUVOREVIV_CALL* KVVOvoraDataFolderSet_fn)(const char* folder);
typedef void(RUVOREVIV_CALL* KVVOvoraFInit_fn)(void);
typedef uint32_t(RUVOREVIV_CALL* KVVOvoraVOvoraNumbGet_fn)(void);
typedef uint32_t(RUVOREVIV_CALL* KVVOvoraComplNumbGet_fn)(void);
typedef int32_t(RUVOREVIV_CALL* KVVOvoraValGet_fn)(uint32_t index,
                                                   uint32_t level);
typedef const char*(RUVOREVIV_CALL* KVVOvoraNameGet_fn)(uint32_t index,
                                                        uint32_t level);
typedef bool(RUVOREVIV_CALL* KVVOvoraNameSet_fn)(uint32_t index,
                                                 const char* name,
                                                 uint32_t level);
typedef const char*(RUVOREVIV_CALL* KVVOvoraLastNameGet_fn)(void);
typedef bool(RUVOREVIV_CALL* KVVOvoraClear_fn)(const char* defaultName);
typedef void(RUVOREVIV_CALL* KVVOvoraGameNew_fn)(uint32_t level);
typedef void(RUVOREVIV_CALL* KVVOvoraGameScoreAdd_fn)(int32_t delta);
typedef int32_t(RUVOREVIV_CALL* KVVOvoraGameScoreGet_fn)(void);
typedef bool(RUVOREVIV_CALL* KVVOvoraGameSave_fn)(const char* playerName);
typedef bool(RUVOREVIV_CALL* KVVOvoraGameLoad_fn)(uint32_t level,
                                                  const char* playerName);
typedef int32_t(RUVOREVIV_CALL* KVVOvoraGameEndOk_fn)(void);
typedef void(RUVOREVIV_CALL* KVVOvoraLook_fn)(void);
typedef void(RUVOREVIV_CALL* KVVOvoraSend_fn)(void);

#if !defined(_WIN32)
/* ---- Input (Linux only) ------------------------------------------------ */

/* Linux has no thread hooks: the game hands its pointer and key events to
 * the library from its event loop, and they count as the hooks count on
 * Windows. Call them between KVVOvoraInit and KVVOvoraFInit. */

/* Every pointer motion and button event, at (x, y) in screen coordinates;
 * buttonRelease is true when the event releases the left, right or middle
 * button. Adds the step to the mouse path; a release also counts a click
 * and brings the play time up to date. */
RUVOREVIV_API void RUVOREVIV_CALL KVVOvoraMouseEventAdd(int32_t x, int32_t y,
                                                        bool buttonRelease);

/* Every key press; repeat is true when it repeats a key already held
 * (auto-repeat). A repeat counts a keyboard message and brings the play
 * time up to date; the first press of a key counts nothing. */
RUVOREVIV_API void RUVOREVIV_CALL KVVOvoraKeyDownAdd(bool repeat);

typedef void(RUVOREVIV_CALL* KVVOvoraMouseEventAdd_fn)(int32_t x, int32_t y,
                                                       bool buttonRelease);
typedef void(RUVOREVIV_CALL* KVVOvoraKeyDownAdd_fn)(bool repeat);
#endif

#if defined(__cplusplus)
}
#endif

#endif /* RUVOREVIV_H */
