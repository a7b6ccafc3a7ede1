#include "storage/checked_file.h"

#include <string.h>

#include "common/little_endian.h"
#include "common/rot_xor_checksum.h"
#include "common/text_field.h"

namespace ruvoreviv {
namespace {

constexpr char kTempSuffix[] = ".tmp";

// Forgets the temporary file once it is gone. When it cannot be removed it
// is kept in mind, so that the writer's end tries once more; a leftover is
// emptied and reused by the next write of the same file in any case.
void discardTemp(CheckedFileWriter& writer) {
  if (writer.file != 0) {
    writer.platform.closeFile(writer.file);
    writer.file = 0;
  }
  if (writer.tempPath[0] != '\0' &&
      writer.platform.removeFile(writer.tempPath)) {
    writer.tempPath[0] = '\0';
  }
}

bool verify(const MappedFile& holder, const char magic[4]) {
  const uint8_t* view = holder.view();
  uint32_t length = holder.length();
  if (length < kCheckedHeaderSize) return false;
  if (loadLittleEndian(view + kFileSizeOffset) != length) return false;
  if (memcmp(view + kMagicOffset, magic, 4) != 0) return false;
  return loadLittleEndian(view + kChecksumOffset) ==
         rotXorChecksum(view + kCheckedHeaderSize, length - kCheckedHeaderSize);
}

}  // namespace

CheckedFileWriter::~CheckedFileWriter() { discardTemp(*this); }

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

bool createCheckedFile(CheckedFileWriter& writer, const char* directory,
                       const char* name) {
  discardTemp(writer);
  writer.failed = false;
  writer.path[0] = '\0';
  Platform& platform = writer.platform;
  // Without a directory the file would land in the root of a drive.
  if (directory == nullptr || directory[0] == '\0') return false;
  if (!joinPath(writer.path, sizeof writer.path, directory,
                platform.pathSeparator(), name)) {
    return false;
  }
  size_t length = strlen(writer.path);
  if (length + sizeof kTempSuffix > sizeof writer.tempPath) return false;
  memcpy(writer.tempPath, writer.path, length);
  memcpy(writer.tempPath + length, kTempSuffix, sizeof kTempSuffix);
  writer.file = platform.createFile(writer.tempPath, CreateMode::DataFile);
  if (writer.file == 0) {
    writer.tempPath[0] = '\0';
    return false;
  }
  if (!platform.seekFile(writer.file, kCheckedHeaderSize)) {
    discardTemp(writer);
    return false;
  }
  return true;
}

void writePayload(CheckedFileWriter& writer, const void* bytes,
                  uint32_t count) {
  if (writer.failed || writer.file == 0 ||
      !writer.platform.writeFile(writer.file, bytes, count)) {
    writer.failed = true;
  }
}

uint32_t payloadPosition(CheckedFileWriter& writer) {
  if (writer.failed || writer.file == 0) {
    writer.failed = true;
    return UINT32_MAX;
  }
  uint32_t position = writer.platform.filePosition(writer.file);
  if (position == UINT32_MAX) writer.failed = true;
  return position;
}

void seekPayload(CheckedFileWriter& writer, uint32_t offset) {
  if (writer.failed || writer.file == 0 || offset < kCheckedHeaderSize ||
      !writer.platform.seekFile(writer.file, offset)) {
    writer.failed = true;
  }
}

// The payload is forced to the disk through the write handle, the header
// through the mapping when it is closed, and only then does the file take
// the target's place, so the target is at every moment the earlier file or
// the complete new one.
bool sealCheckedFile(CheckedFileWriter& writer, const char magic[4]) {
  Platform& platform = writer.platform;
  if (writer.file == 0) return false;
  if (writer.failed || !platform.flushFile(writer.file)) {
    discardTemp(writer);
    return false;
  }
  // The write handle admits no second writer, so it goes first.
  platform.closeFile(writer.file);
  writer.file = 0;
  {
    MappedFile sealed(platform);
    if (!sealed.open(writer.tempPath, MapMode::ReadWrite) ||
        sealed.length() < kCheckedHeaderSize) {
      sealed.close();
      discardTemp(writer);
      return false;
    }
    uint8_t* view = sealed.view();
    uint32_t length = sealed.length();
    memcpy(view + kMagicOffset, magic, 4);
    storeLittleEndian(
        view + kChecksumOffset,
        rotXorChecksum(view + kCheckedHeaderSize, length - kCheckedHeaderSize));
    storeLittleEndian(view + kFileSizeOffset, length);
  }
  if (!platform.replaceFile(writer.tempPath, writer.path)) {
    discardTemp(writer);
    return false;
  }
  writer.tempPath[0] = '\0';
  return true;
}

}  // namespace ruvoreviv
