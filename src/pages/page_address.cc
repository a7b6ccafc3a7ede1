#include "pages/page_address.h"

#include <string.h>

#include "pages/escaping.h"

namespace ruvoreviv {
namespace {

// Appends text to out at *used, keeping room for the terminator.
bool appendPath(char* out, uint32_t size, uint32_t* used, const char* text) {
  uint32_t length = static_cast<uint32_t>(strlen(text));
  // Equality fails too, since the terminator needs a byte: with 10 bytes left, 9 characters fit.
  if (length >= size - *used) return false;
  memcpy(out + *used, text, length + 1);
  *used += length;
  return true;
}

}  // namespace

PlatformResult buildAppPath(const char* libraryDirectory, char separator,
                            ReportContext& context) {
  char* out = context.appPath;
  out[0] = '\0';
  if (libraryDirectory == nullptr || libraryDirectory[0] == '\0') {
    return kSucceeded;
  }
  const char* next = libraryDirectory;
  if (separator == '/' && *next == '/') ++next;
  uint32_t used = 0;
  // The directory's bytes, then the trailing separator.
  for (bool last = false; !last; ++next) {
    last = *next == '\0';
    uint8_t byte = last ? '/' : static_cast<uint8_t>(*next);
    if (byte == '\\' && separator == '\\') byte = '/';
    uint32_t width = needsPathEncoding(byte) ? 3 : 1;
    if (width >= kPathSize - used) {
      out[0] = '\0';
      return kRefused;
    }
    if (width == 3) {
      percentEncode(byte, out + used);
    } else {
      out[used] = static_cast<char>(byte);
    }
    used += width;
  }
  out[used] = '\0';
  return kSucceeded;
}

PlatformResult buildPageLocation(Host& host, char path[kPathSize],
                                 char address[kPathSize]) {
  char directory[kPathSize];
  PlatformResult found = host.tempDirectory(directory, sizeof directory);
  if (!found.ok) return found;
  directory[kPathSize - 1] = '\0';
  uint32_t used = 0;
  path[0] = '\0';
  if (!appendPath(path, kPathSize, &used, directory) ||
      !appendPath(path, kPathSize, &used, kPageFileName)) {
    return kRefused;
  }
  used = 0;
  address[0] = '\0';
  if (!appendPath(address, kPathSize, &used, "file://") ||
      !appendPath(address, kPathSize, &used, path)) {
    return kRefused;
  }
  for (char* next = address; *next != '\0'; ++next) {
    if (*next == '\\') *next = '/';
  }
  return kSucceeded;
}

}  // namespace ruvoreviv
