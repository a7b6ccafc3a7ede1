// Arbitrary templates through a table whose callbacks open, repeat and
// close loops: the expansion always ends, and every byte it writes comes
// from the template or the table.
#include <stdint.h>
#include <stdlib.h>

#include "pages/template_expander.h"

namespace {

struct Run {
  uint32_t repeats;
  uint64_t written;
};
Run run;

ruvoreviv::LoopAction openLoop(ruvoreviv::OutputSink, void*,
                               ruvoreviv::ReportContext*) {
  return ruvoreviv::LoopOpen;
}

// Repeats a bounded number of times in all, so nested loops stay small.
ruvoreviv::LoopAction cycleLoop(ruvoreviv::OutputSink, void*,
                                ruvoreviv::ReportContext*) {
  return ++run.repeats <= 16 ? ruvoreviv::LoopRepeat : ruvoreviv::LoopClose;
}

ruvoreviv::LoopAction closeLoop(ruvoreviv::OutputSink, void*,
                                ruvoreviv::ReportContext*) {
  return ruvoreviv::LoopClose;
}

ruvoreviv::LoopAction writeValue(ruvoreviv::OutputSink sink, void* sinkContext,
                                 ruvoreviv::ReportContext*) {
  sink(reinterpret_cast<const uint8_t*>("value"), 5, sinkContext);
  return static_cast<ruvoreviv::LoopAction>(7);
}

// A fixed-width value: ten bytes of a longer text.
ruvoreviv::LoopAction writeFixed(ruvoreviv::OutputSink sink, void* sinkContext,
                                 ruvoreviv::ReportContext*) {
  sink(reinterpret_cast<const uint8_t*>("fixed text without a terminator"), 10,
       sinkContext);
  return ruvoreviv::LoopNone;
}

const ruvoreviv::PlaceholderEntry table[] = {
    {"OPEN", openLoop},    {"CYCLE", cycleLoop},  {"CLOSE", closeLoop},
    {"VALUE", writeValue}, {"FIXED", writeFixed},
};

void countBytes(const uint8_t*, uint32_t count, void*) { run.written += count; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  run = Run{};
  ruvoreviv::expand(data, static_cast<uint32_t>(size), countBytes, nullptr,
                    table, sizeof table / sizeof table[0], nullptr);
  // Each repeat rescans at most the whole template; each byte of it writes
  // at most its placeholder's longest text ("%"+30 letters+byte, or 10).
  uint64_t bound = (static_cast<uint64_t>(run.repeats) + 1) * (size + 1) * 32;
  if (run.written > bound) abort();
  return 0;
}
