// The portal-side check against payloads that the library itself signs:
// its own MD5 and base64 must agree with the library's, and every way a
// value can be wrong must land in the right status.
#include <gtest/gtest.h>

#include <string>

#include "pages/signed_payload.h"
#include "portal/payload_check.h"
#include "support/md5_test_suite.h"
#include "support/signed_document.h"

namespace ruvoreviv::portal {
namespace {

// The closing 0 makes the bytes a C string, so they convert to the std::string that checkPayload
// and the hand-signed case below need.
constexpr char kSigningString[] = {RUVOREVIV_SIGNING_BYTES, 0};

// The two scores hold the levels 0 and 9, every XML escape the reader has to undo in a name, a
// negative counter and a name with a byte above 127. Later tests edit this text by searching for
// pieces such as "<Level>9<" and ">1500<", so changing those pieces means changing the searches
// too.
const std::string kDocument =
    "<?xml version=\"1.0\"?><Data><App><UID>00112233445566778899AABBCCDDEEFF"
    "</UID><GAMEVER>1.0</GAMEVER></App>"
    "<Score><Name>A&lt;&amp;&quot;'b</Name><Points>1500</Points><Level>0"
    "</Level><PTime type=\"text\">61000</PTime><MKNum type=\"text\">12"
    "</MKNum><KKNum type=\"text\">-2147483648</KKNum><MLen type=\"text\">"
    "4000</MLen></Score>"
    "<Score><Name>Zo\xEB</Name><Points>900</Points><Level>9</Level>"
    "<PTime type=\"text\">0</PTime><MKNum type=\"text\">0</MKNum>"
    "<KKNum type=\"text\">0</KKNum><MLen type=\"text\">0</MLen></Score>"
    "</Data>\r\n";

TEST(PortalCheck, Md5MatchesTheReferenceVectors) {
  for (const auto& c : test_vectors::kMd5TestSuite) {
    EXPECT_EQ(c.digest, md5UpperHex(c.input));
  }
}

TEST(PortalCheck, Base64RoundTripsAndRejectsWhatRfc4648Forbids) {
  // Lengths 0 to 69 meet each remainder modulo 3, so no padding, "=" and "==" all occur. The bytes
  // i * 37 start with a zero byte and soon pass 127 (i = 4 gives 148), which covers values a
  // signed char holds as negative.
  for (size_t n = 0; n < 70; ++n) {
    std::string bytes;
    for (size_t i = 0; i < n; ++i) bytes.push_back(static_cast<char>(i * 37));
    std::string decoded;
    ASSERT_TRUE(base64Decode(base64Encode(bytes), &decoded)) << n;
    EXPECT_EQ(bytes, decoded) << n;
  }
  // Fixed pairs, because a mistake made alike in encoder and decoder would still survive the round
  // trip.
  EXPECT_EQ("TWFu", base64Encode("Man"));
  EXPECT_EQ("TWE=", base64Encode("Ma"));
  EXPECT_EQ("TQ==", base64Encode("M"));
  // "TR==" has a valid length and alphabet, but R is 17, binary 010001, and its last four bits
  // belong to no byte and must be zero; "TQ==" with Q = 16 is the accepted spelling of "M". The
  // others break the length, the alphabet or the place of the padding.
  const char* invalid[] = {"TWF",  "TW=u", "T===",     "TQ=A",
                           "TR==", "TWF?", "TWE=TWFu", "TW u"};
  for (const char* text : invalid) {
    std::string decoded;
    EXPECT_FALSE(base64Decode(text, &decoded)) << text;
  }
}

TEST(PortalCheck, AcceptsWhatTheLibrarySignsAndReadsItsScores) {
  PayloadResult result = checkPayload(signDocument(kDocument), kSigningString);
  ASSERT_EQ(PayloadStatus::Valid, result.status) << result.message;
  EXPECT_EQ(kDocument, result.document);
  EXPECT_EQ("00112233445566778899AABBCCDDEEFF", result.scores.machineId);
  EXPECT_EQ("1.0", result.scores.gameVersion);
  // Stops the test on a wrong count, since both entries are indexed below.
  ASSERT_EQ(2u, result.scores.scores.size());
  const PortalScore& first = result.scores.scores[0];
  EXPECT_EQ("A<&\"'b", first.name);
  EXPECT_EQ(1500, first.points);
  EXPECT_EQ(0u, first.level);
  EXPECT_EQ(61000u, first.playTimeMs);
  EXPECT_EQ(12u, first.mouseClickCount);
  // -2147483648 and 2147483648 are the same 32 bits, 0x80000000.
  EXPECT_EQ(2147483648u, first.keyboardCount);  // written signed, read back
  EXPECT_EQ(4000u, first.mousePathLength);
  EXPECT_EQ("Zo\xEB", result.scores.scores[1].name);
  EXPECT_EQ(9u, result.scores.scores[1].level);
}

TEST(PortalCheck, SortsBrokenValuesIntoTheirStatus) {
  std::string good = signDocument(kDocument);
  std::string body = good.substr(32);
  std::string changedText = good;
  // Index 40 lies past the 32 signature digits, in the base64 text. The replacement is itself a
  // base64 character, so the value stays well formed and only the signature can give it away.
  changedText[40] = changedText[40] == 'A' ? 'B' : 'A';
  std::string changedSignature = good;
  changedSignature[3] = changedSignature[3] == '0' ? '1' : '0';
  std::string lowerHex = good;
  for (int i = 0; i < 32; ++i) {
    if (lowerHex[i] >= 'A' && lowerHex[i] <= 'F') lowerHex[i] += 'a' - 'A';
  }
  std::string blank = good;
  // Form decoding turns an unescaped '+' into a blank, which is how such a value would arrive.
  blank[50] = ' ';

  // The message fragment tells apart the several causes that share the status Malformed. The last
  // case signs the signing string followed by the base64 text, so it passes the signature check
  // and fails only on what it decodes to.
  const struct {
    const char* what;
    std::string value;
    std::string signingString;
    PayloadStatus status;
    const char* message;
  } cases[] = {
      {"a base64 character changed", changedText, kSigningString,
       PayloadStatus::BadSignature, "does not match"},
      {"a signature digit changed", changedSignature, kSigningString,
       PayloadStatus::BadSignature, "does not match"},
      {"another signing string", good, "0123456789",
       PayloadStatus::BadSignature, "does not match"},
      {"lower-case signature", lowerHex, kSigningString,
       PayloadStatus::Malformed, "upper-case hexadecimal"},
      {"shorter than a signature", good.substr(0, 31), kSigningString,
       PayloadStatus::Malformed, "31 characters"},
      {"base64 cut short", good.substr(0, good.size() - 1), kSigningString,
       PayloadStatus::Malformed, "not a multiple of 4"},
      {"a blank for a '+'", blank, kSigningString, PayloadStatus::Malformed,
       "unescaped '+'"},
      {"signed, but no score document",
       md5UpperHex(std::string(kSigningString) + base64Encode("hello")) +
           base64Encode("hello"),
       kSigningString, PayloadStatus::Malformed, "no XML declaration"},
  };
  for (const auto& c : cases) {
    PayloadResult result = checkPayload(c.value, c.signingString);
    EXPECT_EQ(c.status, result.status) << c.what;
    EXPECT_NE(std::string::npos, result.message.find(c.message))
        << c.what << ": " << result.message;
    EXPECT_TRUE(result.scores.scores.empty()) << c.what;
  }
}

TEST(PortalCheck, RefusesDocumentsThatAreNotScoreDocuments) {
  // Replaces the first match only. If the text is not found, replace throws std::out_of_range, so
  // a stale search fails the test instead of checking an unchanged document.
  auto replaced = [](std::string from, std::string to) {
    std::string text = kDocument;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // The limits are tested one step outside: level 10 after the accepted 9, and 2147483648 points,
  // one more than a signed 32-bit number holds. "00gg" keeps the UID's length, so only its digits
  // are wrong.
  const struct {
    std::string xml;
    const char* message;
  } cases[] = {
      {replaced("<Level>9<", "<Level>10<"), "Level 10"},
      {replaced("<Level>9<", "<Level>-1<"), "Level -1"},
      {replaced(">1500<", ">15x0<"), "Points holds"},
      {replaced(">1500<", ">2147483648<"), "Points holds"},
      {replaced(">1500<", "><"), "Points holds"},
      {replaced("A&lt;", "A&nbsp;"), "unknown entity"},
      {replaced("0011", "00gg"), "UID"},
      {replaced("<MLen type=\"text\">4000</MLen>", ""), "expected <MLen>"},
      {kDocument + "<x/>", "text after </Data>"},
  };
  for (const auto& c : cases) {
    ScoreDocument document;
    std::string error;
    EXPECT_FALSE(parseScoreDocument(c.xml, &document, &error)) << c.xml;
    EXPECT_NE(std::string::npos, error.find(c.message)) << error;
  }
}

TEST(PortalCheck, TakesAFieldOutOfAFormBody) {
  // With found set, value is the expected field; otherwise it is a fragment of the error. Of
  // repeated fields the first wins, keys are unescaped before they are compared ("%31" is "1"),
  // and the comparison is exact in case and length.
  const struct {
    const char* body;
    bool found;
    const char* value;
  } cases[] = {
      {"Data1=AB%2Bc%2F%3D%3D", true, "AB+c/=="},
      {"x=1&Data1=a+b&Data1=second", true, "a b"},
      {"Data%31=escaped%20key", true, "escaped key"},
      {"Data1=%41%4a%4A\r\n", true, "AJJ"},
      {"Data1=", true, ""},
      {"Data1", true, ""},
      {"Data10=x&data1=y", false, "no field Data1"},
      {"Data1=%G1", false, "broken escape"},
      {"Data1=ab%2", false, "broken escape"},
  };
  for (const auto& c : cases) {
    std::string value, error;
    EXPECT_EQ(c.found, formField(c.body, "Data1", &value, &error)) << c.body;
    if (c.found) {
      EXPECT_EQ(c.value, value) << c.body;
    } else {
      EXPECT_NE(std::string::npos, error.find(c.value)) << error;
    }
  }
}

}  // namespace
}  // namespace ruvoreviv::portal
