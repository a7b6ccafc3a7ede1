// Settings are the values the page requests need and the game never
// passes: portal addresses, game name and version, level captions and the
// distribution mark. Each page request loads its own from the
// configuration file and the stored values and hands them to its placeholders
// through the ReportContext. Every field is a fixed-width array read up to
// its first zero byte or its width.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

namespace ruvoreviv {

constexpr uint32_t kCaptionCount = 10;
constexpr uint32_t kCaptionSize = 128;

struct Settings {
  char distributionMark[128];
  char gameName[128];
  char gameVersion[8];
  char scoreUrl[520];
  char postUrl[520];
  char levelCaptions[kCaptionCount][kCaptionSize];
};

// Rebuilds the Settings from the first accepted RUvoreViv.ini (current
// directory, then libraryDirectory unless it is empty) and the
// distribution mark. Shows the missing-configuration box when none is
// accepted, and then fails as the last candidate's read did. Succeeds when
// a page request may go on: VOvoraPostUrl is a path on the portal (it
// starts with "/"), VOvoraUrl such a path or an http or https address, and
// neither holds a double quote, an angle bracket, a blank or a control
// byte; an address that is not so counts as missing, and is refused.
PlatformResult loadSettings(Platform& platform, const char* libraryDirectory,
                            Settings& settings);

// The PairHandler that stores one configuration pair; context is the
// Settings record to fill. Keys are compared without regard to ASCII case.
void applySetting(const char* key, const char* value, void* context);

}  // namespace ruvoreviv
