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
  if (!buildAppPath(libraryDirectory, platform.pathSeparator(), context) ||
      !buildPageLocation(platform, path, address)) {
    return false;
  }
  FileHandle file = platform.createFile(path);
  if (file == 0) return false;
  ByteBuffer page;
  expand(templateBytes, templateLength, appendToBuffer, &page, table, rowCount,
         &context);
  if (page.length > 0) platform.writeFile(file, page.data, page.length);
  platform.closeFile(file);
  platform.shellOpen(address);
  return true;
}

}  // namespace ruvoreviv
