// The two kinds of CheckedFile the library keeps in its directory: the
// table file (magic "HS_3"), which holds the whole ScoreTable with an
// offset table so that it reads into tables of other dimensions, and the
// game file (magic "ST_3"), which holds one ScoreRecord. Records travel byte
// for byte, score words included.
#pragma once

#include "platform/files.h"
#include "storage/checked_file.h"
#include "scores/score_record.h"
#include "scores/score_table.h"

namespace ruvoreviv {

constexpr const char* kTableFileName = "RUvoreViv.sav";
constexpr char kTableMagic[4] = {'H', 'S', '_', '3'};
constexpr char kGameMagic[4] = {'S', 'T', '_', '3'};

// Refused before any call, with no file touched, when the table holds no
// grid or more entries than a file holds, OutOfMemory when its image
// cannot be had; otherwise as writeCheckedFile says.
PlatformResult writeTableFile(Files& files, const char* directory,
                              const ScoreTable& table, const char* name);

// Sets every entry of a table as allocate made it (or one without a grid):
// the area the table shares with a valid file, and lastName, from the
// file; every other entry fresh, with level 0, defaultName and tick. A
// missing file, or one that is invalid, points outside itself, or cannot
// be read to its end, leaves every entry fresh and lastName as it was.
// Succeeds when the file was read; a failure names the call that failed,
// or is kRefused for a file that fails its checks. A file of the table's
// own dimensions in the layout writeTableFile makes is read straight into
// the grid.
PlatformResult loadTable(Files& files, const char* directory, ScoreTable& table,
                         const char* name, const char* defaultName,
                         uint32_t tick,
                         Lookup lookup = Lookup::FolderThenCurrent);

PlatformResult writeGameFile(Files& files, const char* directory,
                             const ScoreRecord& record, const char* name);

// Replaces all 76 bytes of record from a valid file of at least 88 bytes;
// otherwise the record is not touched, and the failure says why, as for
// loadTable.
PlatformResult readGameFile(Files& files, const char* directory,
                            ScoreRecord& record, const char* name,
                            Lookup lookup = Lookup::FolderThenCurrent);

}  // namespace ruvoreviv
