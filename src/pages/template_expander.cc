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

void writeByte(OutputSink sink, void* sinkContext, uint8_t byte) {
  sink(&byte, 1, sinkContext);
}

// The placeholder as it stood: percent sign and the name collected so far.
void writeAbandoned(OutputSink sink, void* sinkContext, const uint8_t* name,
                    uint32_t length) {
  writeByte(sink, sinkContext, '%');
  if (length > 0) sink(name, length, sinkContext);
}

}  // namespace

void appendToBuffer(const uint8_t* bytes, uint32_t count, void* context) {
  ByteBuffer& buffer = *static_cast<ByteBuffer*>(context);
  for (uint32_t i = 0; i < count; ++i) appendByte(buffer, bytes[i]);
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

void expand(const uint8_t* templateBytes, uint32_t templateLength,
            OutputSink sink, void* sinkContext, const PlaceholderEntry* table,
            uint32_t rowCount, ReportContext* context) {
  FrameStack stack;
  uint32_t mode = InText;
  uint8_t name[kMaxNameLength];
  uint32_t nameLength = 0;
  const uint8_t* next = templateBytes;
  const uint8_t* end = templateBytes + templateLength;

  while (next < end) {
    uint8_t byte = *next++;
    if (mode == InText) {
      if (byte == '%') {
        mode = InName;
        nameLength = 0;
      } else {
        writeByte(sink, sinkContext, byte);
      }
      continue;
    }

    if (byte != '%') {
      if (isNameCharacter(byte) && nameLength < kMaxNameLength) {
        name[nameLength++] = byte;
      } else {
        writeAbandoned(sink, sinkContext, name, nameLength);
        writeByte(sink, sinkContext, byte);
        mode = InText;
      }
      continue;
    }

    mode = InText;
    if (nameLength == 0) {
      writeByte(sink, sinkContext, '%');
      continue;
    }
    const PlaceholderEntry* row = findRow(table, rowCount, name, nameLength);
    if (row == nullptr) {
      writeAbandoned(sink, sinkContext, name, nameLength);
      writeByte(sink, sinkContext, '%');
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
          if (top != nullptr) {
            mode = top->mode;
            next = top->resume;
          }
        }
        break;
      }
    }
  }
}

}  // namespace ruvoreviv
