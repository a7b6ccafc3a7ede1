// What `ruvoreviv show` finds in a table file or a game file: the library's
// checks one by one (header, size, magic, checksum, then the layout its
// readers need), which of them fails, and, for a valid file, its contents
// as the library's own reader loads them.
#pragma once

#include <stdint.h>

#include <ostream>
#include <string>
#include <vector>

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
  std::vector<std::vector<ScoreRecord>> levels;  // rows, best first
  ScoreRecord game{};
};

// The kind the library expects under this file name: Table for
// RUvoreViv.sav, Game for RUvoreViv_<name>.sav, Unknown for any other.
FileKind kindByName(const std::string& path);

// Runs every check. expected Unknown accepts either kind of file.
FileReport examineFile(const std::string& path, FileKind expected);

void printReport(const FileReport& report, std::ostream& out);
void printReportJson(const FileReport& report, std::ostream& out);

// 0 for a valid file, 1 for a file that fails a check, 2 for one that
// cannot be read.
int reportStatus(const FileReport& report);

}  // namespace ruvoreviv::tools
