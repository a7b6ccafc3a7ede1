// The console reporter of the native benchmarks, with the context line that
// matters: how the code being timed was built. Debian builds the benchmark
// library itself without NDEBUG, so its own context always warns that "the
// library was built as DEBUG"; that says nothing of the code measured here,
// and a warning that is always there hides the one that counts. This one
// says whether the benchmark program, and so the library code linked into
// it, was compiled with optimisation.
#pragma once

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

namespace bench {

class ContextReporter : public benchmark::ConsoleReporter {
 public:
  using ConsoleReporter::ConsoleReporter;

  bool ReportContext(const Context& context) override {
    std::ostream& errors = GetErrorStream();
    std::ostringstream said;
    SetErrorStream(&said);
    bool ready = ConsoleReporter::ReportContext(context);
    SetErrorStream(&errors);
    std::istringstream lines(said.str());
    for (std::string line; std::getline(lines, line);) {
      if (line.find("Library was built as DEBUG") == std::string::npos)
        errors << line << '\n';
    }
#ifdef __OPTIMIZE__
    errors << "The code measured is compiled with optimisation.\n";
#else
    errors << "***WARNING*** The code measured is compiled without "
              "optimisation: its times are not the shipped library's.\n";
#endif
    return ready;
  }
};

}  // namespace bench
