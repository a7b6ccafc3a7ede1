// What `ruvoreviv show` finds in a table file or a game file: the library's
// checks one by one (header, size, magic, checksum, then the layout its
// readers need), which of them fails, and, for a valid file, its contents
// as the library's own reader loads them.
//
// The file is read once: every check, the library's reader and the entries
// shown judge the same bytes.
//
// A file states its own dimensions, and a few bytes can claim millions of
// levels: the report keeps the file's bytes and reads each entry through
// its slot when it is printed, so that its memory and its work follow the
// size of the file, never the counts the file claims.
#pragma once

#include <stdint.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "scores/score_record.h"

namespace ruvoreviv::tools {

enum class FileKind { Unknown, Table, Game };

struct FileCheck {
  std::string name;  // header, size, magic, checksum, layout, reader
  bool ok = false;
  std::string detail;
};

struct FileReport {
  std::string path;
  std::string readError;  // set when the file could not be read at all
  uint64_t size = 0;
  FileKind kind = FileKind::Unknown;  // by its magic
  std::vector<FileCheck> checks;
  bool valid = false;

  // Contents of a valid file.
  uint32_t levelCount = 0;
  uint32_t entriesPerLevel = 0;
  std::string lastName;
  std::string bytes;  // as read; a valid table's entries tableEntry reads
  ScoreRecord game{};
};

// At most this many levels without entries are listed one by one by
// printReportJson (a file of 0 entries per level may claim any number of
// levels); the rest are counted.
constexpr uint32_t kListedEmptyLevels = 16;

// The kind the library expects under this file name: Table for
// RUvoreViv.sav, Game for RUvoreViv_<name>.sav, Unknown for any other.
FileKind kindByName(const std::string& path);

// Reads the file at path once and runs every check on what it read.
// expected Unknown accepts either kind of file.
FileReport examineFile(const std::string& path, FileKind expected);

// The same checks over bytes read from path, the library's reader reading
// them as the file.
FileReport examineBytes(const std::string& path, std::string read,
                        FileKind expected);

// Entry (level, index) of a valid table file (both below its dimensions),
// read through its slot as the library's reader reads it.
ScoreRecord tableEntry(const FileReport& report, uint32_t level,
                       uint32_t index);

void printReport(const FileReport& report, std::ostream& out);
void printReportJson(const FileReport& report, std::ostream& out);

// 0 for a valid file, 1 for a file that fails a check, 2 for one that
// cannot be read.
int reportStatus(const FileReport& report);

}  // namespace ruvoreviv::tools
