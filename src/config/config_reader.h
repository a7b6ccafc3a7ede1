// ConfigReader turns the bytes of the configuration file into key and value
// pairs. An 8-bit file is read byte for byte; a UTF-16LE file (byte-order
// mark FF FE) is first converted to 8-bit text, in the code page that an
// optional first line "//codepage <number>" names (1252 without one). A
// seven-state tokenizer then hands each complete pair to a PairHandler. The
// reader knows no key names and keeps nothing between calls.
#pragma once

#include <stdint.h>

#include "platform/host.h"

namespace ruvoreviv {

// Receives one pair: zero-terminated 8-bit key (never empty) and value
// (may be empty), valid only during the call.
using PairHandler = void (*)(const char* key, const char* value, void* context);

// The text the tokenizer reads: the caller's bytes, or converted text that
// the holder owns and frees.
struct DecodedText {
  const uint8_t* bytes = nullptr;
  uint32_t length = 0;
  OwnedBytes owned;
};

// The code page a UTF-16LE file names: 1252 unless its first twelve units
// are the mark and "//codepage " (ASCII letters in any case), then the
// number that follows, read like strtol with base 0 (a negative number
// taken modulo 2^32), never beyond the text's length. False, for a code
// page that cannot exist, when the number lies outside 32 bits: above
// 4294967295 or below -2147483648.
bool configCodePage(const uint8_t* text, uint32_t length, uint32_t* codePage);

// Fills out with the text to tokenize. A UTF-16LE file is converted; when
// the conversion fails (or the file names a code page that cannot exist)
// the text is empty and the failure says why.
PlatformResult decodeConfigText(Host& host, const uint8_t* text,
                                uint32_t length, DecodedText& out);

class ConfigReader {
 public:
  explicit ConfigReader(Host& host) : host_(host) {}

  // Calls handler once per pair, in the order the pairs stand in the text.
  void parse(const uint8_t* text, uint32_t length, PairHandler handler,
             void* context);

 private:
  Host& host_;
};

}  // namespace ruvoreviv
