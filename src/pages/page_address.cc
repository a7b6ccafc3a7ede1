#include "pages/page_address.h"

#include <string.h>

namespace ruvoreviv {
namespace {

// Appends text to out at *used, keeping room for the terminator.
bool appendPath(char* out, uint32_t size, uint32_t* used, const char* text) {
  uint32_t length = static_cast<uint32_t>(strlen(text));
  if (length >= size - *used) return false;
  memcpy(out + *used, text, length + 1);
  *used += length;
  return true;
}

}  // namespace

bool buildAppPath(Platform& platform, ReportContext& context) {
  char* out = context.appPath;
  out[0] = '\0';
  char name[kPathSize];
  if (!platform.libraryFileName(name, sizeof name)) return false;
  name[kPathSize - 1] = '\0';
  char separator = platform.pathSeparator();
  char* last = strrchr(name, separator);
  if (last == nullptr) return true;
  last[1] = '\0';

  const char* next = name;
  if (separator == '/' && *next == '/') ++next;
  uint32_t used = 0;
  for (; *next != '\0'; ++next) {
    char byte = *next == '\\' ? '/' : *next;
    uint32_t width = byte == ' ' ? 3 : 1;
    if (width >= kPathSize - used) {
      out[0] = '\0';
      return false;
    }
    if (byte == ' ') {
      memcpy(out + used, "%20", 3);
    } else {
      out[used] = byte;
    }
    used += width;
  }
  out[used] = '\0';
  return true;
}

bool buildPageLocation(Platform& platform, char path[kPathSize],
                       char address[kPathSize]) {
  char directory[kPathSize];
  if (!platform.tempDirectory(directory, sizeof directory)) return false;
  directory[kPathSize - 1] = '\0';
  uint32_t used = 0;
  path[0] = '\0';
  if (!appendPath(path, kPathSize, &used, directory) ||
      !appendPath(path, kPathSize, &used, kPageFileName)) {
    return false;
  }
  used = 0;
  address[0] = '\0';
  if (!appendPath(address, kPathSize, &used, "file://") ||
      !appendPath(address, kPathSize, &used, path)) {
    return false;
  }
  for (char* next = address; *next != '\0'; ++next) {
    if (*next == '\\') *next = '/';
  }
  return true;
}

}  // namespace ruvoreviv
