#include "pages/page_file.h"

#include "common/byte_buffer.h"
#include "pages/page_address.h"

namespace ruvoreviv {

PlatformResult writeAndOpenPage(Platform& platform,
                                const char* libraryDirectory,
                                const uint8_t* templateBytes,
                                uint32_t templateLength,
                                const PlaceholderEntry* table,
                                uint32_t rowCount, ReportContext& context) {
  char path[kPathSize];
  char address[kPathSize];
  PlatformResult step = buildAppPath(libraryDirectory, kPathSeparator, context);
  if (!step.ok) return step;
  step = buildPageLocation(*platform.host, path, address);
  if (!step.ok) return step;
  Files& files = *platform.files;
  FileHandle file;
  step = files.createFile(path, &file);
  if (!step.ok) return step;
  ByteBuffer page;
  expand(templateBytes, templateLength, appendToBuffer, &page, table, rowCount,
         &context);
  // A page cut short (a full temporary folder) would show a broken form:
  // what was written goes, and the request ends as without a page. An
  // empty one (nothing expanded, or no memory for its first bytes) is
  // refused.
  step = page.length > 0 ? files.writeFile(file, page.data, page.length)
                         : kRefused;
  files.closeFile(file);
  if (!step.ok) {
    // The page's failure is the one that counts; what is left of it is
    // emptied by the next request anyway.
    static_cast<void>(files.removeFile(path));
    return step;
  }
  return platform.host->openInBrowser(address);
}

}  // namespace ruvoreviv
