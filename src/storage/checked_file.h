// A CheckedFile is a 12-byte header (magic, checksum of the payload, size of
// the whole file; storage/file_layout.h), then the payload. A file is trusted
// only when all three agree with what is on disk; one that fails counts as
// missing. Files are written into the library directory and looked for
// there first, then under the bare name in the current directory.
//
// A file is written whole, from its image in memory, in one write. It goes
// into a temporary file beside the target (the target's name with its
// extension changed to "tmp", no longer than the target's, so that every
// path that fits for the one fits for the other), is flushed there and then
// moved over the target in one step, and the folder is flushed: a reader, a
// crash or a failure at any moment finds the earlier file or the new one,
// whole. One process writes a file at a time; another's save of the same
// file meanwhile fails and touches nothing. A target this process may not
// write is left alone.
//
// Where the folder refuses the temporary file but the target may be
// written (a shared install where only the score file was opened up to the
// player), the target is rewritten in place instead: written over, cut to
// its length and flushed. Then a crash or a failure in the middle leaves a
// file that fails its checksum, and counts as missing.
#pragma once

#include <stdint.h>

#include "platform/platform.h"
#include "storage/file_layout.h"
#include "storage/mapped_file.h"

namespace ruvoreviv {

// Finds, opens and verifies a CheckedFile (size at least 12, fileSize,
// magic, checksum, in this order). On true the holder maps it in Read mode
// and the payload starts at view() + 12. A directory path that does not fit
// 260 bytes counts as a file that cannot be opened there.
bool openCheckedFile(MappedFile& holder, const char* directory,
                     const char* name, const char magic[4]);

// Fills in the header of image (length bytes: kCheckedHeaderSize bytes for
// the header, then the payload) and writes it as directory\name. True when
// the file now holds it and is on the disk. False, with nothing on disk
// touched, when the directory is empty, the path does not fit 260 bytes,
// the name has no extension of three characters (or has "tmp" already),
// the target may not be written or another process is writing it; after a
// failure further on, the target is the earlier file or, when only the
// last flush of the folder failed, the new one, whole (in place: the
// earlier file, the new one, or one that fails its checksum).
bool writeCheckedFile(Platform& platform, const char* directory,
                      const char* name, const char magic[4], uint8_t* image,
                      uint32_t length);

// The temporary file's path for a target's: the extension of three
// characters at its end changed to "tmp". False when there is none, or it
// is "tmp" already.
bool temporaryPathFor(char* out, uint32_t size, const char* path);

}  // namespace ruvoreviv
