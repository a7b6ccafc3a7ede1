/*
 * Checks a signed score submission and reads the scores out of it. The submitted value is 32
 * upper-case hexadecimal digits followed by base64 text; the digits are the MD5 of the signing
 * string joined with that text while still encoded. checkPayload tests the signature's form, then
 * the base64, then the signature, and only then parses the decoded XML, stopping at the first
 * failure with a message. formField can first take a value out of a URL-encoded form body.
 * DocumentReader walks the XML with a single forward offset, and its steps return false once the
 * error is written, so calls can be chained.
 */
#include "portal/payload_check.h"

#include <limits>

namespace ruvoreviv::portal {
namespace {

// --- MD5, RFC 1321

constexpr uint32_t kMd5Sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a,
    0xa8304613, 0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be,
    0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340,
    0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8,
    0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c,
    0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
    0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92,
    0xffeff47d, 0x85845dd1, 0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1,
    0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Four shifts for each round of 16 steps, used in turn. Step 17 is in round 1, so its index is 1 *
// 4 + 17 % 4 = 5 and its shift is 9.
constexpr int kMd5Shifts[16] = {7, 12, 17, 22, 5, 9,  14, 20,
                                4, 11, 16, 23, 6, 10, 15, 21};

// bits must be 1 to 31, since a shift by 32 is undefined; the table above holds 4 to 23.
uint32_t rotateLeft(uint32_t x, int bits) {
  return (x << bits) | (x >> (32 - bits));
}

// Mixes one block into state; block must have 64 readable bytes.
void md5Block(uint32_t state[4], const uint8_t* block) {
  uint32_t words[16];
  for (int i = 0; i < 16; ++i) {
    // The words are put together byte by byte, lowest first, so the result depends neither on the
    // machine's byte order nor on the block's alignment.
    words[i] = static_cast<uint32_t>(block[4 * i]) |
               static_cast<uint32_t>(block[4 * i + 1]) << 8 |
               static_cast<uint32_t>(block[4 * i + 2]) << 16 |
               static_cast<uint32_t>(block[4 * i + 3]) << 24;
  }
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    uint32_t f;
    int g;
    // Each round has its own mixing function f and its own order g of reading the 16 words. Step
    // 17 reads word (5 * 17 + 1) % 16 = 6, and step 49 reads word (7 * 49) % 16 = 7.
    switch (i / 16) {
      case 0:
        f = (b & c) | (~b & d);
        g = i;
        break;
      case 1:
        f = (d & b) | (~d & c);
        g = (5 * i + 1) % 16;
        break;
      case 2:
        f = b ^ c ^ d;
        g = (3 * i + 5) % 16;
        break;
      default:
        f = c ^ (b | ~d);
        g = (7 * i) % 16;
        break;
    }
    // The four variables rotate by one place. The old d is kept here because d is overwritten
    // next, and a may take it only after the sum for b has used the old a.
    uint32_t next = d;
    d = c;
    c = b;
    b += rotateLeft(a + f + kMd5Sines[i] + words[g],
                    kMd5Shifts[(i / 16) * 4 + i % 4]);
    a = next;
  }
  // Adding to the incoming state, rather than replacing it, chains this block to the ones before
  // it.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

// --- base64, RFC 4648 basic alphabet

constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of kBase64Alphabet. '=' also gives -1, so the decoder has to handle padding before
// it asks.
int base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

std::string describeByte(char c) {
  // Going through unsigned char keeps bytes from 0x80 up from turning negative, which would break
  // the range test and the kHex indexes.
  unsigned value = static_cast<unsigned char>(c);
  if (value >= 0x21 && value < 0x7f) return std::string("'") + c + "'";
  if (value == ' ') return "a blank";
  static const char kHex[] = "0123456789ABCDEF";
  return std::string("byte 0x") + kHex[value >> 4] + kHex[value & 15];
}

// A strict decoder: no line breaks, no missing padding, no stray bits. Empty text is valid and
// gives no bytes. After a failure inside a group, bytes still holds the groups decoded before it.
bool decodeBase64(std::string_view text, std::string* bytes,
                  std::string* error) {
  bytes->clear();
  if (text.size() % 4 != 0) {
    *error = "its length, " + std::to_string(text.size()) +
             ", is not a multiple of 4";
    return false;
  }
  for (size_t group = 0; group < text.size(); group += 4) {
    bool last = group + 4 == text.size();
    int digits[4];
    int padding = 0;
    for (int i = 0; i < 4; ++i) {
      char c = text[group + i];
      // Padding is accepted only as the third or fourth character of the last group; elsewhere '='
      // falls through and is refused as a non-digit.
      if (c == '=' && last && i >= 2) {
        ++padding;
        digits[i] = 0;
        continue;
      }
      // Once a '=' has been seen, nothing but another '=' may follow, so a group such as "QQ=A"
      // fails at its last character.
      digits[i] = padding > 0 ? -1 : base64Digit(c);
      if (digits[i] < 0) {
        *error = describeByte(c) + " at offset " + std::to_string(group + i) +
                 (c == ' ' ? " is not base64 (an unescaped '+' in a form "
                             "body reads as a blank)"
                           : " is not base64");
        return false;
      }
    }
    uint32_t bits = static_cast<uint32_t>(digits[0]) << 18 |
                    static_cast<uint32_t>(digits[1]) << 12 |
                    static_cast<uint32_t>(digits[2]) << 6 |
                    static_cast<uint32_t>(digits[3]);
    // Bits that no output byte uses must be 0, so that a byte string has just one accepted
    // encoding. "QQ==" gives 0x410000 and decodes to 0x41; "QR==" gives 0x411000, whose low 16
    // bits are not 0, and is refused.
    if ((padding == 2 && (bits & 0xFFFF) != 0) ||
        (padding == 1 && (bits & 0xFF) != 0)) {
      *error = "the last group has bits set after its end";
      return false;
    }
    bytes->push_back(static_cast<char>(bits >> 16));
    if (padding < 2) bytes->push_back(static_cast<char>(bits >> 8));
    if (padding < 1) bytes->push_back(static_cast<char>(bits));
  }
  return true;
}

bool isUpperHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Equal in time that depends on the length alone, so that a forger learns
// nothing from how long a rejection takes.
bool sameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return difference == 0;
}

// --- the score document

class DocumentReader {
 public:
  // Only a view of xml and the pointer to error are kept, so both must outlive the reader.
  DocumentReader(std::string_view xml, std::string* error)
      : xml_(xml), error_(error) {}

  // Accepts one fixed order of elements, with any number of Score elements, even none. It fills
  // document as it goes, so after a failure the document may be partly filled.
  bool read(ScoreDocument* document) {
    skipBlanks();
    if (!declaration() || !open("Data") || !open("App") ||
        !textElement("UID", &document->machineId) ||
        !textElement("GAMEVER", &document->gameVersion) || !close("App")) {
      return false;
    }
    if (document->machineId.size() != 32) {
      return fail("UID is not 32 hexadecimal digits");
    }
    for (char c : document->machineId) {
      if (!isUpperHex(c)) return fail("UID is not 32 hexadecimal digits");
    }
    while (nextIsOpen("Score")) {
      PortalScore score;
      int32_t level, playTime, clicks, keys, path;
      if (!open("Score") || !textElement("Name", &score.name) ||
          !numberElement("Points", &score.points) ||
          !numberElement("Level", &level) ||
          !numberElement("PTime", &playTime) ||
          !numberElement("MKNum", &clicks) || !numberElement("KKNum", &keys) ||
          !numberElement("MLen", &path) || !close("Score")) {
        return false;
      }
      if (level < 0 || level > 9) {
        return fail("Level " + std::to_string(level) + " is not 0 to 9");
      }
      score.level = static_cast<uint32_t>(level);
      // These numbers are read as signed 32-bit values and converted modulo 2^32, so -1 becomes
      // 4294967295. Level is different: it was checked to be 0 to 9 before its conversion.
      score.playTimeMs = static_cast<uint32_t>(playTime);
      score.mouseClickCount = static_cast<uint32_t>(clicks);
      score.keyboardCount = static_cast<uint32_t>(keys);
      score.mousePathLength = static_cast<uint32_t>(path);
      document->scores.push_back(score);
    }
    if (!close("Data")) return false;
    skipBlanks();
    if (position_ != xml_.size()) return fail("text after </Data>");
    return true;
  }

 private:
  // Always returns false, so a caller can report and leave in one statement. The offset is where
  // the reader stands now, which for the UID checks is already past </App>.
  bool fail(const std::string& what) {
    *error_ = what + " (at offset " + std::to_string(position_) + ")";
    return false;
  }

  void skipBlanks() {
    while (position_ < xml_.size() &&
           (xml_[position_] == ' ' || xml_[position_] == '\t' ||
            xml_[position_] == '\r' || xml_[position_] == '\n')) {
      ++position_;
    }
  }

  // Moves on only if the literal comes next. substr cuts at the end of the text, so a remainder
  // that is too short just compares unequal; position_ never passes the end, where substr would
  // throw.
  bool take(std::string_view literal) {
    if (xml_.substr(position_, literal.size()) != literal) return false;
    position_ += literal.size();
    return true;
  }

  // Skips everything up to "?>" unread, so a declared encoding has no effect.
  bool declaration() {
    if (!take("<?xml")) return fail("no XML declaration");
    size_t end = xml_.find("?>", position_);
    if (end == std::string_view::npos) return fail("unterminated declaration");
    position_ = end + 2;
    return true;
  }

  // Looks ahead without consuming the tag, though blanks before it are skipped. The character
  // after the name must be '>' or a blank, so "<Scores>" does not pass for Score; the size test
  // makes sure that character exists.
  bool nextIsOpen(std::string_view name) {
    skipBlanks();
    std::string_view rest = xml_.substr(position_);
    return rest.size() > name.size() + 1 && rest[0] == '<' &&
           rest.substr(1, name.size()) == name &&
           (rest[name.size() + 1] == '>' || rest[name.size() + 1] == ' ');
  }

  // An opening tag; attributes (type="text") are allowed and not kept.
  bool open(std::string_view name) {
    if (!nextIsOpen(name)) return fail("expected <" + std::string(name) + ">");
    size_t end = xml_.find('>', position_);
    // A self-closing tag is refused, because every element read here needs its own closing tag.
    if (end == std::string_view::npos || xml_[end - 1] == '/') {
      return fail("broken <" + std::string(name) + "> tag");
    }
    position_ = end + 1;
    return true;
  }

  // A failed close may already have consumed "</" or the name; that does no harm, because every
  // failure ends the reading.
  bool close(std::string_view name) {
    skipBlanks();
    if (!take("</") || !take(name) || !take(">")) {
      return fail("expected </" + std::string(name) + ">");
    }
    return true;
  }

  // Reads up to the next '<' and keeps blanks as they are. Running into the end of the text is no
  // error here; the close that follows reports it.
  bool text(std::string* out) {
    out->clear();
    while (position_ < xml_.size() && xml_[position_] != '<') {
      char c = xml_[position_];
      if (c != '&') {
        out->push_back(c);
        ++position_;
        continue;
      }
      size_t end = xml_.find(';', position_);
      // The longest known entities, such as "&quot;", have their ';' 5 characters after the '&'. A
      // ';' more than 8 away is taken to belong to later text, and the '&' to stand alone.
      if (end == std::string_view::npos || end - position_ > 8) {
        return fail("a lone '&'");
      }
      std::string_view entity = xml_.substr(position_ + 1, end - position_ - 1);
      if (entity == "quot") {
        out->push_back('"');
      } else if (entity == "amp") {
        out->push_back('&');
      } else if (entity == "lt") {
        out->push_back('<');
      } else if (entity == "gt") {
        out->push_back('>');
      } else if (entity == "apos") {
        out->push_back('\'');
      } else {
        // Numeric references such as "&#39;" end here too.
        return fail("unknown entity &" + std::string(entity) + ";");
      }
      position_ = end + 1;
    }
    return true;
  }

  bool textElement(std::string_view name, std::string* out) {
    return open(name) && text(out) && close(name);
  }

  bool numberElement(std::string_view name, int32_t* out) {
    std::string digits;
    if (!textElement(name, &digits)) return false;
    size_t start = digits.size() > 0 && digits[0] == '-' ? 1 : 0;
    // At most 10 digits after an optional '-', so value cannot overflow its 64 bits before the
    // range test below. A lone "-", an empty element, a '+' or blanks around the number are all
    // refused.
    bool valid = digits.size() > start && digits.size() - start <= 10;
    int64_t value = 0;
    for (size_t i = start; valid && i < digits.size(); ++i) {
      valid = digits[i] >= '0' && digits[i] <= '9';
      // A non-digit also gets added in here, but valid is false by then: the loop stops and value
      // is not used.
      value = value * 10 + (digits[i] - '0');
    }
    if (start == 1) value = -value;
    if (!valid || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max()) {
      return fail(std::string(name) + " holds \"" + digits +
                  "\", not a 32-bit number");
    }
    *out = static_cast<int32_t>(value);
    return true;
  }

  std::string_view xml_;
  std::string* error_;
  size_t position_ = 0;
};

}  // namespace

std::string md5UpperHex(std::string_view bytes) {
  uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  std::string padded(bytes);
  // The length is taken in bits, from the input before any padding.
  uint64_t bitLength = static_cast<uint64_t>(bytes.size()) * 8;
  padded.push_back(static_cast<char>(0x80));
  while (padded.size() % 64 != 56) padded.push_back('\0');
  // The padding above stops 8 bytes short of a full block to leave room for the length, lowest
  // byte first. For 3 input bytes that is 0x80, 52 zeros and the length, 64 in all; 56 input bytes
  // already need a second block.
  for (int i = 0; i < 8; ++i) {
    padded.push_back(static_cast<char>(bitLength >> (8 * i)));
  }
  for (size_t offset = 0; offset < padded.size(); offset += 64) {
    md5Block(state, reinterpret_cast<const uint8_t*>(padded.data()) + offset);
  }
  static const char kHex[] = "0123456789ABCDEF";
  std::string hex;
  for (uint32_t word : state) {
    for (int i = 0; i < 4; ++i) {
      // The digest takes each word's lowest byte first, so a word 0x67452301 would print as
      // "01234567".
      uint8_t byte = static_cast<uint8_t>(word >> (8 * i));
      hex.push_back(kHex[byte >> 4]);
      hex.push_back(kHex[byte & 15]);
    }
  }
  return hex;
}

std::string base64Encode(std::string_view bytes) {
  std::string text;
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t bits = static_cast<uint8_t>(bytes[i]) << 16 |
                    static_cast<uint8_t>(bytes[i + 1]) << 8 |
                    static_cast<uint8_t>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) {
      text.push_back(kBase64Alphabet[(bits >> shift) & 63]);
    }
  }
  size_t left = bytes.size() - i;
  // One or two bytes left over still make a full group of four. The single byte 0x41 gives bits
  // 0x410000, the digits 16 and 16, and so "QQ==".
  if (left > 0) {
    uint32_t bits = static_cast<uint8_t>(bytes[i]) << 16;
    if (left == 2) bits |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    text.push_back(kBase64Alphabet[(bits >> 18) & 63]);
    text.push_back(kBase64Alphabet[(bits >> 12) & 63]);
    text.push_back(left == 2 ? kBase64Alphabet[(bits >> 6) & 63] : '=');
    text.push_back('=');
  }
  return text;
}

// The same strict decoder as checkPayload uses, with the reason for a failure dropped.
bool base64Decode(std::string_view text, std::string* bytes) {
  std::string error;
  return decodeBase64(text, bytes, &error);
}

bool parseScoreDocument(std::string_view xml, ScoreDocument* document,
                        std::string* error) {
  *document = ScoreDocument{};
  return DocumentReader(xml, error).read(document);
}

// Every return before the signature comparison leaves status at the default of PayloadResult; only
// message tells those cases apart.
PayloadResult checkPayload(std::string_view data1,
                           std::string_view signingString) {
  PayloadResult result;
  if (data1.size() < 32) {
    result.message = "the value is " + std::to_string(data1.size()) +
                     " characters long; its signature alone takes 32";
    return result;
  }
  std::string_view signature = data1.substr(0, 32);
  std::string_view encoded = data1.substr(32);
  for (size_t i = 0; i < signature.size(); ++i) {
    if (!isUpperHex(signature[i])) {
      result.message = "the signature (the first 32 characters) holds " +
                       describeByte(signature[i]) + " at offset " +
                       std::to_string(i) +
                       "; it must be upper-case hexadecimal digits";
      return result;
    }
  }
  std::string decoded, error;
  // Decoding comes before the signature test so that damage in transit, such as a '+' turned into
  // a blank, gets a message naming the character and its offset instead of a plain mismatch.
  if (!decodeBase64(encoded, &decoded, &error)) {
    result.message = "the text after the signature is not base64: " + error;
    return result;
  }
  // The order matters: signing string first, then the base64 text as received, not the decoded
  // document.
  std::string signedText(signingString);
  signedText.append(encoded);
  if (!sameText(md5UpperHex(signedText), signature)) {
    result.status = PayloadStatus::BadSignature;
    result.message =
        "the signature does not match: the value was changed on its way, or "
        "made with another signing string";
    return result;
  }
  // Set only once the signature holds, and before parsing, so a caller can still look at a signed
  // text that is not a score document.
  result.document = decoded;
  if (!parseScoreDocument(decoded, &result.scores, &error)) {
    result.message =
        "the signature holds, but the decoded text is not a "
        "score document: " +
        error;
    return result;
  }
  result.status = PayloadStatus::Valid;
  result.message = "valid";
  return result;
}

bool formDecode(std::string_view text, std::string* out, std::string* error) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out->push_back(' ');
    } else if (text[i] != '%') {
      out->push_back(text[i]);
    } else {
      // Both digits must lie inside the text, so a "%" or "%4" at its end is a broken escape.
      // Either letter case is accepted: "%2B" and "%2b" give 2 << 4 | 11 = 43, a '+'.
      int high = i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
      int low = high >= 0 ? hexValue(text[i + 2]) : -1;
      if (low < 0) {
        *error = "a broken escape \"" + std::string(text.substr(i, 3)) + "\"";
        return false;
      }
      out->push_back(static_cast<char>(high << 4 | low));
      // Skips the two digits; the loop's own step passes the '%'.
      i += 2;
    }
  }
  return true;
}

// Finds the first field called name and decodes its value. Names are decoded before comparing, so
// a broken escape in an earlier field's name fails the whole search, while the values of other
// fields are not looked at.
bool formField(std::string_view body, std::string_view name, std::string* value,
               std::string* error) {
  auto decode = [error](std::string_view text, std::string* out) {
    if (formDecode(text, out, error)) return true;
    *error += " in the form body";
    return false;
  };
  // A body read from a file or a pipe may end in a line break.
  while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) {
    body.remove_suffix(1);
  }
  size_t start = 0;
  // With no further '&', end is the body's size and start becomes one more, which ends the loop.
  // An empty body is still searched once, as a single empty pair.
  while (start <= body.size()) {
    size_t end = body.find('&', start);
    if (end == std::string_view::npos) end = body.size();
    std::string_view pair = body.substr(start, end - start);
    size_t equals = pair.find('=');
    std::string key;
    if (!decode(pair.substr(0, equals), &key)) return false;
    if (key == name) {
      // A field without '=' counts as present with an empty value; its whole text was taken as the
      // name above, because substr accepts npos as a length.
      return decode(equals == std::string_view::npos ? std::string_view()
                                                     : pair.substr(equals + 1),
                    value);
    }
    start = end + 1;
  }
  *error = "the form body has no field " + std::string(name);
  return false;
}

}  // namespace ruvoreviv::portal
