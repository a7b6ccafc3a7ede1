// A score document signed by the library itself, as the send page posts it.
#pragma once

#include <gtest/gtest.h>
#include <stdint.h>

#include <string>

#include "pages/signed_payload.h"

namespace ruvoreviv {

// The payload: 32 digits of signature, then the document in base64.
inline std::string signDocument(const std::string& document) {
  ReportContext context;
  EXPECT_TRUE(
      buildSignedPayload(reinterpret_cast<const uint8_t*>(document.data()),
                         static_cast<uint32_t>(document.size()), context));
  return std::string(reinterpret_cast<const char*>(context.payload),
                     context.payloadLength);
}

}  // namespace ruvoreviv
