#include "pages/signed_payload.h"

#include <stdlib.h>

#include "common/hex_upper.h"
#include "pages/base64.h"
#include "pages/md5.h"

// The signing string comes from the build as a list of its byte values.
#ifndef RUVOREVIV_SIGNING_BYTES
#error "RUVOREVIV_SIGNING_BYTES must be set by the build"
#endif

namespace ruvoreviv {
namespace {

constexpr uint8_t kSigningString[] = {RUVOREVIV_SIGNING_BYTES};
static_assert(sizeof kSigningString == 10, "the signing string has 10 bytes");

constexpr uint32_t kSignatureLength = 32;

}  // namespace

bool buildSignedPayload(const uint8_t* document, uint32_t n,
                        ReportContext& context) {
  context.replacePayload(nullptr, 0);
  if (n > kBase64MaxInput - 3 * 8) return false;
  uint32_t textLength = base64Length(n);
  uint32_t length = kSignatureLength + textLength;
  uint8_t* payload = static_cast<uint8_t*>(malloc(length));
  if (payload == nullptr) return false;

  // B is encoded where it ends up, behind the signature, and signed there.
  char* text = reinterpret_cast<char*>(payload) + kSignatureLength;
  base64Encode(document, n, text);
  Md5 md5;
  md5Start(md5);
  md5Add(md5, kSigningString, sizeof kSigningString);
  md5Add(md5, text, textLength);
  uint8_t digest[16];
  md5Finish(md5, digest);
  hexUpper(digest, sizeof digest, reinterpret_cast<char*>(payload));

  context.replacePayload(payload, length);
  return true;
}

}  // namespace ruvoreviv
