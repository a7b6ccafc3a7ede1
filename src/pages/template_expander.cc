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

// The bytes from first up to last, in one write.
void writeSpan(OutputSink sink, void* sinkContext, const uint8_t* first,
               const uint8_t* last) {
  if (last > first) {
    sink(first, static_cast<uint32_t>(last - first), sinkContext);
  }
}

// The open loops, innermost on top: for each, the byte just past the
// closing percent sign of the placeholder that opened it, where a repeat
// resumes. A pop keeps the storage for the next push.
class LoopStack {
 public:
  LoopStack() = default;
  LoopStack(const LoopStack&) = delete;
  LoopStack& operator=(const LoopStack&) = delete;
  ~LoopStack() { free(bodies_); }

  // False, with the stack unchanged, when storage cannot be had.
  bool push(const uint8_t* body) {
    if (count_ == capacity_ && !grow()) return false;
    bodies_[count_++] = body;
    return true;
  }
  // The innermost loop's body, or null when no loop is open.
  const uint8_t* innermost() const {
    return count_ > 0 ? bodies_[count_ - 1] : nullptr;
  }
  void pop() {
    if (count_ > 0) --count_;
  }

 private:
  bool grow() {
    uint32_t capacity = capacity_ == 0 ? 4 : capacity_ * 2;
    if (capacity > UINT32_MAX / sizeof *bodies_) return false;
    auto bodies =
        static_cast<const uint8_t**>(malloc(capacity * sizeof *bodies_));
    if (bodies == nullptr) return false;
    if (count_ > 0) memcpy(bodies, bodies_, count_ * sizeof *bodies_);
    free(bodies_);
    bodies_ = bodies;
    capacity_ = capacity;
    return true;
  }

  const uint8_t** bodies_ = nullptr;
  uint32_t count_ = 0;
  uint32_t capacity_ = 0;
};

}  // namespace

void appendToBuffer(const uint8_t* bytes, uint32_t count, void* context) {
  appendBytes(*static_cast<ByteBuffer*>(context), bytes, count);
}

// Text between placeholders goes to the sink as one run, and so does a
// malformed or unknown placeholder, which stands in the output as it stood
// in the template.
void expand(const uint8_t* templateBytes, uint32_t templateLength,
            OutputSink sink, void* sinkContext, const PlaceholderEntry* table,
            uint32_t rowCount, ReportContext* context) {
  LoopStack loops;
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
    LoopAction action = row->callback(sink, sinkContext, context);
    if (action == LoopOpen) {
      if (!loops.push(next)) return;
    } else if (action == LoopClose) {
      loops.pop();
    } else if (action == LoopRepeat) {
      const uint8_t* body = loops.innermost();
      if (body != nullptr) next = body;
    }
  }
}

}  // namespace ruvoreviv
