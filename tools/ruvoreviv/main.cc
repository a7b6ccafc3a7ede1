// ruvoreviv: the command-line tool for those who ship a game with the
// library and those who receive its scores.
#include <stdio.h>
#include <string.h>

#include <CLI/CLI.hpp>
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

// A command of the tool: its name, and the options and flags common to
// all. Each prints its own help; what CLI11 does not know is collected, so
// that the tool tells it in its own words.
CLI::App* addCommand(CLI::App& app, const char* name, CommandLine& line,
                     const char* operands) {
  CLI::App* command = app.add_subcommand(name);
  command->set_help_flag();
  command->allow_extras();
  command->add_flag("-h,--help", line.help);
  command->add_option(operands, line.operands);
  return command;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fputs("ruvoreviv: no command given\n\n", stderr);
    printUsage(stderr);
    return kUsageError;
  }
  CLI::App app;
  // A path such as /tmp/x is an operand on Windows too (the commands are
  // run under wine with such paths), never a "/option"; the commands made
  // later take the same rule.
  app.allow_windows_style_options(false);
  app.set_help_flag();
  app.allow_extras();
  app.require_subcommand(0, 1);
  bool help = false;
  bool version = false;
  app.add_flag("-h,--help", help);
  app.add_flag("--version", version);

  SignConfigOptions signConfig;
  CLI::App* signConfigApp = addCommand(app, "sign-config", signConfig, "FILE");
  signConfigApp->add_flag("--check", signConfig.check);

  ShowOptions show;
  CLI::App* showApp = addCommand(app, "show", show, "FILE|FOLDER");
  showApp->add_flag("--json", show.json);
  CLI::Option* player = showApp->add_option("--player", show.player);
  CLI::Option* as = showApp->add_option("--as", show.as)->expected(0, 1);

  VerifyPayloadOptions verify;
  CLI::App* verifyApp = addCommand(app, "verify-payload", verify, "VALUE");
  verifyApp->add_flag("--json", verify.json);
  CLI::Option* signing =
      verifyApp->add_option("--signing-string", verify.signingString)
          ->expected(0, 1);

  CLI::App* parsed = nullptr;
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const std::string command = argv[1];
    return usageError(command.c_str(), error.what());
  }
  for (CLI::App* command : {signConfigApp, showApp, verifyApp}) {
    if (command->parsed()) parsed = command;
  }
  if (parsed == nullptr) {
    std::vector<std::string> rest = app.remaining();
    if (help || (!rest.empty() && rest[0] == "help")) {
      printUsage(stdout);
      return 0;
    }
    if (version) {
      printVersion();
      return 0;
    }
    fprintf(stderr, "ruvoreviv: unknown command '%s'\n\n",
            rest.empty() ? "" : rest[0].c_str());
    printUsage(stderr);
    return kUsageError;
  }
  const CommandLine& line = parsed == signConfigApp ? signConfig
                            : parsed == showApp
                                ? static_cast<CommandLine&>(show)
                                : verify;
  // An operand that looks like an option, as the commands always took it.
  for (const std::string& extra : parsed->remaining()) {
    if (!line.help && extra.size() > 1 && extra[0] == '-') {
      return usageError(parsed->get_name().c_str(), "unknown option " + extra);
    }
  }
  if (parsed == signConfigApp) return signConfigCommand(signConfig);
  if (parsed == showApp) {
    show.asGiven = as->count() > 0;
    show.playerGiven = player->count() > 0;
    return showCommand(show);
  }
  verify.signingStringGiven = signing->count() > 0;
  return verifyPayloadCommand(verify);
}
