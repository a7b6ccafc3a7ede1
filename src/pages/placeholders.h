// The vocabulary of the templates: the placeholder tables handed to the
// expander, the callbacks behind them, the row cursor that walks the
// ReportContext's table so that a stretch of template repeats once per
// non-empty entry. Each value is written in the escaped form of the place
// where the templates put it (pages/escaping.h).
#pragma once

#include <stdint.h>

#include "common/byte_buffer.h"
#include "pages/escaping.h"
#include "pages/report_context.h"
#include "pages/template_expander.h"

namespace ruvoreviv {

// The score document, the send page, and the two pages without results.
constexpr uint32_t kXmlPlaceholderCount = 11;
constexpr uint32_t kHtmlSendPlaceholderCount = 13;
constexpr uint32_t kPlainPlaceholderCount = 4;
extern const PlaceholderEntry xmlPlaceholders[kXmlPlaceholderCount];
extern const PlaceholderEntry htmlSendPlaceholders[kHtmlSendPlaceholderCount];
extern const PlaceholderEntry plainPlaceholders[kPlainPlaceholderCount];

// Appends value in decimal as a signed 32-bit number.
void appendNumber(ByteBuffer& buffer, int32_t value);

}  // namespace ruvoreviv
