// The receiving side of the score form. A game's send page posts the field
// Data1: 32 upper-case hexadecimal digits of MD5(signing string followed by
// the base64 text), then the base64 text of the score document, an XML
// text of one line:
//
//   <?xml version="1.0"?><Data><App><UID>..</UID><GAMEVER>..</GAMEVER></App>
//   <Score><Name>..</Name><Points>..</Points><Level>..</Level>
//   <PTime type="text">..</PTime><MKNum type="text">..</MKNum>
//   <KKNum type="text">..</KKNum><MLen type="text">..</MLen></Score>...
//   </Data> CR LF
//
// checkPayload checks the signature with the portal's copy of the signing
// string, decodes the document and reads its scores. This file and its
// source stand alone (standard library only), so that a portal's server
// can link them; MD5 and base64 are implemented here independently of the
// game-side library, which makes each a check on the other.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

namespace ruvoreviv::portal {

// The exit statuses of the command-line check use these numbers.
enum class PayloadStatus : int { Valid = 0, BadSignature = 1, Malformed = 2 };

// One Score element. Text is the document's 8-bit (windows-1252) text with
// the XML escapes undone. The game writes its unsigned counters as signed
// decimal numbers; they are read back into their unsigned values.
struct PortalScore {
  std::string name;
  int32_t points = 0;
  uint32_t level = 0;
  uint32_t playTimeMs = 0;
  uint32_t mouseClickCount = 0;
  uint32_t keyboardCount = 0;
  uint32_t mousePathLength = 0;
};

struct ScoreDocument {
  std::string machineId;  // 32 upper-case hexadecimal digits
  std::string gameVersion;
  std::vector<PortalScore> scores;  // in document order: by level, best first
};

struct PayloadResult {
  PayloadStatus status = PayloadStatus::Malformed;
  std::string message;   // what is wrong, or "valid"
  std::string document;  // the decoded XML, once the signature has held
  ScoreDocument scores;  // filled when status is Valid
};

// The whole check, in this order: the shape of the value (signature digits,
// base64 alphabet and padding) is Malformed when wrong; then the signature,
// compared in constant time, is BadSignature when it differs; then the
// decoded document is Malformed when it is not a score document.
PayloadResult checkPayload(std::string_view data1,
                           std::string_view signingString);

// One name or value of an application/x-www-form-urlencoded text decoded
// ("+" is a blank, %XX a byte); false, with error naming the broken
// escape, when one is.
bool formDecode(std::string_view text, std::string* out, std::string* error);

// The decoded value of the first field called name in an
// application/x-www-form-urlencoded body ("+" is a blank, %XX a byte).
// False, with error set, when the field is missing or an escape is broken.
bool formField(std::string_view body, std::string_view name, std::string* value,
               std::string* error);

// Building blocks, exposed for tests and for portals with other needs.
std::string md5UpperHex(std::string_view bytes);
std::string base64Encode(std::string_view bytes);
// Strict RFC 4648 basic decoding: length a multiple of 4, padding only at
// the end, unused bits zero. False on anything else.
bool base64Decode(std::string_view text, std::string* bytes);
// False, with error set, when the text is not a score document.
bool parseScoreDocument(std::string_view xml, ScoreDocument* document,
                        std::string* error);

}  // namespace ruvoreviv::portal
