// Where a page goes and how it is addressed: the page file in the temporary
// directory, its file:// address for the shell, and the library's own
// directory in the form the pages put after file:/// (APP_PATH).
#pragma once

#include "pages/report_context.h"
#include "platform/host.h"

namespace ruvoreviv {

// The name of the page file in the temporary directory.
constexpr char kPageFileName[] = "kv_vovora.html";

// Fills context.appPath from the library's directory as the load took it
// (without a trailing separator; empty when it is unknown): with a
// trailing slash, backslashes made slashes where they separate, and every
// byte that would end the pages' attributes or their url() or change the
// path written as %XX (pages/escaping.h), the blank as %20. On a system
// whose paths start at a root slash that slash is left out, as the pages
// put the directory after file:///. Refused, with appPath empty, when the
// result does not fit.
PlatformResult buildAppPath(const char* libraryDirectory, char separator,
                            ReportContext& context);

// The page file path (the temporary directory and kPageFileName) and the
// page address ("file://" and the path, backslashes made slashes), each in
// a buffer of kPathSize. Fails as tempDirectory did, or is refused when
// either does not fit.
PlatformResult buildPageLocation(Host& host, char path[kPathSize],
                                 char address[kPathSize]);

}  // namespace ruvoreviv
