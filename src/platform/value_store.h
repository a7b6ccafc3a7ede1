// ValueStore keeps the library's few small values outside its folder, by
// scope and name: the distribution mark an installer leaves for the whole
// machine, and the machine identifier the library makes once per user. A
// value is bytes. Where and how the system keeps them (the registry on
// Windows, plain files on POSIX) is the store's own business.
#pragma once

#include <stdint.h>

#include "platform/result.h"

namespace ruvoreviv {

enum class ValueScope : uint8_t {
  Machine,  // set up for every user of the machine
  User,     // the current user's own
};

// Which values a read takes: only those stored as bytes (as writeValue
// stores them), or a value in any form the system keeps (a string, say,
// whose bytes then include its terminator).
enum class ValueForm : uint8_t { Bytes, Any };

class ValueStore {
 public:
  // Reads the value into out (room bytes) and its size into *size. Fails
  // when the value is missing (its place in the scope too: a read creates
  // nothing), in another form, or larger than room; out is then undefined.
  virtual PlatformResult readValue(ValueScope scope, const char* name,
                                   ValueForm form, void* out, uint32_t room,
                                   uint32_t* size) = 0;
  // Stores size bytes as the value, replacing whatever value of that name
  // was there, creating the library's place as needed; a reader finds the
  // old value or the new one, and on success the new one is on the disk.
  virtual PlatformResult writeValue(ValueScope scope, const char* name,
                                    const void* bytes, uint32_t size) = 0;

 protected:
  ~ValueStore() = default;
};

class SystemValueStore final : public ValueStore {
 public:
  PlatformResult readValue(ValueScope scope, const char* name, ValueForm form,
                           void* out, uint32_t room, uint32_t* size) override;
  PlatformResult writeValue(ValueScope scope, const char* name,
                            const void* bytes, uint32_t size) override;
};

}  // namespace ruvoreviv
