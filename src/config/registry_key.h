// RegistryKey is the scoped holder of one open registry key. It closes the
// key it holds when closed explicitly, when it opens another key, and when
// it goes out of scope.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

namespace ruvoreviv {

// Where both of the library's registry values live: DMark under the local
// machine, DataID under the current user.
constexpr char kRegistrySubkey[] = "software\\zuzodezavar\\dirozizer";

class RegistryKey {
 public:
  explicit RegistryKey(Platform& platform) : platform_(platform) {}
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  ~RegistryKey() { close(); }

  // Closes any key held, then opens the subkey with read and write access,
  // creating it and its missing parents. True when a key is held.
  bool openOrCreate(RegistryRoot root, const char* subkey);
  // True only when the value exists, is REG_BINARY of exactly size bytes,
  // and its bytes were read into buffer.
  bool readBinaryExact(const char* name, void* buffer, uint32_t size);
  // The value's bytes, whatever its type; *size is the room on entry and
  // the value's size on return.
  RegistryStatus read(const char* name, void* buffer, uint32_t* size);
  bool writeBinary(const char* name, const void* bytes, uint32_t size);
  void close();

  bool isOpen() const { return key_ != 0; }

 private:
  Platform& platform_;
  RegistryHandle key_ = 0;
};

}  // namespace ruvoreviv
