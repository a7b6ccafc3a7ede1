// Files is the interface through which the library reads and writes its
// files, step by step, so that a test double can fail any one step: the
// data files are read in checked pieces, and written whole through a
// temporary file beside the target or, where the folder refuses that, in
// place. Every call that can fail gives back a PlatformResult that says
// which call failed and the system's code for why; nothing of it is kept
// anywhere else.
#pragma once

#include <stdint.h>

#include "platform/result.h"

namespace ruvoreviv {

using FileHandle = uintptr_t;

// Path buffers everywhere hold 259 characters and the terminator.
constexpr uint32_t kPathSize = 260;

// The separator that joins a directory and a name in this build's paths.
#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

class Files {
 public:
  // --- reading
  // Opens an existing regular file for checked reads and gives its size,
  // never through a symbolic link and never waiting on anything else (a
  // FIFO, a device): those fail as a missing file does. A reader shares
  // the file with other readers and lets a writer replace it by name.
  virtual PlatformResult openForReading(const char* path, FileHandle* file,
                                        uint64_t* size) = 0;
  // Reads exactly count bytes at offset into out. A file that ends before
  // them (it shrank meanwhile) fails as a failed read does.
  virtual PlatformResult readFile(FileHandle file, uint64_t offset, void* out,
                                  uint32_t count) = 0;

  // --- writing
  // Creates or empties a file for writing with a sequential-scan hint,
  // letting others read meanwhile (the page file; on POSIX never through a
  // link).
  virtual PlatformResult createFile(const char* path, FileHandle* file) = 0;

  // A file written whole goes through a temporary file beside it:
  //   openTemporaryFile, writeFile, flushFile, replaceFile, flushFolder,
  //   closeFile,
  // and the handle is held from the first call to the last, so that no
  // other writer can touch the temporary file meanwhile. Where the folder
  // refuses the temporary file, the target itself can be rewritten:
  //   openForRewrite, writeFile, truncateFile, flushFile, closeFile.
  //
  // Opens temporary, empty, for writing it and then moving it over target:
  // created without following a link, and held by this process alone until
  // it is closed, so that another process's attempt is refused as Busy.
  // What a writer that is gone left at the name (a file, read-only or
  // still being deleted on Windows) or what was planted there (a link, an
  // empty folder) is removed first; what cannot be removed fails with the
  // reason, as Failed, and touches nothing. FolderRefuses only when the
  // folder itself takes no new file. It carries the permission bits of an
  // existing target (on Windows the move keeps the target's attributes and
  // security). A target that this process may not write is refused as
  // ReadOnly before anything is touched.
  virtual PlatformResult openTemporaryFile(const char* temporary,
                                           const char* target,
                                           FileHandle* file) = 0;
  // Opens an existing regular file for writing over it from offset 0,
  // without emptying it, held by this process alone (Busy otherwise); a
  // file this process may not write is refused as ReadOnly. Only the file
  // itself: never through a link, and a file with more than one name (a
  // hard link) is refused as Failed, since the others would change too.
  virtual PlatformResult openForRewrite(const char* path, FileHandle* file) = 0;
  virtual PlatformResult writeFile(FileHandle file, const void* bytes,
                                   uint32_t count) = 0;
  // Cuts or extends the file to size bytes.
  virtual PlatformResult truncateFile(FileHandle file, uint32_t size) = 0;
  // Forces written data and size to the disk.
  virtual PlatformResult flushFile(FileHandle file) = 0;
  // Closes any handle these calls gave; harmless on 0.
  virtual void closeFile(FileHandle file) = 0;
  // Moves source over target in one step; a failure leaves both as they
  // were. The handle of source may still be open.
  virtual PlatformResult replaceFile(const char* source,
                                     const char* target) = 0;
  // Makes a replace in the folder holding path durable (POSIX: fsync of
  // the folder; Windows: the replace already was).
  virtual PlatformResult flushFolder(const char* path) = 0;
  virtual PlatformResult removeFile(const char* path) = 0;
  // Makes the folder at path, whose parent exists, for this user alone (on
  // POSIX mode 0700; on Windows it takes its parent's security, which in
  // the user's own data folder is the user's). A folder already there is
  // success.
  virtual PlatformResult createFolder(const char* path) = 0;

 protected:
  ~Files() = default;
};

// The system's files: the one implementation this build links (win32/ or
// posix/files.cc), declared once for both.
class SystemFiles final : public Files {
 public:
  PlatformResult openForReading(const char* path, FileHandle* file,
                                uint64_t* size) override;
  PlatformResult readFile(FileHandle file, uint64_t offset, void* out,
                          uint32_t count) override;
  PlatformResult createFile(const char* path, FileHandle* file) override;
  PlatformResult openTemporaryFile(const char* temporary, const char* target,
                                   FileHandle* file) override;
  PlatformResult openForRewrite(const char* path, FileHandle* file) override;
  PlatformResult writeFile(FileHandle file, const void* bytes,
                           uint32_t count) override;
  PlatformResult truncateFile(FileHandle file, uint32_t size) override;
  PlatformResult flushFile(FileHandle file) override;
  void closeFile(FileHandle file) override;
  PlatformResult replaceFile(const char* source, const char* target) override;
  PlatformResult flushFolder(const char* path) override;
  PlatformResult removeFile(const char* path) override;
  PlatformResult createFolder(const char* path) override;
};

Files& systemFiles();

}  // namespace ruvoreviv
