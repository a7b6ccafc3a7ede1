/*
 * Keeps a heap array growing behind its appends. Each append first asks growTo for room, then
 * copies the bytes in and raises the length, so a refused allocation leaves data, capacity and
 * length as they were.
 */
#include "common/byte_buffer.h"

#include <stdlib.h>
#include <string.h>

namespace ruvoreviv {
namespace {

bool growTo(ByteBuffer& buffer, uint32_t needed) {
  if (needed <= buffer.capacity) return true;
  // Half as much again, or needed if that is more: a full 8-byte buffer asked for 9 gets 12.
  // Should the sum wrap, it falls below needed, which then wins.
  uint32_t grown = buffer.capacity + buffer.capacity / 2;
  uint32_t capacity = needed > grown ? needed : grown;
  uint8_t* data = static_cast<uint8_t*>(malloc(capacity));
  if (data == nullptr) return false;
  if (buffer.length > 0) memcpy(data, buffer.data, buffer.length);
  free(buffer.data);
  buffer.data = data;
  buffer.capacity = capacity;
  return true;
}

}  // namespace

ByteBuffer::~ByteBuffer() { free(data); }

bool appendByte(ByteBuffer& buffer, uint8_t byte) {
  if (buffer.length == UINT32_MAX || !growTo(buffer, buffer.length + 1)) {
    return false;
  }
  buffer.data[buffer.length++] = byte;
  return true;
}

bool appendBytes(ByteBuffer& buffer, const void* bytes, uint32_t count) {
  if (count == 0) return true;
  if (count > UINT32_MAX - buffer.length ||
      !growTo(buffer, buffer.length + count)) {
    return false;
  }
  memcpy(buffer.data + buffer.length, bytes, count);
  buffer.length += count;
  return true;
}

bool appendText(ByteBuffer& buffer, const char* text) {
  return appendBytes(buffer, text, static_cast<uint32_t>(strlen(text)));
}

void releaseBuffer(ByteBuffer& buffer) {
  free(buffer.data);
  buffer.data = nullptr;
  buffer.capacity = 0;
  buffer.length = 0;
}

}  // namespace ruvoreviv
