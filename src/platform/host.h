// Host is what the library asks of the system it runs in, apart from its
// files, values, templates and input: who and where it is (the user, its
// own file name), the clock, identifiers, the temporary folder, the two
// ways it speaks to the player (an error box, a page in the browser), and
// the conversion of a configuration's UTF-16 text.
#pragma once

#include <stdint.h>

#include "common/system_time.h"
#include "platform/files.h"

namespace ruvoreviv {

class Host {
 public:
  // Full file name of the library's own module; false when it does not fit.
  virtual bool libraryFileName(char* out, uint32_t size) = 0;
  // The separator that joins a directory and a name ('\\' on Windows).
  virtual char pathSeparator() = 0;
  // Milliseconds since system start, wrapping at 32 bits.
  virtual uint32_t tickCount() = 0;
  virtual SystemTime systemTimeUtc() = 0;
  // The calling thread's user name into a 32-byte buffer; false on failure.
  virtual bool userName(char out[32]) = 0;
  // 16 bytes that differ between calls and machines.
  virtual void createUuid(uint8_t out[16]) = 0;
  // A private directory for temporary files, ending in the separator.
  virtual PlatformResult tempDirectory(char* out, uint32_t size) = 0;
  // A modal box with no owner, the error icon and a single OK button.
  virtual void showErrorBox(const char* text, const char* title) = 0;
  // Opens a page's address in the player's browser; not checked.
  virtual void openInBrowser(const char* address) = 0;
  // The UTF-16LE text of a configuration file as 8-bit text in a code page
  // (0: the system's own): count units into out, of outSize bytes; out
  // null asks for the size. A character the code page lacks becomes its
  // default character. The byte count, 0 on failure or output too large.
  virtual uint32_t convertConfigText(uint32_t codePage, const uint16_t* units,
                                     uint32_t count, char* out,
                                     uint32_t outSize) = 0;

 protected:
  ~Host() = default;
};

// The system's host, defined by the implementation this build links.
class SystemHost final : public Host {
 public:
  bool libraryFileName(char* out, uint32_t size) override;
  char pathSeparator() override;
  uint32_t tickCount() override;
  SystemTime systemTimeUtc() override;
  bool userName(char out[32]) override;
  void createUuid(uint8_t out[16]) override;
  PlatformResult tempDirectory(char* out, uint32_t size) override;
  void showErrorBox(const char* text, const char* title) override;
  void openInBrowser(const char* address) override;
  uint32_t convertConfigText(uint32_t codePage, const uint16_t* units,
                             uint32_t count, char* out,
                             uint32_t outSize) override;
};

}  // namespace ruvoreviv
