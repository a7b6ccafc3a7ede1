#include "storage/checked_file.h"

#include <string.h>

#include "common/little_endian.h"
#include "common/rot_xor_checksum.h"
#include "common/text_field.h"
#include "storage/whole_file.h"

namespace ruvoreviv {
namespace {

constexpr char kTemporaryExtension[] = "tmp";
constexpr uint32_t kExtensionLength = sizeof kTemporaryExtension - 1;

bool verify(const MappedFile& holder, const char magic[4]) {
  const uint8_t* view = holder.view();
  uint32_t length = holder.length();
  if (length < kCheckedHeaderSize) return false;
  if (loadLittleEndian(view + kFileSizeOffset) != length) return false;
  if (memcmp(view + kMagicOffset, magic, 4) != 0) return false;
  return loadLittleEndian(view + kChecksumOffset) ==
         rotXorChecksum(view + kCheckedHeaderSize, length - kCheckedHeaderSize);
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool rewriteInPlace(Platform& platform, const char* path, const uint8_t* image,
                    uint32_t length) {
  OpenRefusal refusal;
  FileHandle file = platform.openForRewrite(path, &refusal);
  if (file == 0) return false;
  bool written = platform.writeFile(file, image, length) &&
                 platform.truncateFile(file, length) &&
                 platform.flushFile(file);
  platform.closeFile(file);
  return written;
}

}  // namespace

bool openCheckedFile(MappedFile& holder, const char* directory,
                     const char* name, const char magic[4]) {
  holder.close();
  char path[kPathSize];
  // A path that does not fit the buffer cannot be opened there, so the
  // bare name is tried as for any other file that cannot be opened.
  bool opened = directory != nullptr && directory[0] != '\0' &&
                joinPath(path, sizeof path, directory,
                         holder.platformInUse().pathSeparator(), name) &&
                holder.open(path, MapMode::Read);
  if (!opened && !holder.open(name, MapMode::Read)) return false;
  return verify(holder, magic);
}

bool temporaryPathFor(char* out, uint32_t size, const char* path) {
  if (!copyText(out, size, path)) return false;
  uint32_t length = static_cast<uint32_t>(strlen(out));
  if (length <= kExtensionLength || out[length - kExtensionLength - 1] != '.') {
    return false;
  }
  char* extension = out + length - kExtensionLength;
  for (uint32_t i = 0; i < kExtensionLength; ++i) {
    if (isSeparator(extension[i])) return false;
  }
  if (equalsIgnoringCase(extension, kTemporaryExtension, kExtensionLength)) {
    return false;
  }
  memcpy(extension, kTemporaryExtension, kExtensionLength);
  return true;
}

bool writeCheckedFile(Platform& platform, const char* directory,
                      const char* name, const char magic[4], uint8_t* image,
                      uint32_t length) {
  // Without a directory the file would land in the root of a drive.
  if (directory == nullptr || directory[0] == '\0' ||
      length < kCheckedHeaderSize) {
    return false;
  }
  char path[kPathSize];
  char temporary[kPathSize];
  if (!joinPath(path, sizeof path, directory, platform.pathSeparator(), name) ||
      !temporaryPathFor(temporary, sizeof temporary, path)) {
    return false;
  }
  memcpy(image + kMagicOffset, magic, 4);
  storeLittleEndian(
      image + kChecksumOffset,
      rotXorChecksum(image + kCheckedHeaderSize, length - kCheckedHeaderSize));
  storeLittleEndian(image + kFileSizeOffset, length);

  OpenRefusal refusal;
  if (replaceWholeFile(platform, temporary, path, image, length, &refusal)) {
    return true;
  }
  return refusal == OpenRefusal::FolderRefuses &&
         rewriteInPlace(platform, path, image, length);
}

}  // namespace ruvoreviv
