// The values as plain files, one folder per scope:
//
//   User     $XDG_CONFIG_HOME/ruvoreviv/registry/software/zuzodezavar/dirozizer
//            ($HOME/.config when XDG_CONFIG_HOME is unset or not absolute)
//   Machine  /etc/xdg/ruvoreviv/registry/software/zuzodezavar/dirozizer
//            (RUVOREVIV_SYSTEM_CONFIG_DIR replaces /etc/xdg, for tests and
//            relocated installations)
//
// A value is the file "=" and its name, in ASCII lower case with every byte
// other than a-z, 0-9, "_" and "-" written as "%" and two upper-case
// hexadecimal digits, so that names match without regard to ASCII case and
// none can be "." or "..". It holds 4 bytes of form (3 for bytes, the form
// the library writes; 1 for a string an installer left), little-endian,
// then the value's bytes. Anything else at that name (a link, a FIFO, a
// directory) is no value.
//
// A value is written to a temporary file in its folder, forced to the disk
// and renamed over the old one, and the folder is flushed, so that a reader
// sees the old or the new value, never a torn one; every folder the write
// has to make is flushed into its parent first, so that a power cut just
// after a first write cannot lose the value with its folder. A temporary
// file is named ".tmp.<hash of the value's name>.<pid>.<n>" ("." never
// starts an encoded name); a writer that is killed leaves it behind, and
// every write removes the leftovers in its folder: those of its own value
// whose process is gone, and any older than a minute.
//
// The folder is opened for reading and writing: one the process may not
// write gives no values, as a Windows user without write access to the
// machine's key gets none.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "common/little_endian.h"
#include "common/text_field.h"
#include "platform/posix/file_status.h"
#include "platform/posix/posix_platform.h"

namespace ruvoreviv {
namespace {

constexpr char kStoreDirectory[] =
    "ruvoreviv/registry/software/zuzodezavar/dirozizer";
constexpr size_t kStorePathSize = 4096;
constexpr size_t kNameSize = 256;  // one encoded name, terminator included
constexpr uint32_t kLargestValue = 1u << 20;
constexpr uint32_t kBytesForm = 3;
constexpr char kTempPrefix[] = ".tmp.";
constexpr size_t kTempPrefixLength = sizeof kTempPrefix - 1;
// No write takes this long; a temporary file this old is nobody's.
constexpr time_t kStaleSeconds = 60;

// The folder of a scope into out; false when there is none to be had.
bool storePath(ValueScope scope, char* out, size_t size) {
  const char* base = nullptr;
  const char* suffix = "";
  if (scope == ValueScope::Machine) {
    base = getenv("RUVOREVIV_SYSTEM_CONFIG_DIR");
    if (base == nullptr || base[0] != '/') base = "/etc/xdg";
  } else {
    base = getenv("XDG_CONFIG_HOME");
    if (base == nullptr || base[0] != '/') {
      base = getenv("HOME");
      if (base == nullptr || base[0] != '/') {
        const passwd* user = getpwuid(getuid());
        base = user != nullptr ? user->pw_dir : nullptr;
      }
      if (base == nullptr || base[0] != '/') return false;
      suffix = "/.config";
    }
  }
  int written = snprintf(out, size, "%s%s/%s", base, suffix, kStoreDirectory);
  return written > 0 && static_cast<size_t>(written) < size;
}

// "=" and the encoded name into out; false when too long.
bool valueFileName(const char* name, char* out) {
  static const char kDigits[] = "0123456789ABCDEF";
  size_t length = 0;
  out[length++] = '=';
  for (const char* c = name != nullptr ? name : ""; *c != '\0'; ++c) {
    uint32_t folded = foldAscii(static_cast<unsigned char>(*c));
    bool plain = (folded >= 'a' && folded <= 'z') ||
                 (folded >= '0' && folded <= '9') || folded == '_' ||
                 folded == '-';
    if (length + (plain ? 1 : 3) >= kNameSize) return false;
    if (plain) {
      out[length++] = static_cast<char>(folded);
    } else {
      out[length++] = '%';
      out[length++] = kDigits[folded >> 4];
      out[length++] = kDigits[folded & 15];
    }
  }
  out[length] = '\0';
  return true;
}

// What opening a scope's folder does with a folder that is missing.
enum class MissingFolder : bool { Fails, IsMade };

// Opens the folder name inside parent; a missing one is, if so asked, made
// and flushed into its parent first. -1 on failure.
int openFolder(int parent, const char* name, mode_t mode,
               MissingFolder missing) {
  if (missing == MissingFolder::IsMade && mkdirat(parent, name, mode) == 0 &&
      fsync(parent) != 0) {
    return -1;
  }
  return openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Opens the scope's folder for reading and writing, a write making it and
// its parents as needed; -1 when that cannot be had.
int openStore(ValueScope scope, MissingFolder missing) {
  char path[kStorePathSize];
  if (!storePath(scope, path, sizeof path)) return -1;
  // The user's values are private; the machine's readable by all.
  const mode_t mode = scope == ValueScope::User ? 0700 : 0755;
  int folder = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (char* part = path + 1; folder >= 0 && *part != '\0';) {
    char* end = strchr(part, '/');
    if (end != nullptr) *end = '\0';
    int next =
        part[0] == '\0' ? dup(folder) : openFolder(folder, part, mode, missing);
    close(folder);
    folder = next;
    if (end == nullptr) break;
    part = end + 1;
  }
  // Read and write access, judged as the kernel judges the process's own
  // file operations.
  if (folder >= 0 && faccessat(folder, ".", R_OK | W_OK | X_OK, AT_EACCESS)) {
    close(folder);
    folder = -1;
  }
  return folder;
}

bool readAll(int fd, void* data, size_t count, off_t offset) {
  uint8_t* bytes = static_cast<uint8_t*>(data);
  while (count > 0) {
    ssize_t got = pread(fd, bytes, count, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    count -= static_cast<size_t>(got);
    offset += got;
  }
  return true;
}

bool writeAll(int fd, const void* data, size_t count) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  while (count > 0) {
    ssize_t put = write(fd, bytes, count);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes += put;
    count -= static_cast<size_t>(put);
  }
  return true;
}

// FNV-1a, which names a value in its temporary files without making their
// names longer than a file name may be.
uint32_t nameHash(const char* fileName) {
  uint32_t hash = 2166136261u;
  for (const char* c = fileName; *c != '\0'; ++c) {
    hash = (hash ^ static_cast<uint8_t>(*c)) * 16777619u;
  }
  return hash;
}

// Whether a temporary file of the value with this hash, named after its
// writer's pid, was left by a process that no longer runs.
bool leftByGoneWriter(const char* name, uint32_t hash) {
  char own[16];
  snprintf(own, sizeof own, "%08X.", hash);
  const char* rest = name + kTempPrefixLength;
  if (strncmp(rest, own, 9) != 0) return false;
  char* end = nullptr;
  long pid = strtol(rest + 9, &end, 10);
  if (end == rest + 9 || *end != '.' || pid <= 0 || pid == getpid()) {
    return false;
  }
  return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

void removeStaleTemporaries(int folder, uint32_t hash) {
  int listed = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return;
  DIR* entries = fdopendir(listed);
  if (entries == nullptr) {
    close(listed);
    return;
  }
  const time_t now = time(nullptr);
  while (const dirent* entry = readdir(entries)) {
    const char* name = entry->d_name;
    struct stat info;
    if (strncmp(name, kTempPrefix, kTempPrefixLength) != 0 ||
        fileStatusAt(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode)) {
      continue;
    }
    if (info.st_mtime < now - kStaleSeconds || leftByGoneWriter(name, hash)) {
      unlinkat(folder, name, 0);
    }
  }
  closedir(entries);
}

}  // namespace

PlatformResult SystemValueStore::readValue(ValueScope scope, const char* name,
                                           ValueForm form, void* out,
                                           uint32_t room, uint32_t* size) {
  constexpr PlatformCall kCall = PlatformCall::ReadValue;
  char fileName[kNameSize];
  if (!valueFileName(name, fileName)) return callFailed(kCall, ENAMETOOLONG);
  int folder = openStore(scope, MissingFolder::Fails);
  if (folder < 0) return failedWithErrno(kCall);
  // Without waiting (a FIFO would wait for a writer) and never through a
  // link: only a regular file of the folder's own is a value.
  int fd =
      openat(folder, fileName, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  close(folder);
  if (fd < 0) return failedWithErrno(kCall);
  struct stat info;
  uint8_t header[4];
  PlatformResult result = kSucceeded;
  if (openFileStatus(fd, &info) != 0) {
    result = failedWithErrno(kCall);
  } else if (!S_ISREG(info.st_mode) || info.st_size < 4 ||
             info.st_size - 4 > kLargestValue || !readAll(fd, header, 4, 0)) {
    result = callFailed(kCall, EINVAL);
  } else if (form == ValueForm::Bytes &&
             loadLittleEndian(header) != kBytesForm) {
    result = callFailed(kCall, EINVAL);
  } else if (static_cast<uint64_t>(info.st_size) - 4 > room) {
    result = callFailed(kCall, EOVERFLOW);
  } else if (!readAll(fd, out, static_cast<size_t>(info.st_size) - 4, 4)) {
    result = callFailed(kCall, EIO);
  } else {
    *size = static_cast<uint32_t>(info.st_size - 4);
  }
  close(fd);
  return result;
}

PlatformResult SystemValueStore::writeValue(ValueScope scope, const char* name,
                                            const void* bytes, uint32_t size) {
  constexpr PlatformCall kCall = PlatformCall::WriteValue;
  static uint32_t counter = 0;
  char fileName[kNameSize];
  if (size > kLargestValue || !valueFileName(name, fileName)) {
    return callFailed(kCall, ENAMETOOLONG);
  }
  int folder = openStore(scope, MissingFolder::IsMade);
  if (folder < 0) return failedWithErrno(kCall);
  const uint32_t hash = nameHash(fileName);
  removeStaleTemporaries(folder, hash);
  char temporary[64];
  snprintf(temporary, sizeof temporary, "%s%08X.%ld.%u", kTempPrefix, hash,
           static_cast<long>(getpid()), ++counter);
  int fd = openat(folder, temporary,
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    PlatformResult failed = failedWithErrno(kCall);
    close(folder);
    return failed;
  }
  uint8_t header[4];
  storeLittleEndian(header, kBytesForm);
  bool written = writeAll(fd, header, sizeof header) &&
                 writeAll(fd, bytes, size) && fsync(fd) == 0;
  written = close(fd) == 0 && written;
  PlatformResult result = kSucceeded;
  if (!written || renameat(folder, temporary, folder, fileName) != 0) {
    result = failedWithErrno(kCall);
    unlinkat(folder, temporary, 0);
  } else if (fsync(folder) != 0) {
    result = failedWithErrno(kCall);
  }
  close(folder);
  return result;
}

}  // namespace ruvoreviv
