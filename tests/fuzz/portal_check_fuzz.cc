// The portal's side of a posted score form, and `ruvoreviv verify-payload`
// on top of it, over arbitrary input taken four ways: as a form body, as a
// Data1 value, as base64 text, and as a score document that the library
// signs. The portal's check must then find the library's signature sound
// and decode exactly the document that was signed (its MD5 and base64 are
// written independently of the library's, so each checks the other); a
// base64 text it accepts must be the one encoding of what it decodes to.
#include <stdint.h>
#include <stdlib.h>

#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "pages/report_context.h"
#include "pages/signed_payload.h"
#include "portal/payload_check.h"
#include "ruvoreviv/commands.h"

namespace {

constexpr char kSigningString[] = {RUVOREVIV_SIGNING_BYTES, 0};

class DiscardingBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// The command as the tool runs it with --json and the given operands, its
// standard input the given text and its output discarded.
void verifyPayload(const std::vector<std::string>& operands,
                   const std::string& input) {
  ruvoreviv::tools::VerifyPayloadOptions options;
  options.json = true;
  options.operands = operands;
  static DiscardingBuffer discarded;
  std::stringbuf in(input);
  std::streambuf* oldIn = std::cin.rdbuf(&in);
  std::streambuf* oldOut = std::cout.rdbuf(&discarded);
  std::streambuf* oldErr = std::cerr.rdbuf(&discarded);
  int status = ruvoreviv::tools::verifyPayloadCommand(options);
  std::cin.rdbuf(oldIn);
  std::cout.rdbuf(oldOut);
  std::cerr.rdbuf(oldErr);
  if (status < 0 || status > 2) abort();
}

}  // namespace

// The tool's usage reports live beside its main(); the target hands the
// command only sound arguments, so reaching one would be a finding.
namespace ruvoreviv::tools {
int usageError(const char*, const std::string&) { abort(); }
std::string describeOperands(const std::vector<std::string>&) { abort(); }
}  // namespace ruvoreviv::tools

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ruvoreviv;
  const std::string input(reinterpret_cast<const char*>(data), size);

  std::string value, error;
  if (portal::formField(input, "Data1", &value, &error)) {
    portal::checkPayload(value, kSigningString);
  }
  portal::checkPayload(input, kSigningString);

  std::string decoded;
  if (portal::base64Decode(input, &decoded) &&
      portal::base64Encode(decoded) != input) {
    abort();
  }

  ReportContext context;
  if (!buildSignedPayload(data, static_cast<uint32_t>(size), context)) abort();
  const std::string payload(reinterpret_cast<const char*>(context.payload),
                            context.payloadLength);
  portal::PayloadResult result = portal::checkPayload(payload, kSigningString);
  if (result.status == portal::PayloadStatus::BadSignature ||
      result.document != input) {
    abort();
  }
  if (result.status == portal::PayloadStatus::Valid &&
      result.scores.scores.size() > size / 40) {
    abort();  // a Score element takes far more than 40 bytes
  }

  verifyPayload({}, input);
  verifyPayload({payload}, "");
  return 0;
}
