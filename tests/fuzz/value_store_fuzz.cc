// The Linux value store, in a private folder under $TMPDIR that the target
// removes when it ends. An input is a scope part (empty for the user's
// values, anything else for the machine's), a zero byte, a value name, a
// zero byte, and the rest. The rest is stored under that name and must
// come back whole, as bytes, and not into less room; and it is planted as
// the file of a value that an installer wrote by hand, which the reader
// must take apart exactly: 4 bytes of form, then the value. Whatever the
// names, every folder and file the store makes lies inside the store,
// under a name of its encoding.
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
using ruvoreviv::ValueForm;
using ruvoreviv::ValueScope;
using ruvoreviv::ValueStore;

constexpr char kFolder[] = "/ruvoreviv/registry/software/zuzodezavar/dirozizer";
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

// A value file's name of the store's encoding: "=", then ASCII lower-case
// letters, digits, "_", "-" and "%" with two upper-case hexadecimal
// digits. A temporary file is none: no write may leave one behind.
bool encodedName(const std::string& name) {
  if (name.empty() || name[0] != '=') return false;
  for (size_t i = 1; i < name.size(); ++i) {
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

// Everything under root is a folder on the way to one of the two stores'
// folders, or a value file inside one, under an encoded name; no links.
void checkTree() {
  const std::string stores[] = {root + "/user" + kFolder,
                                root + "/system" + kFolder};
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string path = entry.path().string();
    if (entry.is_symlink()) abort();
    bool inside = false;
    for (const std::string& store : stores) {
      if (path.compare(0, store.size() + 1, store + "/") == 0) {
        inside = true;
        if (!entry.is_regular_file() ||
            !encodedName(entry.path().filename().string())) {
          abort();
        }
      } else if (store.compare(0, path.size(), path) == 0 &&
                 (store.size() == path.size() || store[path.size()] == '/')) {
        inside = true;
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
      (fs::temp_directory_path(error) / "ruvoreviv-value-store-fuzz-XXXXXX")
          .string();
  if (mkdtemp(folder.data()) == nullptr) abort();
  root = folder;
  atexit(removeRoot);
  setenv("XDG_CONFIG_HOME", (root + "/user").c_str(), 1);
  setenv("RUVOREVIV_SYSTEM_CONFIG_DIR", (root + "/system").c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ValueStore& store = *ruvoreviv::systemPlatform().values;
  const std::string input(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  const ValueScope scope =
      part(input, &start).empty() ? ValueScope::User : ValueScope::Machine;
  const std::string name = part(input, &start);
  const std::string rest = input.substr(start);
  const uint32_t restSize = static_cast<uint32_t>(rest.size());

  if (store.writeValue(scope, name.c_str(), rest.data(), restSize).ok) {
    std::string back(restSize + 1, '\0');
    uint32_t readSize = 0;
    if (!store
             .readValue(scope, name.c_str(), ValueForm::Bytes, back.data(),
                        restSize, &readSize)
             .ok ||
        readSize != restSize || back.compare(0, restSize, rest) != 0) {
      abort();
    }
    if (restSize > 0 && store
                            .readValue(scope, name.c_str(), ValueForm::Any,
                                       back.data(), restSize - 1, &readSize)
                            .ok) {
      abort();
    }
  }

  // A value file as an installer writes it by hand.
  const std::string planted = root + "/system" + kFolder;
  fs::create_directories(planted);
  std::ofstream(planted + "/=raw", std::ios::binary)
      .write(rest.data(), static_cast<std::streamsize>(rest.size()));
  std::string back(restSize + 1, '\0');
  uint32_t readSize = 0;
  bool read = store
                  .readValue(ValueScope::Machine, "RAW", ValueForm::Any,
                             back.data(), restSize, &readSize)
                  .ok;
  bool asBytes = store
                     .readValue(ValueScope::Machine, "raw", ValueForm::Bytes,
                                back.data() + 0, restSize, &readSize)
                     .ok;
  if (restSize < 4) {
    if (read || asBytes) abort();
  } else if (!read || readSize != restSize - 4 ||
             back.compare(0, readSize, rest, 4, readSize) != 0 ||
             asBytes != (loadWord(rest) == 3)) {
    abort();
  }

  checkTree();
  std::error_code error;
  fs::remove_all(root + "/user", error);
  fs::remove_all(root + "/system", error);
  return 0;
}
