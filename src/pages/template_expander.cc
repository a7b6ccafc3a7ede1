#include "pages/template_expander.h"

#include <string.h>

namespace ruvoreviv {
namespace {

constexpr uint32_t kMaxNameLength = 30;

bool isNameCharacter(uint8_t byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
         byte == '_';
}

const PlaceholderEntry* findRow(const PlaceholderEntry* table,
                                uint32_t rowCount, const uint8_t* name,
                                uint32_t length) {
  for (uint32_t row = 0; row < rowCount; ++row) {
    const char* candidate = table[row].name;
    if (strlen(candidate) == length && memcmp(candidate, name, length) == 0) {
      return &table[row];
    }
  }
  return nullptr;
}

// The bytes from first up to last, in one write.
void writeSpan(OutputSink sink, void* sinkContext, const uint8_t* first,
               const uint8_t* last) {
  if (last > first) {
    sink(first, static_cast<uint32_t>(last - first), sinkContext);
  }
}

}  // namespace

void appendToBuffer(const uint8_t* bytes, uint32_t count, void* context) {
  appendBytes(*static_cast<ByteBuffer*>(context), bytes, count);
}

bool pushFrame(FrameStack& stack, const LoopFrame& frame) {
  return appendBytes(stack.frames, &frame, sizeof frame);
}

// The storage comes from malloc, aligned for any frame.
const LoopFrame* topFrame(const FrameStack& stack) {
  const ByteBuffer& frames = stack.frames;
  if (frames.length < sizeof(LoopFrame)) return nullptr;
  return reinterpret_cast<const LoopFrame*>(frames.data + frames.length -
                                            sizeof(LoopFrame));
}

void popFrame(FrameStack& stack) {
  if (stack.frames.length >= sizeof(LoopFrame)) {
    stack.frames.length -= sizeof(LoopFrame);
  }
}

// Text between placeholders goes to the sink as one run, and so does a
// malformed or unknown placeholder, which stands in the output as it stood
// in the template.
void expand(const uint8_t* templateBytes, uint32_t templateLength,
            OutputSink sink, void* sinkContext, const PlaceholderEntry* table,
            uint32_t rowCount, ReportContext* context) {
  FrameStack stack;
  const uint8_t* next = templateBytes;
  const uint8_t* end = templateBytes + templateLength;

  while (next < end) {
    const uint8_t* percent = static_cast<const uint8_t*>(
        memchr(next, '%', static_cast<size_t>(end - next)));
    if (percent == nullptr) percent = end;
    writeSpan(sink, sinkContext, next, percent);
    if (percent == end) return;

    const uint8_t* name = percent + 1;
    const uint8_t* stop = name;  // the first byte after the name
    while (stop < end && static_cast<uint32_t>(stop - name) < kMaxNameLength &&
           isNameCharacter(*stop)) {
      ++stop;
    }
    if (stop == end) return;  // cut off by the end of the template
    next = stop + 1;
    uint32_t nameLength = static_cast<uint32_t>(stop - name);
    if (*stop != '%') {
      // Not a name: the percent sign, the name so far and this byte.
      writeSpan(sink, sinkContext, percent, next);
      continue;
    }
    if (nameLength == 0) {
      writeSpan(sink, sinkContext, percent, name);  // "%%" is one '%'
      continue;
    }
    const PlaceholderEntry* row = findRow(table, rowCount, name, nameLength);
    if (row == nullptr) {
      writeSpan(sink, sinkContext, percent, next);
      continue;
    }
    switch (row->kind) {
      case PlaceholderKind::FixedText: {
        const FixedTextSource& source = *row->target.fixedText;
        const char* text = source.field();
        uint32_t length = 0;
        while (length < source.width && text[length] != '\0') ++length;
        if (length > 0) {
          sink(reinterpret_cast<const uint8_t*>(text), length, sinkContext);
        }
        break;
      }
      case PlaceholderKind::ContextText: {
        const char* text =
            reinterpret_cast<const char*>(context) + row->target.contextOffset;
        uint32_t length = static_cast<uint32_t>(strlen(text));
        if (length > 0) {
          sink(reinterpret_cast<const uint8_t*>(text), length, sinkContext);
        }
        break;
      }
      case PlaceholderKind::Callback: {
        LoopAction action = row->target.callback(sink, sinkContext, context);
        if (action == LoopOpen) {
          if (!pushFrame(stack, LoopFrame{InText, next})) return;
        } else if (action == LoopClose) {
          popFrame(stack);
        } else if (action == LoopRepeat) {
          const LoopFrame* top = topFrame(stack);
          if (top != nullptr) next = top->resume;
        }
        break;
      }
    }
  }
}

}  // namespace ruvoreviv
