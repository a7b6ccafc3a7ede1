// TemplateExpander turns a template, a run of bytes in which placeholders of
// the form %NAME% stand, into output bytes written through a sink. It knows
// no placeholder of its own: a table handed in with each call names the
// callback behind each placeholder, which writes the placeholder's value
// and may open, repeat and close loops over stretches of the template.
// It cannot fail on its input: unknown names and malformed placeholders pass
// into the output as they stood, a placeholder cut off by the end is dropped.
#pragma once

#include <stdint.h>

#include "common/byte_buffer.h"

namespace ruvoreviv {

struct ReportContext;

// Receives every output byte, in order; context is the sink's own.
using OutputSink = void (*)(const uint8_t* bytes, uint32_t count,
                            void* context);

// The one sink of the library: appends to the ByteBuffer that is its
// context. The expander hands it runs of text, not single bytes.
void appendToBuffer(const uint8_t* bytes, uint32_t count, void* context);

// What a callback asks of the expansion. Any other value acts as LoopNone.
enum LoopAction : int32_t {
  LoopOpen = 0,    // a loop whose body starts after this placeholder
  LoopClose = 1,   // closes the innermost open loop
  LoopRepeat = 2,  // scans the innermost loop's body once more
  LoopNone = 3,
};

// Writes the placeholder's value, if it has one, through the sink; the
// context is the one handed to expand.
using PlaceholderCallback = LoopAction (*)(OutputSink sink, void* sinkContext,
                                           ReportContext* context);

struct PlaceholderEntry {
  const char* name;  // without the percent signs
  PlaceholderCallback callback;
};

// Expands the template through the table (rows in search order; the first
// row of a name wins) into the sink. Loops still open at the end are
// discarded. Should an open loop not fit in memory, the expansion stops
// there: output already written stays, nothing after it follows.
void expand(const uint8_t* templateBytes, uint32_t templateLength,
            OutputSink sink, void* sinkContext, const PlaceholderEntry* table,
            uint32_t rowCount, ReportContext* context);

}  // namespace ruvoreviv
