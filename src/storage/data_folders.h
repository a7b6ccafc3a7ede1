// Where the table file and the game files live. Beside the library, in its
// own folder, as long as that folder accepts them; a save that folder
// refuses outright (an install the player may not write, a read-only
// medium) goes into a folder of this user's for this install instead:
//   <user's data folder>/RUvoreViv/<library folder's name>-<digest>
// where the digest is of the library folder's whole path, so that two
// installs of one game stay apart and one install always finds its own.
// Reads follow the writes: a valid file in that per-user folder is the one
// read, and saved again there, so that an older list beside the library
// never comes back. A game may name a folder of its own instead; files
// found only in the default places are then read once from there and saved
// into it.
//
// The configuration file and the pages keep to the library folder.
#pragma once

#include <stdint.h>

#include "platform/platform.h"
#include "scores/score_record.h"
#include "scores/score_table.h"

namespace ruvoreviv {

struct DataFolders {
  char named[kPathSize];  // the game's folder; empty: none
  char user[kPathSize];   // the per-user folder; empty when there is none
  bool userAsked;         // user holds the host's answer
  bool tableInUser;       // the table is read from and saved to user
};

// Names the game's folder (null or empty: none). A trailing separator is
// dropped; a folder with no room left in a path for a file name in it is
// taken as none, so that saves stay where they can be made.
void nameDataFolder(DataFolders& folders, const char* folder);

// The per-user folder of the library folder under base (the user's data
// folder) into out; false, with out empty, when it does not fit or the
// library folder is unknown.
bool perUserFolder(char* out, uint32_t size, const char* base,
                   const char* libraryFolder);

// Makes folder and every missing folder above it; the result is the last
// one's.
PlatformResult createFolders(Files& files, const char* folder);

// Whether a save failed because the folder takes neither a new file nor a
// rewrite of the one there, as opposed to another writer at work or a
// failure after the file was opened.
bool refusedByFolder(PlatformResult result);

// The table file, from the game's folder or the default places; one found
// only in a default place is saved into the game's folder at once. As
// loadTable says otherwise.
PlatformResult loadTableFile(DataFolders& folders, Platform& platform,
                             const char* libraryFolder, ScoreTable& table,
                             const char* defaultName, uint32_t tick);
// Saves the table where it was last read or saved, falling back from the
// library folder as above.
PlatformResult saveTableFile(DataFolders& folders, Platform& platform,
                             const char* libraryFolder,
                             const ScoreTable& table);

PlatformResult loadGameFile(DataFolders& folders, Platform& platform,
                            const char* libraryFolder, ScoreRecord& record,
                            const char* playerName);
PlatformResult saveGameFile(DataFolders& folders, Platform& platform,
                            const char* libraryFolder,
                            const ScoreRecord& record, const char* playerName);

}  // namespace ruvoreviv
