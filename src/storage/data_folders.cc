#include "storage/data_folders.h"

#include <string.h>

#include "common/hex_upper.h"
#include "common/text_field.h"
#include "storage/data_files.h"
#include "storage/game_file_name.h"

namespace ruvoreviv {
namespace {

constexpr char kProductFolder[] = "RUvoreViv";
constexpr uint32_t kTableNameLength = 13;  // RUvoreViv.sav
constexpr uint32_t kDigestDigits = 8;

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// A folder whose table file path still fits.
bool leavesRoomForFiles(uint32_t length) {
  return length + 1 + kTableNameLength < kPathSize;
}

// FNV-1a of the path. Windows names one folder whatever the case of its
// ASCII letters and the kind of its slashes, so those are folded first
// there, and one install keeps one digest however it was loaded.
uint32_t pathDigest(const char* path) {
  uint32_t hash = 2166136261u;
  for (; *path != '\0'; ++path) {
    uint32_t c = static_cast<unsigned char>(*path);
    if (kPathSeparator == '\\') c = c == '/' ? '\\' : foldAscii(c);
    hash = (hash ^ c) * 16777619u;
  }
  return hash;
}

bool append(char* out, uint32_t size, uint32_t& length, const char* text,
            uint32_t count) {
  if (count >= size - length) return false;
  memcpy(out + length, text, count);
  length += count;
  out[length] = '\0';
  return true;
}

const char* userFolder(DataFolders& folders, Host& host,
                       const char* libraryFolder) {
  if (!folders.userAsked) {
    folders.userAsked = true;
    char base[kPathSize];
    if (!host.userDataFolder(base, sizeof base).ok ||
        !perUserFolder(folders.user, sizeof folders.user, base,
                       libraryFolder)) {
      folders.user[0] = '\0';
    }
  }
  return folders.user[0] != '\0' ? folders.user : nullptr;
}

// The library folder, unknown when its name did not fit: no file is then
// read or written there, nor in the current directory, which is the
// game's and not the library's.
const char* libraryFolderOf(const char* libraryFolder) {
  return libraryFolder[0] != '\0' ? libraryFolder : nullptr;
}

PlatformResult saveTableIn(Files& files, const char* folder,
                           const ScoreTable& table) {
  // A folder that cannot be made fails the write that follows.
  static_cast<void>(createFolders(files, folder));
  return writeTableFile(files, folder, table, kTableFileName);
}

PlatformResult saveGameIn(Files& files, const char* folder,
                          const ScoreRecord& record, const char* name) {
  static_cast<void>(createFolders(files, folder));
  return writeGameFile(files, folder, record, name);
}

// The default places: a valid table in the per-user folder, else the
// library folder's, else the current directory's.
PlatformResult loadDefaultTable(DataFolders& folders, Platform& platform,
                                const char* libraryFolder, ScoreTable& table,
                                const char* defaultName, uint32_t tick) {
  Files& files = *platform.files;
  const char* user = userFolder(folders, *platform.host, libraryFolder);
  folders.tableInUser =
      user != nullptr && loadTable(files, user, table, kTableFileName,
                                   defaultName, tick, Lookup::FolderOnly)
                             .ok;
  if (folders.tableInUser) return kSucceeded;
  const char* library = libraryFolderOf(libraryFolder);
  if (library == nullptr) {
    if (table.grid != nullptr) clearAll(table, defaultName, tick);
    return kRefused;
  }
  return loadTable(files, library, table, kTableFileName, defaultName, tick);
}

PlatformResult loadDefaultGame(DataFolders& folders, Platform& platform,
                               const char* libraryFolder, ScoreRecord& record,
                               const char* playerName) {
  Files& files = *platform.files;
  char name[kPathSize];
  const char* user = userFolder(folders, *platform.host, libraryFolder);
  if (user != nullptr) {
    gameFileName(name, sizeof name, playerName, user);
    if (readGameFile(files, user, record, name, Lookup::FolderOnly).ok) {
      return kSucceeded;
    }
  }
  const char* library = libraryFolderOf(libraryFolder);
  if (library == nullptr) return kRefused;
  gameFileName(name, sizeof name, playerName, library);
  return readGameFile(files, library, record, name);
}

}  // namespace

void nameDataFolder(DataFolders& folders, const char* folder) {
  folders.named[0] = '\0';
  if (folder == nullptr || !copyText(folders.named, kPathSize, folder)) return;
  uint32_t length = static_cast<uint32_t>(strlen(folders.named));
  if (length > 1 && isSeparator(folders.named[length - 1])) {
    folders.named[--length] = '\0';
  }
  if (!leavesRoomForFiles(length)) folders.named[0] = '\0';
}

bool perUserFolder(char* out, uint32_t size, const char* base,
                   const char* libraryFolder) {
  out[0] = '\0';
  if (libraryFolder[0] == '\0' || base[0] == '\0') return false;
  const char* name = libraryFolder;
  for (const char* c = libraryFolder; *c != '\0'; ++c) {
    if (isSeparator(*c)) name = c + 1;
  }
  uint32_t digest = pathDigest(libraryFolder);
  uint8_t digestBytes[4] = {
      static_cast<uint8_t>(digest >> 24), static_cast<uint8_t>(digest >> 16),
      static_cast<uint8_t>(digest >> 8), static_cast<uint8_t>(digest)};
  char digits[kDigestDigits + 1] = {'-'};
  hexUpper(digestBytes, sizeof digestBytes, digits + 1);
  const char separator[1] = {kPathSeparator};
  uint32_t length = 0;
  bool fits = append(out, size, length, base, static_cast<uint32_t>(strlen(base))) &&
              append(out, size, length, separator, 1) &&
              append(out, size, length, kProductFolder, sizeof kProductFolder - 1) &&
              append(out, size, length, separator, 1) &&
              append(out, size, length, name, static_cast<uint32_t>(strlen(name))) &&
              append(out, size, length, digits, sizeof digits) &&
              leavesRoomForFiles(length);
  if (!fits) out[0] = '\0';
  return fits;
}

// The whole path first: it is there already on every save but the first.
PlatformResult createFolders(Files& files, const char* folder) {
  PlatformResult made = files.createFolder(folder);
  if (made.ok) return made;
  char path[kPathSize];
  if (!copyText(path, sizeof path, folder)) return kRefused;
  // A folder above that is there, or that may not be made (a drive's
  // root), is passed over: the last one's result tells.
  for (uint32_t i = 1; path[i] != '\0'; ++i) {
    if (!isSeparator(path[i])) continue;
    char separator = path[i];
    path[i] = '\0';
    static_cast<void>(files.createFolder(path));
    path[i] = separator;
  }
  return files.createFolder(path);
}

// Only an open is refused by the folder: after FolderRefuses the rewrite
// in place is the last way, so any refusal of it but another writer's
// counts.
bool refusedByFolder(PlatformResult result) {
  if (result.ok || result.kind != FailureKind::Call ||
      result.refusal == OpenRefusal::Busy) {
    return false;
  }
  return result.call == PlatformCall::OpenForRewrite ||
         (result.call == PlatformCall::OpenTemporaryFile &&
          result.refusal != OpenRefusal::Failed);
}

PlatformResult loadTableFile(DataFolders& folders, Platform& platform,
                             const char* libraryFolder, ScoreTable& table,
                             const char* defaultName, uint32_t tick) {
  if (folders.named[0] == '\0') {
    return loadDefaultTable(folders, platform, libraryFolder, table,
                            defaultName, tick);
  }
  Files& files = *platform.files;
  folders.tableInUser = false;
  if (loadTable(files, folders.named, table, kTableFileName, defaultName, tick,
                Lookup::FolderOnly)
          .ok) {
    return kSucceeded;
  }
  PlatformResult found = loadDefaultTable(folders, platform, libraryFolder,
                                          table, defaultName, tick);
  folders.tableInUser = false;
  // The copy is the game's folder's from now on; one that fails now is
  // made by the next save.
  if (found.ok) static_cast<void>(saveTableIn(files, folders.named, table));
  return found;
}

PlatformResult saveTableFile(DataFolders& folders, Platform& platform,
                             const char* libraryFolder,
                             const ScoreTable& table) {
  Files& files = *platform.files;
  if (folders.named[0] != '\0') return saveTableIn(files, folders.named, table);
  if (folders.tableInUser) return saveTableIn(files, folders.user, table);
  const char* library = libraryFolderOf(libraryFolder);
  if (library == nullptr) return kRefused;
  PlatformResult saved = writeTableFile(files, library, table, kTableFileName);
  if (!refusedByFolder(saved)) return saved;
  const char* user = userFolder(folders, *platform.host, libraryFolder);
  if (user == nullptr) return saved;
  saved = saveTableIn(files, user, table);
  folders.tableInUser = saved.ok;
  return saved;
}

PlatformResult loadGameFile(DataFolders& folders, Platform& platform,
                            const char* libraryFolder, ScoreRecord& record,
                            const char* playerName) {
  if (folders.named[0] == '\0') {
    return loadDefaultGame(folders, platform, libraryFolder, record,
                           playerName);
  }
  Files& files = *platform.files;
  char name[kPathSize];
  gameFileName(name, sizeof name, playerName, folders.named);
  if (readGameFile(files, folders.named, record, name, Lookup::FolderOnly).ok) {
    return kSucceeded;
  }
  PlatformResult found = loadDefaultGame(folders, platform, libraryFolder,
                                         record, playerName);
  if (found.ok) static_cast<void>(saveGameIn(files, folders.named, record, name));
  return found;
}

// A game saved in the per-user folder once is saved there again.
PlatformResult saveGameFile(DataFolders& folders, Platform& platform,
                            const char* libraryFolder,
                            const ScoreRecord& record, const char* playerName) {
  Files& files = *platform.files;
  char name[kPathSize];
  if (folders.named[0] != '\0') {
    gameFileName(name, sizeof name, playerName, folders.named);
    return saveGameIn(files, folders.named, record, name);
  }
  const char* user = userFolder(folders, *platform.host, libraryFolder);
  char userName[kPathSize];
  if (user != nullptr) {
    gameFileName(userName, sizeof userName, playerName, user);
    ScoreRecord stored;
    if (readGameFile(files, user, stored, userName, Lookup::FolderOnly).ok) {
      return saveGameIn(files, user, record, userName);
    }
  }
  const char* library = libraryFolderOf(libraryFolder);
  if (library == nullptr) return kRefused;
  gameFileName(name, sizeof name, playerName, library);
  PlatformResult saved = writeGameFile(files, library, record, name);
  if (!refusedByFolder(saved) || user == nullptr) return saved;
  return saveGameIn(files, user, record, userName);
}

}  // namespace ruvoreviv
