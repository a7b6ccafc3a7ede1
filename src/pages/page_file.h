// Writing a page: the template expanded into the page file, whose address
// then goes to the shell.
#pragma once

#include <stdint.h>

#include "pages/report_context.h"
#include "pages/template_expander.h"
#include "platform/platform.h"

namespace ruvoreviv {

// Builds appPath from the library's directory, expands the template into
// the page file and hands the page's address to the shell. Ends without a
// page, and without a message, when a path does not fit, the file cannot
// be created or the page cannot be written whole (what was written is
// removed), or the shell refuses the address; the failure is that step's.
// Succeeds when the address went to the shell.
PlatformResult writeAndOpenPage(Platform& platform,
                                const char* libraryDirectory,
                                const uint8_t* templateBytes,
                                uint32_t templateLength,
                                const PlaceholderEntry* table,
                                uint32_t rowCount, ReportContext& context);

}  // namespace ruvoreviv
