// Helpers of the page tests under wine: the DLL in a folder of its own with
// its configuration beside it, the page file in the temporary directory,
// the recorder that stands in for the browser, and the exports the tests
// call.
#pragma once

#include <gtest/gtest.h>
#include <stdint.h>
#include <windows.h>

// After windows.h, whose types it uses.
#include <wincrypt.h>

#include <string>
#include <vector>

#include "support/config_pair.h"
#include "support/current_directory.h"
#include "support/files.h"
#include "support/loaded_library.h"
#include "support/upper_hex.h"
#include "wine/library_under_test.h"

namespace pages_test {

using ruvoreviv::readFile;
using ruvoreviv::writeConfig;
using ruvoreviv::writeFile;
using wine_test::ScratchDirectory;

// The configuration beside each copy of the library.
constexpr char kConfig[] =
    "VOvoraUrl=/games/scores.php?g=7\r\n"
    "VOvoraPostUrl=/games/post.php\r\n"
    "GName=Marble Run\r\n"
    "GameVer=1.2\r\n"
    "VOvoraLvl0=Easy\r\n"
    "VOvoraLvl1=Hard\r\n";

inline std::string pagePath() {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  return std::string(temp) + "kv_vovora.html";
}

// The Unix name of a Windows path, as wine's own call gives it.
inline std::string unixName(const std::string& path) {
  using Convert = char*(CDECL*)(LPCWSTR);
  auto convert =
      reinterpret_cast<Convert>(reinterpret_cast<void*>(GetProcAddress(
          GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (convert == nullptr) return "";
  wchar_t wide[MAX_PATH];
  MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
  char* name = convert(wide);
  if (name == nullptr) return "";
  std::string text = name;
  HeapFree(GetProcessHeap(), 0, name);
  return text;
}

// The Windows name of the recorder's log, reached through drive Z:.
inline std::string recorderLog() {
  std::string path = std::string("Z:") + RUVOREVIV_BROWSER_RECORDER;
  path = path.substr(0, path.find_last_of('/')) + "/opened.log";
  for (char& c : path) c = c == '/' ? '\\' : c;
  return path;
}

inline bool setRegistryText(HKEY root, const char* subkey, const char* name,
                            const std::string& value) {
  HKEY key;
  if (RegCreateKeyExA(root, subkey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  LONG status = RegSetValueExA(key, name, 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(value.c_str()),
                               static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

// Points the .html association at winebrowser and winebrowser at the
// recorder (mshtml is disabled in the test prefix, which leaves .html
// without an association).
inline void installRecorder() {
  ASSERT_TRUE(setRegistryText(HKEY_CURRENT_USER, "Software\\Wine\\WineBrowser",
                              "Browsers", RUVOREVIV_BROWSER_RECORDER));
  ASSERT_TRUE(setRegistryText(HKEY_CLASSES_ROOT, ".html", nullptr, "htmlfile"));
  ASSERT_TRUE(setRegistryText(HKEY_CLASSES_ROOT, ".htm", nullptr, "htmlfile"));
  DeleteFileA(recorderLog().c_str());
}

// The addresses the recorder received, once there are count of them or
// the wait is over; the browser starts a little after the request returns.
inline std::vector<std::string> openedAddresses(size_t count,
                                                DWORD waitMs = 20000) {
  std::vector<std::string> lines;
  for (DWORD waited = 0;; waited += 100) {
    lines.clear();
    std::string log = readFile(recorderLog());
    size_t start = 0;
    for (size_t end; (end = log.find('\n', start)) != std::string::npos;
         start = end + 1) {
      lines.push_back(log.substr(start, end - start));
    }
    if (lines.size() >= count || waited >= waitMs) return lines;
    Sleep(100);
  }
}

// The address the recorder sees for the page file.
inline std::string pageAddressSeen() {
  return "file://" + unixName(pagePath());
}

// One loaded copy of the library.
struct Library : ruvoreviv::LoadedLibrary {
  using LoadedLibrary::LoadedLibrary;

  // Places one finished game of the level with that score.
  void play(uint32_t level, int32_t score) {
    gameNew(level);
    scoreAdd(score);
    gameEndOk();
  }
};

// The value of the page's hidden field Data1.
inline std::string data1(const std::string& page) {
  const std::string marker = "name=\"Data1\" value=\"";
  size_t start = page.find(marker);
  if (start == std::string::npos) return "";
  start += marker.size();
  return page.substr(start, page.find('"', start) - start);
}

// MD5 and base64 of the system's own (CryptoAPI), not the library's.
inline std::string systemMd5Hex(const std::string& bytes) {
  HCRYPTPROV provider;
  HCRYPTHASH hash;
  std::string out;
  if (!CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL,
                            CRYPT_VERIFYCONTEXT)) {
    return out;
  }
  if (CryptCreateHash(provider, CALG_MD5, 0, 0, &hash)) {
    BYTE digest[16];
    DWORD size = sizeof digest;
    if (CryptHashData(hash, reinterpret_cast<const BYTE*>(bytes.data()),
                      static_cast<DWORD>(bytes.size()), 0) &&
        CryptGetHashParam(hash, HP_HASHVAL, digest, &size, 0)) {
      out = ruvoreviv::upperHex(
          std::string(reinterpret_cast<const char*>(digest), size));
    }
    CryptDestroyHash(hash);
  }
  CryptReleaseContext(provider, 0);
  return out;
}

inline std::string systemBase64Decode(const std::string& text) {
  DWORD size = 0;
  if (!CryptStringToBinaryA(text.c_str(), static_cast<DWORD>(text.size()),
                            CRYPT_STRING_BASE64, nullptr, &size, nullptr,
                            nullptr)) {
    return "";
  }
  std::string out(size, '\0');
  CryptStringToBinaryA(text.c_str(), static_cast<DWORD>(text.size()),
                       CRYPT_STRING_BASE64, reinterpret_cast<BYTE*>(&out[0]),
                       &size, nullptr, nullptr);
  out.resize(size);
  return out;
}

// A copy of the DLL with its configuration in a folder of its own, used
// from another current directory; the page file and the recorder's log are
// cleared first.
class PageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(home.path().empty());
    library = wine_test::copyLibraryInto(home.path());
    ASSERT_FALSE(library.empty());
    ASSERT_TRUE(writeConfig(home.file("RUvoreViv.ini"), kConfig));
    installRecorder();
    SetFileAttributesA(pagePath().c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(pagePath().c_str());
  }
  void TearDown() override {
    SetFileAttributesA(pagePath().c_str(), FILE_ATTRIBUTE_NORMAL);
  }

  ScratchDirectory home{"pages"};
  ScratchDirectory elsewhere{"cwd"};
  ruvoreviv::ScopedCurrentDirectory current{elsewhere.path()};
  std::string library;
};

}  // namespace pages_test
