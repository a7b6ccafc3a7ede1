#include "pages/page_file.h"

#include "common/byte_buffer.h"
#include "pages/page_address.h"

namespace ruvoreviv {

bool writeAndOpenPage(Platform& platform, const char* libraryDirectory,
                      const uint8_t* templateBytes, uint32_t templateLength,
                      const PlaceholderEntry* table, uint32_t rowCount,
                      ReportContext& context) {
  char path[kPathSize];
  char address[kPathSize];
  if (!buildAppPath(libraryDirectory, kPathSeparator, context).ok ||
      !buildPageLocation(*platform.host, path, address).ok) {
    return false;
  }
  Files& files = *platform.files;
  FileHandle file;
  if (!files.createFile(path, &file).ok) return false;
  ByteBuffer page;
  expand(templateBytes, templateLength, appendToBuffer, &page, table, rowCount,
         &context);
  // A page cut short (a full temporary folder) would show a broken form:
  // what was written goes, and the request ends as without a page.
  bool written =
      page.length > 0 && files.writeFile(file, page.data, page.length).ok;
  files.closeFile(file);
  if (!written) {
    // The page's failure is the one that counts; what is left of it is
    // emptied by the next request anyway.
    static_cast<void>(files.removeFile(path));
    return false;
  }
  return platform.host->openInBrowser(address).ok;
}

}  // namespace ruvoreviv
