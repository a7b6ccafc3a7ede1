// show: what a table file or a saved game holds, and whether the library
// accepts it.
#include <stdio.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "ruvoreviv/commands.h"
#include "ruvoreviv/file_report.h"
#include "ruvoreviv/game_folder.h"

namespace ruvoreviv::tools {
namespace {

// Shown by --help. Its 16 levels repeat kListedEmptyLevels and its exit statuses repeat
// reportStatus, so a change to either needs one here.
constexpr const char kHelp[] =
    "usage: ruvoreviv " RUVOREVIV_SHOW_SYNOPSIS "\n"
    "\n"
    "Reads a table file (RUvoreViv.sav, magic HS_3) or a saved game\n"
    "(RUvoreViv_<player>.sav, magic ST_3) and runs the library's checks in\n"
    "its order: header (12 bytes at least), size (as the header states),\n"
    "magic (the kind the file name calls for, or the one --as names), and\n"
    "checksum; then the layout its reader needs. A file that fails any of\n"
    "them is ignored by the library, as if it were missing.\n"
    "\n"
    "For a valid file it prints the dimensions, lastName and, per level in\n"
    "rank order, each entry that holds a score: name, score, placement time\n"
    "(UTC), play time, mouse clicks, repeated keys and mouse path length.\n"
    "Levels in a row that hold no score print as one line. --json prints\n"
    "every entry, for programs; a table of 0 entries per level lists its\n"
    "first 16 levels and counts the rest in unlistedLevels.\n"
    "\n"
    "Given a game's FOLDER (where its library lies) it reads the file the\n"
    "library there reads: the table, or with --player NAME that player's\n"
    "saved game; from the player's own folder for that install\n"
    "(RUvoreViv/<folder name>-<digest> in their data folder) when it holds\n"
    "a valid one, as the library does, otherwise from FOLDER. The first\n"
    "line (\"file\" in JSON) names the file read.\n"
    "The file is only read.\n"
    "\n"
    "exit status: 0 valid; 1 a check fails; 2 the file cannot be read;\n"
    "64 usage error.\n";

}  // namespace

// Works out the expected kind and the file, has examineFile judge it, and takes the exit status
// from the report alone, so text and JSON output end with the same status.
int showCommand(const ShowOptions& options) {
  if (options.help) {
    fputs(kHelp, stdout);
    return 0;
  }
  FileKind expected = FileKind::Unknown;
  // --as may stand without a value, which leaves the text empty though the option was given;
  // caught here, it gets its own message rather than the one below that quotes the value.
  if (options.asGiven && options.as.empty()) {
    return usageError("show", "--as needs table or game");
  }
  if (options.as == "table") {
    expected = FileKind::Table;
  } else if (options.as == "game") {
    expected = FileKind::Game;
  } else if (options.asGiven) {
    return usageError("show", "--as takes table or game, not " + options.as);
  }
  const std::vector<std::string>& files = options.operands;
  if (files.size() != 1) {
    return usageError("show", "expects one FILE, got " + describeOperands(files));
  }
  std::string file = files[0];
  std::error_code error;
  // The error overload does not throw: a path that is missing or cannot be looked at counts as no
  // directory and goes on to examineFile, whose readError tells the failure.
  if (std::filesystem::is_directory(file, error)) {
    // Whether --player was given decides, not its text: null asks for the table, and even an empty
    // name asks for a saved game.
    file = fileTheLibraryReads(
        file, options.playerGiven ? &options.player : nullptr);
  } else if (options.playerGiven) {
    return usageError("show", "--player takes a game's FOLDER, not a file");
  }
  // Has to follow the folder lookup, since the kind comes from the name of the file found, not
  // from the folder typed. An explicit --as overrides the name.
  if (!options.asGiven) expected = kindByName(file);
  FileReport report = examineFile(file, expected);
  // JSON goes to standard output even for a file that could not be read; in text mode that failure
  // goes to standard error and standard output stays empty.
  if (options.json) {
    printReportJson(report, std::cout);
  } else if (!report.readError.empty()) {
    std::cerr << "ruvoreviv: " << report.path << " " << report.readError
              << "\n";
  } else {
    printReport(report, std::cout);
  }
  return reportStatus(report);
}

}  // namespace ruvoreviv::tools
