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
  if (!buildAppPath(libraryDirectory, platform.host->pathSeparator(),
                    context) ||
      !buildPageLocation(*platform.host, path, address)) {
    return false;
  }
  Files& files = *platform.files;
  FileHandle file;
  if (!files.createFile(path, &file).ok) return false;
  ByteBuffer page;
  expand(templateBytes, templateLength, appendToBuffer, &page, table, rowCount,
         &context);
  if (page.length > 0) files.writeFile(file, page.data, page.length);
  files.closeFile(file);
  platform.host->openInBrowser(address);
  return true;
}

}  // namespace ruvoreviv
