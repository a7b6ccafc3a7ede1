// The subcommands of the ruvoreviv tool. Each takes the arguments after
// its name, writes results to standard output and problems to standard
// error, and returns the process's exit status. 64 is a usage error.
#pragma once

#include <string>
#include <vector>

namespace ruvoreviv::tools {

constexpr int kUsageError = 64;

int signConfigCommand(const std::vector<std::string>& arguments);
int showCommand(const std::vector<std::string>& arguments);
int verifyPayloadCommand(const std::vector<std::string>& arguments);

}  // namespace ruvoreviv::tools
