// ruvoreviv: the command-line tool for those who ship a game with the
// library and those who receive its scores.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "ruvoreviv/commands.h"

namespace {

constexpr const char kUsage[] =
    "usage: ruvoreviv COMMAND [ARGUMENTS]\n"
    "\n"
    "commands:\n"
    "  sign-config FILE [--check]   write FILE.crc, the companion the library\n"
    "                               needs beside RUvoreViv.ini; --check\n"
    "                               verifies an existing pair\n"
    "  show FILE [--json] [--as table|game]\n"
    "                               check a table file (RUvoreViv.sav) or a\n"
    "                               saved game and print what it holds\n"
    "  verify-payload [VALUE] [--signing-string S] [--json]\n"
    "                               check a posted Data1 value (or a whole\n"
    "                               form body on standard input) and print\n"
    "                               the score document\n"
    "\n"
    "'ruvoreviv COMMAND --help' tells more about each.\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace ruvoreviv::tools;
  if (argc < 2) {
    fputs(kUsage, stderr);
    return kUsageError;
  }
  std::string command = argv[1];
  std::vector<std::string> arguments(argv + 2, argv + argc);
  if (command == "--help" || command == "-h" || command == "help") {
    fputs(kUsage, stdout);
    return 0;
  }
  if (command == "sign-config") return signConfigCommand(arguments);
  if (command == "show") return showCommand(arguments);
  if (command == "verify-payload") return verifyPayloadCommand(arguments);
  fprintf(stderr, "ruvoreviv: unknown command '%s'\n\n%s", command.c_str(),
          kUsage);
  return kUsageError;
}
