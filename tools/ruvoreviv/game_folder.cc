/*
 * Settles which single path stands for a game's table or saved game. The folder is first brought
 * to one spelling, because the per-user folder is derived from that text together with the user's
 * data folder. The file there wins only if examineFile finds it valid; otherwise the path in the
 * game's own folder is returned unchecked, so it may name a file that does not exist.
 */
#include "ruvoreviv/game_folder.h"

#include <filesystem>

#include "platform/platform.h"
#include "ruvoreviv/file_report.h"
#include "storage/data_files.h"
#include "storage/data_folders.h"
#include "storage/game_file_name.h"

namespace ruvoreviv::tools {
namespace {

// The folder as the library names its own: absolute, without a trailing
// separator, so that its per-user folder has the library's digest.
std::string asTheLibraryNamesIt(const std::string& folder) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(folder, error);
  std::string name = (error ? std::filesystem::path(folder) : path)
                         .lexically_normal()
                         .string();
  // The normal form of "/games/x/." is "/games/x/", so a separator can remain; the size test
  // leaves a lone "/" whole.
  while (name.size() > 1 && (name.back() == '/' || name.back() == '\\')) {
    name.pop_back();
  }
  return name;
}

std::string fileIn(const std::string& directory, const std::string* player) {
  char name[kPathSize];
  if (player == nullptr) return directory + kPathSeparator + kTableFileName;
  gameFileName(name, sizeof name, player->c_str(), directory.c_str());
  return directory + kPathSeparator + name;
}

}  // namespace

std::string fileTheLibraryReads(const std::string& folder,
                                const std::string* player) {
  const std::string library = asTheLibraryNamesIt(folder);
  char base[kPathSize];
  char user[kPathSize];
  if (systemPlatform().host->userDataFolder(base, sizeof base).ok &&
      perUserFolder(user, sizeof user, base, library.c_str())) {
    std::string theirs = fileIn(user, player);
    if (examineFile(theirs, player ? FileKind::Game : FileKind::Table).valid) {
      return theirs;
    }
  }
  return fileIn(library, player);
}

}  // namespace ruvoreviv::tools
