// A CheckedFile is a 12-byte header (magic, checksum of the payload, size of
// the whole file; storage/file_layout.h), then the payload. A file is trusted
// only when all three agree with what is on disk; one that fails counts as
// missing. Files are written into the library directory and looked for
// there first, then under the bare name in the current directory.
//
// A file is never rewritten in place: it is written whole into a temporary
// file beside the target, sealed and flushed there, and then moved over the
// target in one step, so that a crash or a failed write leaves the earlier
// file intact.
#pragma once

#include <stdint.h>

#include "platform/platform.h"
#include "storage/file_layout.h"
#include "storage/mapped_file.h"

namespace ruvoreviv {

// The holder of a CheckedFile being written. Going out of scope unsealed
// closes and removes the temporary file; the target is untouched.
struct CheckedFileWriter {
  explicit CheckedFileWriter(Platform& platform) : platform(platform) {}
  CheckedFileWriter(const CheckedFileWriter&) = delete;
  CheckedFileWriter& operator=(const CheckedFileWriter&) = delete;
  ~CheckedFileWriter();

  Platform& platform;
  FileHandle file = 0;
  char path[kPathSize] = {};      // the target
  char tempPath[kPathSize] = {};  // where the file is written first
  bool failed = false;            // a payload write or seek failed
};

// Finds, opens and verifies a CheckedFile (size at least 12, fileSize,
// magic, checksum, in this order). On true the holder maps it in Read mode
// and the payload starts at view() + 12. A directory path that does not fit
// 260 bytes counts as a file that cannot be opened there.
bool openCheckedFile(MappedFile& holder, const char* directory,
                     const char* name, const char magic[4]);

// Creates the temporary file beside directory\name (the name with ".tmp"
// appended), positioned at offset 12. False, with nothing on disk touched,
// when the directory is empty, a path does not fit 260 bytes or the file
// cannot be created.
bool createCheckedFile(CheckedFileWriter& writer, const char* directory,
                       const char* name);

// Payload writes, at offsets of 12 or more. A failure marks the writer
// failed, and a failed writer is never sealed.
void writePayload(CheckedFileWriter& writer, const void* bytes, uint32_t count);
uint32_t payloadPosition(CheckedFileWriter& writer);
void seekPayload(CheckedFileWriter& writer, uint32_t offset);

// Fills in the header, flushes the file to the disk and moves it over the
// target. True when the target now holds the new file; otherwise the
// target is as it was and the temporary file is gone.
bool sealCheckedFile(CheckedFileWriter& writer, const char magic[4]);

}  // namespace ruvoreviv
