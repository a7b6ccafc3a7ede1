/* What a game does with the library, as a consumer of the installed kit
 * sees it: the header, an import library or -lruvoreviv, and the library
 * beside the program. No C library is needed, so that a program built for
 * the MSVC ABI without its runtime can run the same checks. */
#ifndef KIT_SESSION_H
#define KIT_SESSION_H

#include "ruvoreviv.h"

/* Plays a short session through every kind of call and checks each answer:
 * NULL when all hold, else the first check that failed. Run it in a fresh
 * directory: the library writes its files beside itself. */
const char* kit_session_check(void);

/* The session whose files other builds of the library must read: a table
 * of 3 levels of 4 entries and a game saved under "Rita". */
void kit_session_write(void);

/* Dimensions of the written table, for the reader. */
enum { KIT_ENTRIES = 4, KIT_LEVELS = 3 };

#endif
