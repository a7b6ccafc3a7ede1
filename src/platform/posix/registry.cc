// The registry as a store of files, one store per root:
//
//   HKEY_CURRENT_USER   $XDG_CONFIG_HOME/ruvoreviv/registry
//                       ($HOME/.config when XDG_CONFIG_HOME is unset or
//                       not absolute)
//   HKEY_LOCAL_MACHINE  /etc/xdg/ruvoreviv/registry
//                       (RUVOREVIV_SYSTEM_CONFIG_DIR replaces /etc/xdg,
//                       for tests and relocated installations)
//
// A key is a directory, its subkeys are directories inside it. A key name
// is stored in ASCII lower case, with every byte other than a-z, 0-9, "_"
// and "-" written as "%" and two upper-case hexadecimal digits, so that
// names match without regard to ASCII case as the registry's do, and no
// name can be "." or "..". A value is a file in its key's directory named
// "=" and the value name, encoded the same way ("=" alone for the default
// value): 4 bytes of type (little-endian) followed by the value's bytes.
// Anything else at that name (a link, a FIFO, a directory) is no value.
// Each value is written to a temporary file in the same directory, forced
// to the disk and renamed over the old one, so that a reader sees the old
// or the new value, never a torn one. A temporary file is named
// ".tmp.<hash of the value's name>.<pid>.<n>" ("." never starts an encoded
// name); a writer that is killed leaves it behind, and every write removes
// the leftovers in its key: those of its own value whose process is gone,
// and any older than a minute.
//
// Opening asks for read and write access: a key whose directory the
// process may not write is not opened, as a Windows user without write
// access under HKEY_LOCAL_MACHINE gets no key there.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/posix/file_status.h"
#include "platform/posix/posix_platform.h"

namespace ruvoreviv {
namespace {

constexpr char kStoreDirectory[] = "ruvoreviv/registry";
constexpr size_t kStorePathSize = 4096;
constexpr size_t kNameSize = 256;  // one encoded name, terminator included
constexpr uint32_t kMaximumValueSize = 1u << 20;
constexpr char kTempPrefix[] = ".tmp.";
constexpr size_t kTempPrefixLength = sizeof kTempPrefix - 1;
// No write takes this long; a temporary file this old is nobody's.
constexpr time_t kStaleSeconds = 60;

int handleToFd(RegistryHandle key) { return static_cast<int>(key) - 1; }

// The store of a root into out; false when there is none to be had.
bool storeRoot(RegistryRoot root, char* out, size_t size) {
  const char* base = nullptr;
  const char* suffix = "";
  if (root == RegistryRoot::LocalMachine) {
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

// Encodes count bytes of name after prefix into out; false when too long.
bool encodeName(const char* prefix, const char* name, size_t count, char* out,
                size_t size) {
  static const char kDigits[] = "0123456789ABCDEF";
  size_t length = strlen(prefix);
  if (length >= size) return false;
  memcpy(out, prefix, length);
  for (size_t i = 0; i < count; ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 'a' - 'A');
    bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                 c == '-';
    if (length + (plain ? 1 : 3) >= size) return false;
    if (plain) {
      out[length++] = static_cast<char>(c);
    } else {
      out[length++] = '%';
      out[length++] = kDigits[c >> 4];
      out[length++] = kDigits[c & 15];
    }
  }
  out[length] = '\0';
  return true;
}

// Opens the directory name inside parent, making it first when it is
// missing; -1 on failure.
int openOrMakeDirectory(int parent, const char* name, mode_t mode) {
  if (mkdirat(parent, name, mode) != 0 && errno != EEXIST) return -1;
  return openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Opens the store's directory, making it and its parents as needed.
int openStore(RegistryRoot root) {
  char path[kStorePathSize];
  if (!storeRoot(root, path, sizeof path)) return -1;
  // The user's store is private; the system-wide one is readable by all.
  const mode_t mode = root == RegistryRoot::CurrentUser ? 0700 : 0755;
  int directory = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (char* part = path + 1; directory >= 0 && *part != '\0';) {
    char* end = strchr(part, '/');
    if (end != nullptr) *end = '\0';
    int next = part[0] == '\0' ? dup(directory)
                               : openOrMakeDirectory(directory, part, mode);
    close(directory);
    directory = next;
    if (end == nullptr) break;
    part = end + 1;
  }
  return directory;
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

bool valueFileName(const char* name, char* out) {
  const char* text = name != nullptr ? name : "";
  return encodeName("=", text, strlen(text), out, kNameSize);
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

void removeStaleTemporaries(int directory, uint32_t hash) {
  int listed = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
        fileStatusAt(directory, name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode)) {
      continue;
    }
    if (info.st_mtime < now - kStaleSeconds || leftByGoneWriter(name, hash)) {
      unlinkat(directory, name, 0);
    }
  }
  closedir(entries);
}

}  // namespace

bool PosixPlatform::registryOpenOrCreate(RegistryRoot root, const char* subkey,
                                         RegistryHandle* key) {
  int directory = openStore(root);
  const mode_t mode = root == RegistryRoot::CurrentUser ? 0700 : 0755;
  const char* part = subkey != nullptr ? subkey : "";
  while (directory >= 0 && *part != '\0') {
    const char* end = strchr(part, '\\');
    size_t count =
        end != nullptr ? static_cast<size_t>(end - part) : strlen(part);
    char name[kNameSize];
    // An empty component (two backslashes, one at either end) names no key.
    int next = count > 0 && encodeName("", part, count, name, sizeof name)
                   ? openOrMakeDirectory(directory, name, mode)
                   : -1;
    close(directory);
    directory = next;
    if (end == nullptr) break;
    part = end + 1;
    if (*part == '\0') {
      close(directory);
      directory = -1;
    }
  }
  if (directory < 0) return false;
  // Read and write access, judged as the kernel judges the process's own
  // file operations.
  if (faccessat(directory, ".", R_OK | W_OK | X_OK, AT_EACCESS) != 0) {
    close(directory);
    return false;
  }
  *key = static_cast<RegistryHandle>(directory) + 1;
  return true;
}

RegistryStatus PosixPlatform::registryQuery(RegistryHandle key,
                                            const char* name, uint32_t* type,
                                            void* data, uint32_t* size) {
  char fileName[kNameSize];
  if (key == 0 || size == nullptr || !valueFileName(name, fileName)) {
    return RegistryStatus::Failed;
  }
  // Without waiting (a FIFO would wait for a writer) and never through a
  // link: only a regular file of the key's own is a value.
  int fd = openat(handleToFd(key), fileName,
                  O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    return errno == ENOENT || errno == ELOOP ? RegistryStatus::NotFound
                                             : RegistryStatus::Failed;
  }
  struct stat info;
  if (openFileStatus(fd, &info) != 0) {
    close(fd);
    return RegistryStatus::Failed;
  }
  if (!S_ISREG(info.st_mode)) {
    close(fd);
    return RegistryStatus::NotFound;
  }
  uint8_t header[4];
  RegistryStatus status = RegistryStatus::Failed;
  if (info.st_size >= 4 && info.st_size - 4 <= kMaximumValueSize &&
      readAll(fd, header, 4, 0)) {
    uint32_t valueSize = static_cast<uint32_t>(info.st_size - 4);
    uint32_t valueType = header[0] | static_cast<uint32_t>(header[1]) << 8 |
                         static_cast<uint32_t>(header[2]) << 16 |
                         static_cast<uint32_t>(header[3]) << 24;
    if (data == nullptr) {
      status = RegistryStatus::Ok;
    } else if (*size < valueSize) {
      status = RegistryStatus::MoreData;
    } else if (readAll(fd, data, valueSize, 4)) {
      status = RegistryStatus::Ok;
    }
    if (status != RegistryStatus::Failed) {
      if (type != nullptr) *type = valueType;
      *size = valueSize;
    }
  }
  close(fd);
  return status;
}

bool PosixPlatform::registrySet(RegistryHandle key, const char* name,
                                uint32_t type, const void* data,
                                uint32_t size) {
  static uint32_t counter = 0;
  char fileName[kNameSize];
  if (key == 0 || (data == nullptr && size > 0) || size > kMaximumValueSize ||
      !valueFileName(name, fileName)) {
    return false;
  }
  const int directory = handleToFd(key);
  const uint32_t hash = nameHash(fileName);
  removeStaleTemporaries(directory, hash);
  char temporary[64];
  snprintf(temporary, sizeof temporary, "%s%08X.%ld.%u", kTempPrefix, hash,
           static_cast<long>(getpid()), ++counter);
  int fd = openat(directory, temporary,
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const uint8_t header[4] = {
      static_cast<uint8_t>(type), static_cast<uint8_t>(type >> 8),
      static_cast<uint8_t>(type >> 16), static_cast<uint8_t>(type >> 24)};
  bool written = writeAll(fd, header, sizeof header) &&
                 writeAll(fd, data, size) && fsync(fd) == 0;
  written = close(fd) == 0 && written;
  if (!written || renameat(directory, temporary, directory, fileName) != 0) {
    unlinkat(directory, temporary, 0);
    return false;
  }
  fsync(directory);
  return true;
}

void PosixPlatform::registryClose(RegistryHandle key) {
  if (key != 0) close(handleToFd(key));
}

}  // namespace ruvoreviv
