/*
 * Reads and writes files whose header holds a magic, the file's size and a checksum of the bytes
 * after the header. Opening checks the first two; next folds the checksum as it reads in order,
 * and verify compares it, so content is unproven until verify succeeds. readAt stands apart and
 * moves neither position nor checksum. Writing completes the header inside the caller's image,
 * then hands it on with a temporary path beside the target.
 */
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

// Reads go to the system in pieces of at most this many bytes, so that the
// checksum folds over bytes that are still in the cache.
constexpr uint32_t kReadPiece = 262144;

bool isSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

PlatformResult CheckedFileReader::open(const char* directory, const char* name,
                                       const char magic[4], Lookup lookup) {
  length_ = position_ = checksum_ = stored_ = 0;
  windowLength_ = 0;
  char path[kPathSize];
  // A path that does not fit the buffer cannot be opened there, so the
  // bare name is tried as for any other file that cannot be opened.
  PlatformResult found = kRefused;
  if (directory != nullptr && directory[0] != '\0' &&
      joinPath(path, sizeof path, directory, kPathSeparator, name)) {
    found = file_.open(path);
  }
  // Only a failed open leads here: a file found in the folder but refused for its header is not
  // replaced by one under the bare name.
  if (!found.ok && lookup == Lookup::FolderThenCurrent) found = file_.open(name);
  if (!found.ok) return found;
  uint8_t header[kCheckedHeaderSize];
  PlatformResult read = kRefused;
  if (file_.size() < kCheckedHeaderSize || file_.size() > UINT32_MAX ||
      !(read = file_.read(0, header, sizeof header)).ok ||
      loadLittleEndian(header + kFileSizeOffset) != file_.size() ||
      memcmp(header + kMagicOffset, magic, 4) != 0) {
    file_.close();
    // A failed read keeps its own error; a wrong size or magic gives kRefused.
    return read.ok ? kRefused : read;
  }
  length_ = static_cast<uint32_t>(file_.size());
  position_ = kCheckedHeaderSize;
  stored_ = loadLittleEndian(header + kChecksumOffset);
  return kSucceeded;
}

PlatformResult CheckedFileReader::next(void* out, uint32_t count) {
  // position_ never passes length_, so the subtraction cannot wrap, as position_ + count could.
  if (count > length_ - position_) return kRefused;
  uint8_t* into = static_cast<uint8_t*>(out);
  while (count > 0) {
    uint32_t piece = count < kReadPiece ? count : kReadPiece;
    PlatformResult read = file_.read(position_, into, piece);
    if (!read.ok) return read;
    checksum_ = rotXorChecksumAppend(checksum_, into, piece);
    position_ += piece;
    into += piece;
    count -= piece;
  }
  return kSucceeded;
}

// Folds whatever next has not read yet, so a caller may stop early. After a failed open both sums
// are 0 and would match; the test of length_ refuses that.
PlatformResult CheckedFileReader::verify() {
  while (position_ < length_) {
    uint32_t left = length_ - position_;
    PlatformResult read =
        next(window_, left < kWindowSize ? left : kWindowSize);
    if (!read.ok) return read;
  }
  // The loop reads through window_, so what readAt kept there is gone.
  windowLength_ = 0;
  return length_ != 0 && checksum_ == stored_ ? kSucceeded : kRefused;
}

PlatformResult CheckedFileReader::readAt(uint32_t offset, void* out,
                                         uint32_t count) {
  if (count > kWindowSize || offset > length_ || count > length_ - offset) {
    return kRefused;
  }
  if (count > kWindowSize / 4) return file_.read(offset, out, count);
  // With 100 bytes held from offset 1000, 8 bytes at 1090 are served (98 <= 100), but at 1096 the
  // window is refilled (104 > 100).
  if (offset < windowOffset_ ||
      offset - windowOffset_ + uint64_t{count} > windowLength_) {
    uint32_t left = length_ - offset;
    // Emptied first, since a failed read may leave window_ partly overwritten.
    windowLength_ = 0;
    PlatformResult read =
        file_.read(offset, window_, left < kWindowSize ? left : kWindowSize);
    if (!read.ok) return read;
    windowOffset_ = offset;
    windowLength_ = left < kWindowSize ? left : kWindowSize;
  }
  memcpy(out, window_ + (offset - windowOffset_), count);
  return kSucceeded;
}

bool temporaryPathFor(char* out, uint32_t size, const char* path) {
  if (!copyText(out, size, path)) return false;
  uint32_t length = static_cast<uint32_t>(strlen(out));
  // Just three-character extensions are accepted: "scores.dat" has its dot at index 6 and becomes
  // "scores.tmp".
  if (length <= kExtensionLength || out[length - kExtensionLength - 1] != '.') {
    return false;
  }
  char* extension = out + length - kExtensionLength;
  for (uint32_t i = 0; i < kExtensionLength; ++i) {
    // In "dir.\ab" the dot belongs to the folder, not to an extension.
    if (isSeparator(extension[i])) return false;
  }
  // The temporary path would otherwise name the target itself.
  if (equalsIgnoringCase(extension, kTemporaryExtension, kExtensionLength)) {
    return false;
  }
  memcpy(extension, kTemporaryExtension, kExtensionLength);
  return true;
}

PlatformResult writeCheckedFile(Files& files, const char* directory,
                                const char* name, const char magic[4],
                                uint8_t* image, uint32_t length) {
  // Without a directory the file would land in the root of a drive.
  if (directory == nullptr || directory[0] == '\0' ||
      length < kCheckedHeaderSize) {
    return kRefused;
  }
  char path[kPathSize];
  char temporary[kPathSize];
  if (!joinPath(path, sizeof path, directory, kPathSeparator, name) ||
      !temporaryPathFor(temporary, sizeof temporary, path)) {
    return kRefused;
  }
  memcpy(image + kMagicOffset, magic, 4);
  // The sum leaves out the header, so the order of these stores does not matter.
  storeLittleEndian(
      image + kChecksumOffset,
      rotXorChecksum(image + kCheckedHeaderSize, length - kCheckedHeaderSize));
  storeLittleEndian(image + kFileSizeOffset, length);
  return writeWholeFile(files, temporary, path, image, length,
                        WhenFolderRefuses::RewriteInPlace);
}

}  // namespace ruvoreviv
