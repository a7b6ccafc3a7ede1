// The SignedPayload posted as Data1: 32 upper-case hexadecimal digits of
// MD5(S followed by B), then B, the base64 text of the score document. S is
// the signing string fixed when the library is built.
#pragma once

#include <stdint.h>

#include "pages/report_context.h"

namespace ruvoreviv {

// Builds the payload of the n document bytes into the context, which owns
// it from then on (a payload already held there is released). False, with
// the context's payload empty, when the payload cannot be allocated or its
// length would not fit 32 bits.
bool buildSignedPayload(const uint8_t* document, uint32_t n,
                        ReportContext& context);

}  // namespace ruvoreviv
