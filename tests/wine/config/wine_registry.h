// The library's registry subkey through the Windows calls themselves, to
// seed, inspect and remove the values a test is about.
#pragma once

#include <windows.h>

#include <string>
#include <utility>

namespace ruvoreviv {

class RawSubkey {
 public:
  explicit RawSubkey(HKEY root) {
    RegCreateKeyExA(root, "software\\zuzodezavar\\dirozizer", 0, nullptr,
                    REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key_,
                    nullptr);
  }
  ~RawSubkey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  RawSubkey(const RawSubkey&) = delete;
  RawSubkey& operator=(const RawSubkey&) = delete;

  bool opened() const { return key_ != nullptr; }
  bool set(const char* name, DWORD type, const std::string& bytes) {
    return RegSetValueExA(key_, name, 0, type,
                          reinterpret_cast<const BYTE*>(bytes.data()),
                          static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
  }
  void remove(const char* name) { RegDeleteValueA(key_, name); }
  // The value's type and bytes; type 0 when there is none.
  std::pair<DWORD, std::string> get(const char* name) {
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key_, name, nullptr, &type, nullptr, &size) !=
        ERROR_SUCCESS) {
      return {0, {}};
    }
    std::string bytes(size, '\0');
    RegQueryValueExA(key_, name, nullptr, &type,
                     reinterpret_cast<BYTE*>(bytes.data()), &size);
    bytes.resize(size);
    return {type, bytes};
  }

 private:
  HKEY key_ = nullptr;
};

}  // namespace ruvoreviv
