// The two kinds of CheckedFile the library keeps in its directory: the
// table file (magic "HS_3"), which holds the whole ScoreTable with an
// offset table so that it reads into tables of other dimensions, and the
// game file (magic "ST_3"), which holds one ScoreRecord. Records travel byte
// for byte, score words included.
#pragma once

#include "platform/platform.h"
#include "scores/score_record.h"
#include "scores/score_table.h"

namespace ruvoreviv {

constexpr const char* kTableFileName = "RUvoreViv.sav";
constexpr char kTableMagic[4] = {'H', 'S', '_', '3'};
constexpr char kGameMagic[4] = {'S', 'T', '_', '3'};

// False, with no file touched, when the table holds no grid.
bool writeTableFile(Platform& platform, const char* directory,
                    const ScoreTable& table, const char* name);

// Reads a valid file over the table: its own dimensions stay, the common
// area of entries and lastName are replaced. A missing or invalid file,
// one whose slots or records lie outside it among them, changes nothing.
bool readTableFile(Platform& platform, const char* directory, ScoreTable& table,
                   const char* name);

// Fills a table that allocate made, and nothing has set since, from a
// valid file of the table's own dimensions in the layout writeTableFile
// makes: every entry and lastName, in one copy. False for any other file,
// with the entries still unset: the caller resets them and, where a file
// is there, reads it with readTableFile.
bool readWholeTableFile(Platform& platform, const char* directory,
                        ScoreTable& table, const char* name);

bool writeGameFile(Platform& platform, const char* directory,
                   const ScoreRecord& record, const char* name);

// Replaces all 76 bytes of record from a valid file of at least 88 bytes;
// otherwise the record is not touched.
bool readGameFile(Platform& platform, const char* directory,
                  ScoreRecord& record, const char* name);

}  // namespace ruvoreviv
