// ByteBuffer is a growable byte array: data, capacity, length, in this
// order. It starts with no storage and owns what it gets. Appends take
// amortised constant time per byte; data may move on every append that
// finds no room. Lowering the length keeps the storage for later appends.
#pragma once

#include <stdint.h>

namespace ruvoreviv {

struct ByteBuffer {
  uint8_t* data = nullptr;
  uint32_t capacity = 0;
  uint32_t length = 0;

  ByteBuffer() = default;
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;
  ~ByteBuffer();
};

// Appends; false, with the buffer unchanged, when storage cannot be had.
bool appendByte(ByteBuffer& buffer, uint8_t byte);
bool appendBytes(ByteBuffer& buffer, const void* bytes, uint32_t count);
// Appends a zero-terminated text, without its terminator.
bool appendText(ByteBuffer& buffer, const char* text);
// Frees the storage; the buffer is empty and without storage afterwards.
void releaseBuffer(ByteBuffer& buffer);

}  // namespace ruvoreviv
