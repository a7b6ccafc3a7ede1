#include "config/config_reader.h"

#include "common/byte_buffer.h"
#include "common/text_field.h"

namespace ruvoreviv {
namespace {

constexpr uint32_t kDefaultCodePage = 1252;
constexpr char kCodePagePrefix[] = "//codepage ";  // after the mark
constexpr uint32_t kPrefixUnits = 12;              // mark and the prefix

// A pair is delivered at a line end in AfterEquals or InValue and at the closing quote in
// InQuotedValue; a line end in InKey drops the key.
enum class State {
  BetweenEntries,
  InKey,
  AfterEquals,
  InValue,
  InQuotedValue,
  AfterEscape,
  InComment,
};

// Code unit i of a UTF-16LE text, read byte by byte: the text need not be
// aligned.
uint32_t unitAt(const uint8_t* text, uint32_t i) {
  return text[2 * i] | static_cast<uint32_t>(text[2 * i + 1]) << 8;
}

bool isWhiteSpace(uint32_t unit) {
  return unit == ' ' || (unit >= '\t' && unit <= '\r');
}

// The value of unit as a digit of base, or base when it is none.
uint32_t digitValue(uint32_t unit, uint32_t base) {
  // base itself signals no digit: in base 8 both '8' and 'x' return 8, which ends the number.
  uint32_t value = base;
  if (unit >= '0' && unit <= '9') {
    value = unit - '0';
  } else if (foldAscii(unit) >= 'a' && foldAscii(unit) <= 'z') {
    value = foldAscii(unit) - 'a' + 10;
  }
  return value < base ? value : base;
}

void trim(ByteBuffer& buffer) {
  while (buffer.length > 0 && buffer.data[buffer.length - 1] == ' ') {
    --buffer.length;
  }
}

// Terminates key and value and hands them over; a terminator that cannot be
// had leaves the pair undelivered rather than unterminated.
void deliver(ByteBuffer& key, ByteBuffer& value, PairHandler handler,
             void* context) {
  if (!appendByte(key, 0) || !appendByte(value, 0)) return;
  handler(reinterpret_cast<const char*>(key.data),
          reinterpret_cast<const char*>(value.data), context);
}

}  // namespace

bool configCodePage(const uint8_t* text, uint32_t length, uint32_t* codePage) {
  *codePage = kDefaultCodePage;
  uint32_t count = length / 2;
  if (count < kPrefixUnits) return true;
  // Starts at 1 because unit 0 is the mark, which decodeConfigText has already tested.
  for (uint32_t i = 1; i < kPrefixUnits; ++i) {
    if (foldAscii(unitAt(text, i)) !=
        static_cast<uint32_t>(kCodePagePrefix[i - 1])) {
      return true;
    }
  }
  uint32_t i = kPrefixUnits;
  while (i < count && isWhiteSpace(unitAt(text, i))) ++i;
  bool negative = false;
  if (i < count && (unitAt(text, i) == '-' || unitAt(text, i) == '+')) {
    negative = unitAt(text, i) == '-';
    ++i;
  }
  // A leading 0 means octal and 0x hexadecimal: 1252 and 0x4E4 name the same page, while 01252
  // reads as 682.
  uint32_t base = 10;
  if (i < count && unitAt(text, i) == '0') {
    base = 8;
    // "0x" counts as a prefix only when a hexadecimal digit follows it.
    if (i + 2 < count && foldAscii(unitAt(text, i + 1)) == 'x' &&
        digitValue(unitAt(text, i + 2), 16) < 16) {
      base = 16;
      i += 2;
    }
  }
  // A number outside 32 bits, signed or unsigned, names no code page; one
  // that wrapped or saturated into range could name a real one.
  const uint64_t limit = negative ? uint64_t{1} << 31 : UINT32_MAX;
  uint64_t number = 0;
  for (; i < count; ++i) {
    uint32_t digit = digitValue(unitAt(text, i), base);
    if (digit == base) break;
    // number is at most 4294967295 here and base at most 16, so 64 bits hold the product until the
    // limit is tested.
    number = number * base + digit;
    if (number > limit) return false;
  }
  uint32_t result = static_cast<uint32_t>(number);
  *codePage = negative ? 0u - result : result;
  return true;
}

PlatformResult decodeConfigText(Host& host, const uint8_t* text,
                                uint32_t length, DecodedText& out) {
  clearBytes(out.owned);
  out.bytes = text;
  out.length = length;
  if (length < 2 || text[0] != 0xFF || text[1] != 0xFE) return kSucceeded;

  out.bytes = nullptr;
  out.length = 0;
  uint32_t codePage;
  if (!configCodePage(text, length, &codePage)) return kRefused;
  // The mark alone: no text, and nothing to convert.
  if (length < 4) return kSucceeded;
  // The file's bytes are a heap block of their own, so the units after
  // the mark are aligned.
  PlatformResult converted =
      host.convertConfigText(codePage, text + 2, length - 2, out.owned);
  out.bytes = out.owned.bytes;
  out.length = out.owned.length;
  return converted;
}

void ConfigReader::parse(const uint8_t* input, uint32_t inputLength,
                         PairHandler handler, void* context) {
  DecodedText decoded;
  // A text that cannot be converted is empty, and so holds no pairs: the
  // settings it lacks say the rest.
  static_cast<void>(decodeConfigText(host_, input, inputLength, decoded));
  const uint8_t* text = decoded.bytes;
  const uint32_t length = decoded.length;

  ByteBuffer key;
  ByteBuffer value;
  State state = State::BetweenEntries;
  for (uint32_t position = 0; position < length; ++position) {
    const uint8_t c = text[position];
    const bool lineEnd = c == '\n' || c == '\r';
    const bool peekSame = position + 1 < length && text[position + 1] == c;
    switch (state) {
      case State::BetweenEntries:
        if (c == '#' || c == ';' || ((c == '/' || c == '\\') && peekSame)) {
          state = State::InComment;
        } else if (c != ' ' && !lineEnd) {
          key.length = 0;
          appendByte(key, c);
          state = State::InKey;
        }
        break;
      case State::InKey:
        if (lineEnd) {
          state = State::BetweenEntries;
        } else if (c == '=') {
          trim(key);
          state = State::AfterEquals;
        } else {
          appendByte(key, c);
        }
        break;
      case State::AfterEquals:
        if (lineEnd) {
          value.length = 0;
          deliver(key, value, handler, context);
          state = State::BetweenEntries;
        } else if (c == '"') {
          value.length = 0;
          state = State::InQuotedValue;
        } else if (c != ' ') {
          value.length = 0;
          appendByte(value, c);
          state = State::InValue;
        }
        break;
      case State::InValue:
        if (lineEnd) {
          trim(value);
          deliver(key, value, handler, context);
          state = State::BetweenEntries;
        } else {
          appendByte(value, c);
        }
        break;
      case State::InQuotedValue:
        if (c == '"') {
          deliver(key, value, handler, context);
          state = State::BetweenEntries;
        } else if (c == '/' || c == '\\') {
          state = State::AfterEscape;
        } else {
          appendByte(value, c);
        }
        break;
      case State::AfterEscape:
        appendByte(value, c);
        state = State::InQuotedValue;
        break;
      case State::InComment:
        if (lineEnd) state = State::BetweenEntries;
        break;
    }
  }

  if (state == State::AfterEquals) {
    value.length = 0;
    deliver(key, value, handler, context);
  } else if (state == State::InValue) {
    trim(value);
    deliver(key, value, handler, context);
  }
}

}  // namespace ruvoreviv
