// The subcommands of the ruvoreviv tool. main.cc parses the command line
// (CLI11) into a command's options; each command writes results to standard
// output and problems to standard error, and returns the process's exit
// status. 64 is a usage error.
#pragma once

#include <string>
#include <vector>

namespace ruvoreviv::tools {

constexpr int kUsageError = 64;

// Each command's synopsis, the same in the main help, in the command's
// own help and in its usage errors. Macros, so that the help texts can
// take them in as literals.
#define RUVOREVIV_SIGN_CONFIG_SYNOPSIS "sign-config [--check] FILE"
#define RUVOREVIV_SHOW_SYNOPSIS \
  "show FILE|FOLDER [--player NAME] [--json] [--as table|game]"
#define RUVOREVIV_VERIFY_PAYLOAD_SYNOPSIS \
  "verify-payload [VALUE] [--signing-string S] [--json]"

// What every command's command line holds: --help, and the operands in
// their order (files or values), however many were given.
struct CommandLine {
  bool help = false;
  std::vector<std::string> operands;
};

struct SignConfigOptions : CommandLine {
  bool check = false;
};

struct ShowOptions : CommandLine {
  bool json = false;
  // --player given, with its name: a game's folder then stands for that
  // player's saved game.
  bool playerGiven = false;
  std::string player;
  // --as given, with its word: empty when it came without one.
  bool asGiven = false;
  std::string as;
};

struct VerifyPayloadOptions : CommandLine {
  bool json = false;
  // --signing-string given, with its value: empty when it came without one.
  bool signingStringGiven = false;
  std::string signingString;
};

// Reports a usage error of command: the problem, the command's synopsis
// and where to read more, on standard error. Returns kUsageError.
int usageError(const char* command, const std::string& problem);

// "none", "2: a, b": the operands a command got, for usage errors.
std::string describeOperands(const std::vector<std::string>& operands);

int signConfigCommand(const SignConfigOptions& options);
int showCommand(const ShowOptions& options);
int verifyPayloadCommand(const VerifyPayloadOptions& options);

}  // namespace ruvoreviv::tools
