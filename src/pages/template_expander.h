// TemplateExpander turns a template, a run of bytes in which placeholders of
// the form %NAME% stand, into output bytes written through a sink. It knows
// no placeholder of its own: a table handed in with each call says whether
// a name stands for a fixed text, a text of the ReportContext or a callback;
// callbacks may open, repeat and close loops over stretches of the template.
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

using PlaceholderCallback = LoopAction (*)(OutputSink sink, void* sinkContext,
                                           ReportContext* context);

enum class PlaceholderKind : uint8_t {
  Callback = 0,
  FixedText = 1,    // a fixed-width text in process-wide storage
  ContextText = 2,  // a terminated text field inside the ReportContext
};

// A fixed-width text field, read when the placeholder is met up to its
// first zero byte or its width.
struct FixedTextSource {
  const char* (*field)();
  uint32_t width;
};

// The target of a row, by its kind.
union PlaceholderTarget {
  constexpr PlaceholderTarget(PlaceholderCallback c) : callback(c) {}
  constexpr PlaceholderTarget(const FixedTextSource* t) : fixedText(t) {}
  constexpr PlaceholderTarget(uintptr_t offset) : contextOffset(offset) {}

  PlaceholderCallback callback;
  const FixedTextSource* fixedText;
  uintptr_t contextOffset;  // byte offset of the field in ReportContext
};

struct PlaceholderEntry {
  const char* name;  // without the percent signs
  PlaceholderTarget target;
  PlaceholderKind kind;
};

enum ScannerMode : uint32_t { InText = 0, InName = 1 };

// One open loop: the mode to resume in and the byte just past the closing
// percent sign of the placeholder that opened it.
struct LoopFrame {
  uint32_t mode;
  const uint8_t* resume;
};

// Open loops, innermost on top, their frames end to end in a ByteBuffer's
// storage, which the stack owns. A pop keeps the storage for the next push.
struct FrameStack {
  ByteBuffer frames;
};

// False, with the stack unchanged, when storage cannot be had.
bool pushFrame(FrameStack& stack, const LoopFrame& frame);
// The top frame, or null when no loop is open.
const LoopFrame* topFrame(const FrameStack& stack);
void popFrame(FrameStack& stack);

// Expands the template through the table (rows in search order; the first
// row of a name wins) into the sink. Frames still open at the end are
// discarded. Should a loop frame not fit in memory, the expansion stops
// there: output already written stays, nothing after it follows.
void expand(const uint8_t* templateBytes, uint32_t templateLength,
            OutputSink sink, void* sinkContext, const PlaceholderEntry* table,
            uint32_t rowCount, ReportContext* context);

}  // namespace ruvoreviv
