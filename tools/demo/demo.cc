// The demo game: loads the library the way a game does (dlopen on Linux,
// LoadLibrary on Windows), finds its exports by name, and plays a short
// scripted session on three levels: scores, renames, a game saved and
// restored under a player's name, a restart that reads the table back.
// Then it prints the table as `ruvoreviv show` does and asks the library
// for a page, which the system opens in a browser; the page's path is
// printed too.
//
//   ruvoreviv-demo [--page send|look|empty] [--library PATH]
//
// send (the default) plays and opens the send page; look opens the
// go-online page; empty clears the table and asks for the send page, which
// is then the no-scores page. The library's directory receives the demo's
// RUvoreViv.ini with its companion, and the table and game files; the
// demo starts from a fresh table every time.
#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

#include <stdint.h>
#include <stdio.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "common/little_endian.h"
#include "common/rot_xor_checksum.h"
#include "platform/platform.h"
#include "ruvoreviv.h"
#include "ruvoreviv/file_report.h"

namespace {

namespace fs = std::filesystem;

#if defined(_WIN32)
constexpr const char* kLibraryName = "RUvoreViv.dll";
#else
constexpr const char* kLibraryName = "libruvoreviv.so";
#endif

// The configuration a game's distributor ships beside the library.
constexpr const char kConfiguration[] =
    "# RUvoreViv settings of the demo game\r\n"
    "GName = puzzle_demo\r\n"
    "GameVer = 1.0.3\r\n"
    "VOvoraUrl = /games/puzzle-demo/highscores/\r\n"
    "VOvoraPostUrl = /vovora/score_post.php\r\n"
    "VOvoraLvl0 = Leicht\r\n"
    "VOvoraLvl1 = Mittel\r\n"
    "VOvoraLvl2 = Schwer\r\n";

// The exports, typed from the public header.
struct Library {
  decltype(&KVVOvoraInit) init;
  decltype(&KVVOvoraFInit) finit;
  decltype(&KVVOvoraClear) clear;
  decltype(&KVVOvoraGameNew) gameNew;
  decltype(&KVVOvoraGameScoreAdd) scoreAdd;
  decltype(&KVVOvoraGameScoreGet) scoreGet;
  decltype(&KVVOvoraGameEndOk) gameEndOk;
  decltype(&KVVOvoraGameSave) gameSave;
  decltype(&KVVOvoraGameLoad) gameLoad;
  decltype(&KVVOvoraNameSet) nameSet;
  decltype(&KVVOvoraNameGet) nameGet;
  decltype(&KVVOvoraValGet) valGet;
  decltype(&KVVOvoraLastNameGet) lastNameGet;
  decltype(&KVVOvoraComplNumbGet) complNumbGet;
  decltype(&KVVOvoraVOvoraNumbGet) vovoraNumbGet;
  decltype(&KVVOvoraLook) look;
  decltype(&KVVOvoraSend) send;
#if !defined(_WIN32)
  // Linux games report their input; the Windows library hooks it.
  decltype(&KVVOvoraMouseEventAdd) mouseEventAdd;
  decltype(&KVVOvoraKeyDownAdd) keyDownAdd;
#endif
};

#if defined(_WIN32)
using Module = HMODULE;
Module openLibrary(const std::string& path) {
  return LoadLibraryA(path.c_str());
}
void* findExport(Module module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(module, name));
}
void closeLibrary(Module module) { FreeLibrary(module); }
std::string loadError() { return "error " + std::to_string(GetLastError()); }
fs::path programDirectory() {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  return fs::path(std::string(path, length)).parent_path();
}
#else
using Module = void*;
Module openLibrary(const std::string& path) {
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}
void* findExport(Module module, const char* name) {
  return dlsym(module, name);
}
void closeLibrary(Module module) { dlclose(module); }
std::string loadError() {
  const char* error = dlerror();
  return error != nullptr ? error : "unknown error";
}
fs::path programDirectory() {
  std::error_code error;
  return fs::read_symlink("/proc/self/exe", error).parent_path();
}
#endif

template <typename Function>
bool bind(Module module, const char* name, Function* function) {
  *function = reinterpret_cast<Function>(findExport(module, name));
  if (*function == nullptr) {
    std::cerr << "ruvoreviv-demo: the library has no export " << name << "\n";
    return false;
  }
  return true;
}

bool bindAll(Module module, Library* library) {
  return bind(module, "KVVOvoraInit", &library->init) &&
         bind(module, "KVVOvoraFInit", &library->finit) &&
         bind(module, "KVVOvoraClear", &library->clear) &&
         bind(module, "KVVOvoraGameNew", &library->gameNew) &&
         bind(module, "KVVOvoraGameScoreAdd", &library->scoreAdd) &&
         bind(module, "KVVOvoraGameScoreGet", &library->scoreGet) &&
         bind(module, "KVVOvoraGameEndOk", &library->gameEndOk) &&
         bind(module, "KVVOvoraGameSave", &library->gameSave) &&
         bind(module, "KVVOvoraGameLoad", &library->gameLoad) &&
         bind(module, "KVVOvoraNameSet", &library->nameSet) &&
         bind(module, "KVVOvoraNameGet", &library->nameGet) &&
         bind(module, "KVVOvoraValGet", &library->valGet) &&
         bind(module, "KVVOvoraLastNameGet", &library->lastNameGet) &&
         bind(module, "KVVOvoraComplNumbGet", &library->complNumbGet) &&
         bind(module, "KVVOvoraVOvoraNumbGet", &library->vovoraNumbGet) &&
         bind(module, "KVVOvoraLook", &library->look) &&
         bind(module, "KVVOvoraSend", &library->send)
#if !defined(_WIN32)
         && bind(module, "KVVOvoraMouseEventAdd", &library->mouseEventAdd) &&
         bind(module, "KVVOvoraKeyDownAdd", &library->keyDownAdd)
#endif
      ;
}

// What a distributor does once per release: the configuration and its
// companion, the file's RotXorChecksum as 4 little-endian bytes.
bool writeConfiguration(const fs::path& directory) {
  fs::path file = directory / "RUvoreViv.ini";
  uint32_t checksum =
      ruvoreviv::rotXorChecksum(kConfiguration, sizeof kConfiguration - 1);
  uint8_t companion[4];
  ruvoreviv::storeLittleEndian(companion, checksum);
  std::ofstream(file, std::ios::binary)
      .write(kConfiguration, sizeof kConfiguration - 1);
  std::ofstream(file.string() + ".crc", std::ios::binary)
      .write(reinterpret_cast<const char*>(companion), sizeof companion);
  return fs::file_size(file) == sizeof kConfiguration - 1;
}

// Old table and game files of earlier runs, so that every run starts fresh.
void removeSavedFiles(const fs::path& directory) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(directory, error)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("RUvoreViv", 0) == 0 && entry.path().extension() == ".sav") {
      fs::remove(entry.path(), error);
    }
  }
}

void pause(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// A player's moves: the mouse travels, clicks, a key is held down.
void play(const Library& library, int moves) {
  for (int i = 0; i < moves; ++i) {
#if !defined(_WIN32)
    library.mouseEventAdd(100 + 37 * i, 200 + 11 * (i % 5), false);
    library.mouseEventAdd(100 + 37 * i, 200 + 11 * (i % 5), true);
    library.keyDownAdd(false);
    library.keyDownAdd(true);
#endif
    pause(10);
  }
  (void)library;
}

// One game from start to placement; a placed game is named after the
// player, as a game asks for the name once the game is in the table.
void finishGame(const Library& library, uint32_t level, const char* player) {
  int32_t score = library.scoreGet();
  int32_t position = library.gameEndOk();
  std::cout << "  level " << level << ": " << player << " ends with " << score
            << " points";
  if (position >= 0) {
    library.nameSet(static_cast<uint32_t>(position), player, level);
    std::cout << ", rank " << position + 1 << " (place " << position << ")\n";
  } else {
    std::cout << ", not in the table\n";
  }
}

void playGame(const Library& library, uint32_t level, const char* player,
              std::initializer_list<int32_t> points) {
  library.gameNew(level);
  for (int32_t delta : points) {
    play(library, 3);
    library.scoreAdd(delta);
  }
  finishGame(library, level, player);
}

void playSession(const Library& library) {
  std::cout << "Playing:\n";
  playGame(library, 0, "Anna", {300, 450, 450});
  playGame(library, 0, "Ben", {200, 200, 400});
  playGame(library, 0, "Clara", {500, 500, 500});
  playGame(library, 1, "Anna", {700, 700, 700});
  playGame(library, 1, "Ben", {1000, -200, 1800});
  playGame(library, 2, "Clara", {1100, 1100, 1100});

  // David stops half-way through and saves; another game comes between;
  // then his game is restored and finished.
  library.gameNew(1);
  play(library, 4);
  library.scoreAdd(700);
  bool saved = library.gameSave("David");
  std::cout << "  level 1: David saves his game at " << library.scoreGet()
            << " points" << (saved ? "" : " (FAILED)") << "\n";
  playGame(library, 2, "Ben", {900, 900});
  bool loaded = library.gameLoad(1, "David");
  std::cout << "  level 1: David's game is restored at " << library.scoreGet()
            << " points" << (loaded ? "" : " (FAILED)") << "\n";
  play(library, 3);
  library.scoreAdd(950);
  finishGame(library, 1, "David");

  // A player corrects the name of an entry.
  std::cout << "  level 0: rank 3 (place 2) is renamed from \""
            << library.nameGet(2, 0) << "\" to \"Benedikt\"\n";
  library.nameSet(2, "Benedikt", 0);
}

std::string pageAddress() {
  char directory[ruvoreviv::kPathSize];
  if (!ruvoreviv::systemPlatform().host->tempDirectory(directory,
                                                       sizeof directory)) {
    return "";
  }
  std::string path = std::string(directory) + "kv_vovora.html";
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

int usage() {
  std::cerr << "usage: ruvoreviv-demo [--page send|look|empty] "
               "[--library PATH]\n";
  return 64;
}

}  // namespace

int main(int argc, char** argv) {
  std::string page = "send";
  fs::path libraryPath = programDirectory() / kLibraryName;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--page" && i + 1 < argc) {
      page = argv[++i];
    } else if (argument == "--library" && i + 1 < argc) {
      libraryPath = fs::absolute(argv[++i]);
    } else {
      return usage();
    }
  }
  if (page != "send" && page != "look" && page != "empty") return usage();

  fs::path directory = libraryPath.parent_path();
  std::cout << "Library: " << libraryPath.string() << "\n";
  removeSavedFiles(directory);
  if (!writeConfiguration(directory)) {
    std::cerr << "ruvoreviv-demo: cannot write the configuration in "
              << directory.string() << "\n";
    return 1;
  }
  std::cout << "Configuration: " << (directory / "RUvoreViv.ini").string()
            << " and its companion RUvoreViv.ini.crc\n";

  Module module = openLibrary(libraryPath.string());
  if (module == nullptr) {
    std::cerr << "ruvoreviv-demo: cannot load " << libraryPath.string() << ": "
              << loadError() << "\n";
    return 1;
  }
  Library library{};
  if (!bindAll(module, &library)) {
    closeLibrary(module);
    return 1;
  }

  library.init(10, 3, "Spieler");
  if (page == "send") {
    playSession(library);
    // A restart: the table file is written at the end and read back.
    library.finit();
    library.init(10, 3, "Spieler");
    std::cout << "After a restart the best of level 1 is "
              << library.nameGet(0, 1) << " with " << library.valGet(0, 1)
              << " points; " << library.complNumbGet() << " levels, "
              << library.vovoraNumbGet() << " entries each.\n\n";
    ruvoreviv::tools::FileReport report =
        ruvoreviv::tools::examineFile((directory / "RUvoreViv.sav").string(),
                                      ruvoreviv::tools::FileKind::Table);
    ruvoreviv::tools::printReport(report, std::cout);
#if defined(_WIN32)
    std::cout << "The clicks, keys and path are 0: the DLL counts the input "
                 "that reaches the game's\nthread through its hooks, and this "
                 "scripted session has none. The example game\n"
                 "(examples/click-target) counts a player's.\n";
#endif
    std::cout << "\n";
  } else if (page == "empty") {
    library.clear("Spieler");
  }

  if (page == "look") {
    library.look();
  } else {
    library.send();
  }
  library.finit();
  closeLibrary(module);

  std::string address = pageAddress();
  std::cout << "The "
            << (page == "look"    ? "go-online"
                : page == "empty" ? "no-scores"
                                  : "send")
            << " page was handed to the system to open in a browser"
#if defined(_WIN32)
               " (the shell)"
#else
               " (xdg-open)"
#endif
               ".\nIf no browser started, open it by hand:\n"
            << "  file://" << (address.rfind('/', 0) == 0 ? "" : "/") << address
            << "\n";
  return 0;
}
