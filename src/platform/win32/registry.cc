/*
 * Wraps registry calls behind integer handles and a small set of statuses. A key from
 * registryOpenOrCreate serves registryQuery and registrySet until registryClose gives it back.
 */
#include <windows.h>

#include "platform/win32/win32_platform.h"

namespace ruvoreviv {

bool Win32Platform::registryOpenOrCreate(RegistryRoot root, const char* subkey,
                                         RegistryHandle* key) {
  HKEY base = root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE
                                                 : HKEY_CURRENT_USER;
  HKEY opened = nullptr;
  // Asks for write access even if the caller only reads, so a user who may not write under the
  // machine root gets false. A missing key is created, and on failure *key stays untouched.
  if (RegCreateKeyExA(base, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_READ | KEY_WRITE, nullptr, &opened,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  *key = reinterpret_cast<RegistryHandle>(opened);
  return true;
}

RegistryStatus Win32Platform::registryQuery(RegistryHandle key,
                                            const char* name, uint32_t* type,
                                            void* data, uint32_t* size) {
  DWORD valueType = 0;
  // On entry *size is the room in data, on return the value's size: with room 16 and a 40-byte
  // value the result is MoreData and *size 40.
  DWORD valueSize = *size;
  LONG status = RegQueryValueExA(reinterpret_cast<HKEY>(key), name, nullptr,
                                 &valueType, static_cast<BYTE*>(data),
                                 &valueSize);
  if (type != nullptr) *type = valueType;
  *size = valueSize;
  switch (status) {
    case ERROR_SUCCESS:
      return RegistryStatus::Ok;
    case ERROR_MORE_DATA:
      return RegistryStatus::MoreData;
    case ERROR_FILE_NOT_FOUND:
      return RegistryStatus::NotFound;
    default:
      return RegistryStatus::Failed;
  }
}

bool Win32Platform::registrySet(RegistryHandle key, const char* name,
                                uint32_t type, const void* data,
                                uint32_t size) {
  return RegSetValueExA(reinterpret_cast<HKEY>(key), name, 0, type,
                        static_cast<const BYTE*>(data),
                        size) == ERROR_SUCCESS;
}

void Win32Platform::registryClose(RegistryHandle key) {
  // Key 0 stands for no key, so closing it does nothing.
  if (key != 0) RegCloseKey(reinterpret_cast<HKEY>(key));
}

}  // namespace ruvoreviv
