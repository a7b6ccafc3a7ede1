// Writing a page: the template expanded into the page file, whose address
// then goes to the shell.
#pragma once

#include <stdint.h>

#include "pages/report_context.h"
#include "pages/template_expander.h"
#include "platform/platform.h"

namespace ruvoreviv {

// Builds appPath, expands the template into the page file and hands the
// page's address to the shell. Ends without a page, and without a message,
// when a path does not fit or the file cannot be created; a failed write is
// not noticed. True when the address went to the shell.
bool writeAndOpenPage(Platform& platform, const uint8_t* templateBytes,
                      uint32_t templateLength, const PlaceholderEntry* table,
                      uint32_t rowCount, ReportContext& context);

}  // namespace ruvoreviv
