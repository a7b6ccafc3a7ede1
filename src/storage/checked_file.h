// A CheckedFile is a 12-byte header (magic, checksum of the payload, size of
// the whole file; storage/file_layout.h), then the payload. A file is trusted
// only when all three agree with what is on disk; one that fails counts as
// missing, and so does one that cannot be read to its end (it shrank, or
// the disk failed). Files are written into the library directory and looked
// for there first, then under the bare name in the current directory.
//
// A file is read in order, in pieces into memory the reader's caller owns,
// with the checksum folding as it goes, so that even the largest file needs
// no more memory than what the caller keeps of it; the caller trusts what
// it read once verify() agrees. After that it may read any part again.
//
// A file is written whole, from its image in memory, through
// storage/whole_file.h: into a temporary file beside the target (the
// target's name with its extension changed to "tmp", no longer than the
// target's, so that every path that fits for the one fits for the other),
// or, where the folder refuses that, in place. One process writes a file
// at a time; another's save of the same file meanwhile fails and touches
// nothing. A target this process may not write is left alone.
#pragma once

#include <stdint.h>

#include "platform/file_reader.h"
#include "platform/files.h"
#include "storage/file_layout.h"

namespace ruvoreviv {

// Where a file is looked for: in its folder alone, or, where it cannot be
// opened there, also under its bare name in the current directory.
enum class Lookup : uint8_t { FolderOnly, FolderThenCurrent };

// Each call gives back its own failure: the call that failed, or kRefused
// for a file that fails its checks. A caller stops at the first: a file
// that failed once is damaged, whatever a second try would read.
class CheckedFileReader {
 public:
  explicit CheckedFileReader(Files& files) : file_(files) {}

  // Finds and opens directory\name, or with FolderThenCurrent the bare
  // name where that cannot be opened (a directory path that does not fit
  // 260 bytes among them), and checks the header: at least 12 bytes,
  // fileSize, magic. On success the payload is next, at offset 12.
  PlatformResult open(const char* directory, const char* name,
                      const char magic[4],
                      Lookup lookup = Lookup::FolderThenCurrent);
  // The whole file's size, header included; 0 while none is open.
  uint32_t length() const { return length_; }
  // Where next() reads.
  uint32_t position() const { return position_; }
  // The next count bytes into out, folded into the checksum; refused when
  // they lie beyond the file.
  PlatformResult next(void* out, uint32_t count);
  // Reads and folds what is left; refused unless a file is open, whole,
  // and its checksum agrees.
  PlatformResult verify();
  // After verify: count bytes (at most kWindowSize) at offset; refused
  // when they lie beyond the file. Small reads near one another are served
  // from one window; larger ones go to the file.
  PlatformResult readAt(uint32_t offset, void* out, uint32_t count);

  static constexpr uint32_t kWindowSize = 16384;

 private:
  FileReader file_;
  uint32_t length_ = 0;
  uint32_t position_ = 0;
  uint32_t checksum_ = 0;
  uint32_t stored_ = 0;
  uint32_t windowOffset_ = 0;
  uint32_t windowLength_ = 0;
  uint8_t window_[kWindowSize];
};

// Fills in the header of image (length bytes: kCheckedHeaderSize bytes for
// the header, then the payload) and writes it as directory\name. A failure
// before any call, with nothing touched: the directory is empty, the path
// does not fit 260 bytes, the name has no extension of three characters
// (or has "tmp" already). After that, as writeWholeFile says, in place
// where the folder refuses new files.
PlatformResult writeCheckedFile(Files& files, const char* directory,
                                const char* name, const char magic[4],
                                uint8_t* image, uint32_t length);

// The temporary file's path for a target's: the extension of three
// characters at its end changed to "tmp". False when there is none, or it
// is "tmp" already.
bool temporaryPathFor(char* out, uint32_t size, const char* path);

}  // namespace ruvoreviv
