// The subcommands of the ruvoreviv tool. Each takes the arguments after
// its name, writes results to standard output and problems to standard
// error, and returns the process's exit status. 64 is a usage error.
#pragma once

#include <string>
#include <vector>

namespace ruvoreviv::tools {

constexpr int kUsageError = 64;

// Each command's synopsis, the same in the main help, in the command's
// own help and in its usage errors. Macros, so that the help texts can
// take them in as literals.
#define RUVOREVIV_SIGN_CONFIG_SYNOPSIS "sign-config [--check] FILE"
#define RUVOREVIV_SHOW_SYNOPSIS "show FILE [--json] [--as table|game]"
#define RUVOREVIV_VERIFY_PAYLOAD_SYNOPSIS \
  "verify-payload [VALUE] [--signing-string S] [--json]"

// Reports a usage error of command: the problem, the command's synopsis
// and where to read more, on standard error. Returns kUsageError.
int usageError(const char* command, const std::string& problem);

// "none", "2: a, b": the operands a command got, for usage errors.
std::string describeOperands(const std::vector<std::string>& operands);

int signConfigCommand(const std::vector<std::string>& arguments);
int showCommand(const std::vector<std::string>& arguments);
int verifyPayloadCommand(const std::vector<std::string>& arguments);

}  // namespace ruvoreviv::tools
