#include "pages/template_expander.h"

#include <stdlib.h>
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

void appendBytes(const uint8_t* bytes, uint32_t count, void* context) {
  ByteBuffer& buffer = *static_cast<ByteBuffer*>(context);
  for (uint32_t i = 0; i < count; ++i) appendByte(buffer, bytes[i]);
}

FrameStack::~FrameStack() { free(frames); }

bool pushFrame(FrameStack& stack, const LoopFrame& frame) {
  if (stack.count == UINT32_MAX) return false;
  uint32_t count = stack.count + 1;
  if (stack.capacity < count) {
    uint64_t grown = static_cast<uint64_t>(stack.capacity) * 3 / 2;
    uint64_t capacity = count > grown ? count : grown;
    if (capacity > UINT32_MAX / sizeof(LoopFrame)) return false;
    LoopFrame* frames = static_cast<LoopFrame*>(
        malloc(static_cast<size_t>(capacity) * sizeof(LoopFrame)));
    if (frames == nullptr) return false;
    if (stack.count > 0) {
      memcpy(frames, stack.frames, stack.count * sizeof(LoopFrame));
    }
    free(stack.frames);
    stack.frames = frames;
    stack.capacity = static_cast<uint32_t>(capacity);
  }
  stack.frames[stack.count] = frame;
  stack.count = count;
  return true;
}

const LoopFrame* topFrame(const FrameStack& stack) {
  return stack.count == 0 ? nullptr : &stack.frames[stack.count - 1];
}

void popFrame(FrameStack& stack) {
  if (stack.count > 0) --stack.count;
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
