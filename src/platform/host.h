// Host is what the library asks of the system it runs in, apart from its
// files, values, templates and input: who and where it is (the user, its
// own file name, its data folder), the clock, identifiers, the temporary folder, the two
// ways it speaks to the player (an error box, a page in the browser), and
// the conversion of a configuration's UTF-16 text.
#pragma once

#include <stdint.h>

#include "common/owned_bytes.h"
#include "common/system_time.h"
#include "platform/result.h"

namespace ruvoreviv {

class Host {
 public:
  // Full file name of the library's own module into out, of size bytes;
  // a name that does not fit fails.
  virtual PlatformResult libraryFileName(char* out, uint32_t size) = 0;
  // Milliseconds since system start, wrapping at 32 bits.
  virtual uint32_t tickCount() = 0;
  virtual SystemTime systemTimeUtc() = 0;
  // The calling thread's user name into a 32-byte buffer; a longer one
  // fails.
  virtual PlatformResult userName(char out[32]) = 0;
  // 16 bytes that differ between calls and machines. A failure may still
  // leave bytes unique to this machine in out (Windows: no network
  // address to make them from).
  virtual PlatformResult createUuid(uint8_t out[16]) = 0;
  // A private directory for temporary files, ending in the separator.
  virtual PlatformResult tempDirectory(char* out, uint32_t size) = 0;
  // The folder where this user's programs keep their data, without a
  // trailing separator; it need not exist yet. Windows: the local
  // application data folder; elsewhere $XDG_DATA_HOME or ~/.local/share.
  virtual PlatformResult userDataFolder(char* out, uint32_t size) = 0;
  // A modal box with no owner, the error icon and a single OK button.
  virtual void showErrorBox(const char* text, const char* title) = 0;
  // Hands a page's address to the program that opens it (the browser);
  // fails when there is none to hand it to, not when the page never shows.
  virtual PlatformResult openInBrowser(const char* address) = 0;
  // The UTF-16LE text of a configuration file (length bytes, the units
  // after its byte-order mark) as the game's 8-bit text in a code page
  // (0: the system's own), into out. A character the code page lacks
  // becomes its default character. Fails, with out empty, for a code page
  // the system lacks, an odd or empty length, or text that converts to
  // nothing; the memory running out is OutOfMemory.
  virtual PlatformResult convertConfigText(uint32_t codePage,
                                           const uint8_t* text, uint32_t length,
                                           OwnedBytes& out) = 0;

 protected:
  ~Host() = default;
};

// The system's host, defined by the implementation this build links.
class SystemHost final : public Host {
 public:
  PlatformResult libraryFileName(char* out, uint32_t size) override;
  uint32_t tickCount() override;
  SystemTime systemTimeUtc() override;
  PlatformResult userName(char out[32]) override;
  PlatformResult createUuid(uint8_t out[16]) override;
  PlatformResult tempDirectory(char* out, uint32_t size) override;
  PlatformResult userDataFolder(char* out, uint32_t size) override;
  void showErrorBox(const char* text, const char* title) override;
  PlatformResult openInBrowser(const char* address) override;
  PlatformResult convertConfigText(uint32_t codePage, const uint8_t* text,
                                   uint32_t length, OwnedBytes& out) override;
};

}  // namespace ruvoreviv
