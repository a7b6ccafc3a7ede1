#include <windows.h>

#include "platform/win32/win32_platform.h"

namespace ruvoreviv {
namespace {

// Where the library's values live, under HKEY_LOCAL_MACHINE for the
// machine's and under HKEY_CURRENT_USER for the user's.
constexpr char kSubkey[] = "software\\zuzodezavar\\dirozizer";

// The library's key of the scope, opened (and made) with read and write
// access, as the library always asks for it.
LSTATUS openKey(ValueScope scope, HKEY* key) {
  HKEY root =
      scope == ValueScope::Machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  return RegCreateKeyExA(root, kSubkey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                         KEY_READ | KEY_WRITE, nullptr, key, nullptr);
}

}  // namespace

// Values the library stores are REG_BINARY.
PlatformResult SystemValueStore::readValue(ValueScope scope, const char* name,
                                           ValueForm form, void* out,
                                           uint32_t room, uint32_t* size) {
  constexpr PlatformCall kCall = PlatformCall::ReadValue;
  HKEY key;
  LSTATUS status = openKey(scope, &key);
  if (status != ERROR_SUCCESS) return callFailed(kCall, status);
  DWORD type = 0;
  DWORD stored = room;
  status = RegQueryValueExA(key, name, nullptr, &type, static_cast<BYTE*>(out),
                            &stored);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return callFailed(kCall, status);
  if (form == ValueForm::Bytes && type != REG_BINARY) {
    return callFailed(kCall, ERROR_INVALID_DATA);
  }
  *size = stored;
  return kSucceeded;
}

PlatformResult SystemValueStore::writeValue(ValueScope scope, const char* name,
                                            const void* bytes, uint32_t size) {
  constexpr PlatformCall kCall = PlatformCall::WriteValue;
  HKEY key;
  LSTATUS status = openKey(scope, &key);
  if (status != ERROR_SUCCESS) return callFailed(kCall, status);
  status = RegSetValueExA(key, name, 0, REG_BINARY,
                          static_cast<const BYTE*>(bytes), size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? kSucceeded : callFailed(kCall, status);
}

}  // namespace ruvoreviv
