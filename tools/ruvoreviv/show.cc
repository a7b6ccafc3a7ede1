// show: what a table file or a saved game holds, and whether the library
// accepts it.
#include <stdio.h>

#include <iostream>
#include <string>
#include <vector>

#include "ruvoreviv/commands.h"
#include "ruvoreviv/file_report.h"

namespace ruvoreviv::tools {
namespace {

// The exit statuses listed at the end repeat what reportStatus and usageError return; change them
// together.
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
    "--json prints the same, every entry included, for programs.\n"
    "The file is only read.\n"
    "\n"
    "exit status: 0 valid; 1 a check fails; 2 the file cannot be read;\n"
    "64 usage error.\n";

}  // namespace

int showCommand(const std::vector<std::string>& arguments) {
  bool json = false;
  FileKind expected = FileKind::Unknown;
  bool expectedGiven = false;
  std::vector<std::string> files;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      // Takes effect as soon as it is met: later arguments are not looked at, but a mistake before
      // it is reported first.
      fputs(kHelp, stdout);
      return 0;
    }
    if (argument == "--json") {
      json = true;
    } else if (argument == "--as" && i + 1 == arguments.size()) {
      // The missing value is caught ahead of the next branch, which steps to the following
      // argument without testing the bounds.
      return usageError("show", "--as needs table or game");
    } else if (argument == "--as") {
      // Advancing i uses up the value, so the loop does not take it for a file name.
      const std::string& kind = arguments[++i];
      if (kind == "table") {
        expected = FileKind::Table;
      } else if (kind == "game") {
        expected = FileKind::Game;
      } else {
        return usageError("show", "--as takes table or game, not " + kind);
      }
      expectedGiven = true;
    } else if (argument.size() > 1 && argument[0] == '-') {
      // A lone "-" has size 1 and does not come here; it is treated as a file name.
      return usageError("show", "unknown option " + argument);
    } else {
      files.push_back(argument);
    }
  }
  if (files.size() != 1) {
    return usageError("show", "expects one FILE, got " + describeOperands(files));
  }
  // An explicit --as wins over the name. A name of neither form gives Unknown, which accepts both
  // kinds.
  if (!expectedGiven) expected = kindByName(files[0]);
  FileReport report = examineFile(files[0], expected);
  if (json) {
    // With --json a read error also goes to stdout, as part of the object, so a program gets a
    // document in either case. Without it the error goes to stderr.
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
