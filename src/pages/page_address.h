// Where a page goes and how it is addressed: the page file in the temporary
// directory, its file:// address for the shell, and the library's own
// directory in the form the pages put after file:/// (APP_PATH).
#pragma once

#include "pages/report_context.h"
#include "platform/platform.h"

namespace ruvoreviv {

// The name of the page file in the temporary directory.
constexpr char kPageFileName[] = "kv_vovora.html";

// Fills context.appPath: the library's directory with its trailing
// separator, backslashes made slashes and each blank written as %20. On a
// system whose paths start at a root slash that slash is left out, as the
// pages put the directory after file:///. False, with appPath empty, when
// the file name cannot be had or the result does not fit.
bool buildAppPath(Platform& platform, ReportContext& context);

// The page file path (the temporary directory and kPageFileName) and the
// page address ("file://" and the path, backslashes made slashes), each in
// a buffer of kPathSize. False when either does not fit.
bool buildPageLocation(Platform& platform, char path[kPathSize],
                       char address[kPathSize]);

}  // namespace ruvoreviv
