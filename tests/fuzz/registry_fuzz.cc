// The Linux registry store, in a private folder under $TMPDIR that the
// target removes when it ends. An input is a subkey path, a zero byte, a
// value name, a zero byte, and the rest. The rest is stored as a value
// under that key and name, and must come back with its type and bytes;
// and it is planted as the file of a value that an installer wrote by
// hand, which the reader must take apart exactly: 4 bytes of type, then
// the value. Whatever the names, every directory and file the store makes
// lies inside the store, under a name of its encoding.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;
using ruvoreviv::Platform;
using ruvoreviv::RegistryHandle;
using ruvoreviv::RegistryRoot;
using ruvoreviv::RegistryStatus;

std::string root;  // the private folder

void removeRoot() {
  std::error_code error;
  if (!root.empty()) fs::remove_all(root, error);
}

std::string part(const std::string& input, size_t* start) {
  size_t end = input.find('\0', *start);
  if (end == std::string::npos) end = input.size();
  std::string text = input.substr(*start, end - *start);
  *start = end < input.size() ? end + 1 : end;
  return text;
}

bool isUpperHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// A name of the store's encoding: ASCII lower-case letters, digits, "_",
// "-" and "%" with two upper-case hexadecimal digits; a value's after "=".
// A temporary file is none: no write may leave one behind.
bool encodedName(const std::string& name) {
  for (size_t i = name[0] == '=' ? 1 : 0; i < name.size(); ++i) {
    char c = name[i];
    if (c == '%') {
      if (i + 2 >= name.size() || !isUpperHex(name[i + 1]) ||
          !isUpperHex(name[i + 2])) {
        return false;
      }
      i += 2;
    } else if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                 c == '-')) {
      return false;
    }
  }
  return true;
}

// Everything under root is one of the two stores' own folders, or inside a
// store: key folders and value files under encoded names, no links.
void checkTree() {
  const std::string stores[] = {root + "/user/ruvoreviv/registry",
                                root + "/system/ruvoreviv/registry"};
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string path = entry.path().string();
    if (entry.is_symlink()) abort();
    bool inside = false;
    for (const std::string& store : stores) {
      if (path.compare(0, store.size() + 1, store + "/") == 0) {
        inside = true;
        if (!encodedName(entry.path().filename().string())) abort();
        if (entry.is_regular_file() !=
            (entry.path().filename().string()[0] == '=')) {
          abort();
        }
      } else if (store.compare(0, path.size(), path) == 0 &&
                 (store.size() == path.size() || store[path.size()] == '/')) {
        inside = true;  // a folder on the way to the store
      }
    }
    if (!inside) abort();
  }
}

uint32_t loadWord(const std::string& bytes) {
  uint32_t word = 0;
  memcpy(&word, bytes.data(), 4);
  return word;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::error_code error;
  std::string folder =
      (fs::temp_directory_path(error) / "ruvoreviv-registry-fuzz-XXXXXX")
          .string();
  if (mkdtemp(folder.data()) == nullptr) abort();
  root = folder;
  atexit(removeRoot);
  setenv("XDG_CONFIG_HOME", (root + "/user").c_str(), 1);
  setenv("RUVOREVIV_SYSTEM_CONFIG_DIR", (root + "/system").c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Platform& platform = ruvoreviv::systemPlatform();
  const std::string input(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  const std::string subkey = part(input, &start);
  const std::string name = part(input, &start);
  const std::string rest = input.substr(start);
  const uint32_t restSize = static_cast<uint32_t>(rest.size());

  RegistryHandle key = 0;
  if (platform.registryOpenOrCreate(RegistryRoot::CurrentUser, subkey.c_str(),
                                    &key)) {
    const uint32_t type = rest.empty() ? 0 : static_cast<uint8_t>(rest[0]);
    if (platform.registrySet(key, name.c_str(), type, rest.data(), restSize)) {
      uint32_t readType = 0, readSize = 0;
      if (platform.registryQuery(key, name.c_str(), &readType, nullptr,
                                 &readSize) != RegistryStatus::Ok ||
          readType != type || readSize != restSize) {
        abort();
      }
      std::string back(restSize + 1, '\0');
      readSize = restSize;
      if (platform.registryQuery(key, name.c_str(), nullptr, back.data(),
                                 &readSize) != RegistryStatus::Ok ||
          readSize != restSize || back.compare(0, restSize, rest) != 0) {
        abort();
      }
      readSize = restSize - 1;
      if (restSize > 0 &&
          platform.registryQuery(key, name.c_str(), nullptr, back.data(),
                                 &readSize) != RegistryStatus::MoreData) {
        abort();
      }
    }
    platform.registryClose(key);
  }

  // A value file as an installer writes it by hand.
  const std::string planted = root + "/system/ruvoreviv/registry/software/fuzz";
  fs::create_directories(planted);
  std::ofstream(planted + "/=raw", std::ios::binary)
      .write(rest.data(), static_cast<std::streamsize>(rest.size()));
  if (!platform.registryOpenOrCreate(RegistryRoot::LocalMachine,
                                     "Software\\Fuzz", &key)) {
    abort();
  }
  std::string back(restSize + 1, '\0');
  uint32_t readType = 0, readSize = restSize;
  RegistryStatus status =
      platform.registryQuery(key, "RAW", &readType, back.data(), &readSize);
  platform.registryClose(key);
  if (restSize < 4) {
    if (status != RegistryStatus::Failed) abort();
  } else if (status != RegistryStatus::Ok || readType != loadWord(rest) ||
             readSize != restSize - 4 ||
             back.compare(0, readSize, rest, 4, readSize) != 0) {
    abort();
  }

  checkTree();
  std::error_code error;
  fs::remove_all(root + "/user", error);
  fs::remove_all(root + "/system", error);
  return 0;
}
