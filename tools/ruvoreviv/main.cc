// ruvoreviv: the command-line tool for those who ship a game with the
// library and those who receive its scores.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "ruvoreviv.h"
#include "ruvoreviv/commands.h"

namespace ruvoreviv::tools {

// A command other than the first two gets the verify-payload synopsis, so a new command needs its
// own branch here. Returns the exit status, letting callers report and leave in one statement.
int usageError(const char* command, const std::string& problem) {
  const char* synopsis =
      strcmp(command, "sign-config") == 0 ? RUVOREVIV_SIGN_CONFIG_SYNOPSIS
      : strcmp(command, "show") == 0      ? RUVOREVIV_SHOW_SYNOPSIS
                                          : RUVOREVIV_VERIFY_PAYLOAD_SYNOPSIS;
  fprintf(stderr,
          "ruvoreviv %s: %s\nusage: ruvoreviv %s\n'ruvoreviv %s --help' "
          "tells more.\n",
          command, problem.c_str(), synopsis, command);
  return kUsageError;
}

// Shows what was taken as operands, which exposes an unquoted path with a space: two operands a
// and b read "2: a, b".
std::string describeOperands(const std::vector<std::string>& operands) {
  if (operands.empty()) return "none";
  std::string text = std::to_string(operands.size()) + ":";
  for (size_t i = 0; i < operands.size(); ++i) {
    text += (i ? ", " : " ") + operands[i];
  }
  return text;
}

}  // namespace ruvoreviv::tools

namespace {

using namespace ruvoreviv::tools;

// Two steps are needed because # does not expand its argument. RUVOREVIV_TEXT expands the version
// macro first; using RUVOREVIV_STRINGIFY directly would yield the macro's name.
#define RUVOREVIV_STRINGIFY(x) #x
#define RUVOREVIV_TEXT(x) RUVOREVIV_STRINGIFY(x)
// Adjacent literals join at compile time, so components 1, 2 and 3 become "1.2.3". Each component
// must expand to a plain number, not an expression.
constexpr const char kVersion[] =
    RUVOREVIV_TEXT(RUVOREVIV_VERSION_MAJOR) "." RUVOREVIV_TEXT(
        RUVOREVIV_VERSION_MINOR) "." RUVOREVIV_TEXT(RUVOREVIV_VERSION_PATCH);

// What a game built with this kit sends where. The development builds say
// plainly that anyone can sign for their portal: the string is published.
void printVersion() {
  printf("ruvoreviv %s\n", kVersion);
  printf("portal: %s%s\n", RUVOREVIV_PORTAL_ORIGIN,
         RUVOREVIV_EXAMPLE_PORTAL ? " (the example portal)" : "");
  if (RUVOREVIV_DEVELOPMENT_SIGNING) {
    puts(
        "signing string: the public development string, which the\n"
        "  documentation shows; a real portal needs a build of its own\n"
        "  (docs/tools.md, \"A distributor's own build\")");
  } else {
    puts("signing string: the distributor's own");
  }
}

// The caller picks the stream: stdout when help was asked for, stderr after a mistake, so that
// error text does not mix with output being piped.
void printUsage(FILE* out) {
  fprintf(out,
          "usage: ruvoreviv COMMAND [ARGUMENTS]\n"
          "       ruvoreviv --version\n"
          "\n"
          "commands:\n"
          "  %s\n"
          "      write FILE.crc, the companion the library needs beside\n"
          "      RUvoreViv.ini; --check verifies an existing pair\n"
          "  %s\n"
          "      check a table file (RUvoreViv.sav) or a saved game and\n"
          "      print what it holds\n"
          "  %s\n"
          "      check a posted Data1 value (or a whole form body on\n"
          "      standard input) and print the score document\n"
          "\n"
          "'ruvoreviv COMMAND --help' tells more about each.\n",
          RUVOREVIV_SIGN_CONFIG_SYNOPSIS, RUVOREVIV_SHOW_SYNOPSIS,
          RUVOREVIV_VERIFY_PAYLOAD_SYNOPSIS);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fputs("ruvoreviv: no command given\n\n", stderr);
    printUsage(stderr);
    return kUsageError;
  }
  std::string command = argv[1];
  // The check of argc above keeps argv + 2 within the array's end; with a command alone the vector
  // is empty.
  std::vector<std::string> arguments(argv + 2, argv + argc);
  if (command == "--help" || command == "-h" || command == "help") {
    printUsage(stdout);
    return 0;
  }
  if (command == "--version") {
    printVersion();
    return 0;
  }
  // Each command receives only what follows its name, and its return value becomes the exit
  // status.
  if (command == "sign-config") return signConfigCommand(arguments);
  if (command == "show") return showCommand(arguments);
  if (command == "verify-payload") return verifyPayloadCommand(arguments);
  fprintf(stderr, "ruvoreviv: unknown command '%s'\n\n", command.c_str());
  printUsage(stderr);
  return kUsageError;
}
