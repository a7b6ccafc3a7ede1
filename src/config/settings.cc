#include "config/settings.h"

#include <string.h>

#include "common/error_box_title.h"
#include "common/text_field.h"
#include "config/config_file.h"
#include "config/config_reader.h"
#include "config/registry_key.h"
#include "storage/mapped_file.h"

namespace ruvoreviv {
namespace {

constexpr char kConfigName[] = "RUvoreViv.ini";
constexpr char kCaptionPrefix[] = "VOvoraLvl";
constexpr uint32_t kCaptionPrefixLength = sizeof(kCaptionPrefix) - 1;
constexpr char kMissingConfigText[] =
    "Can't open config - missed \"ruvoreviv.ini\" file";

char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// Compares at most count characters, or up to the end of both texts.
bool equalsIgnoringCase(const char* a, const char* b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (foldAscii(a[i]) != foldAscii(b[i])) return false;
    if (a[i] == '\0') return true;
  }
  return true;
}

bool isKey(const char* key, const char* name) {
  return equalsIgnoringCase(key, name, strlen(name) + 1);
}

// Decimal, after optional white space and sign; no digits give 0, and any
// number outside 0 to 9 selects the last caption.
uint32_t captionIndex(const char* text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  uint32_t number = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    number = number * 10 + static_cast<uint32_t>(*text - '0');
    if (number >= kCaptionCount) return kCaptionCount - 1;
  }
  return negative && number != 0 ? kCaptionCount - 1 : number;
}

}  // namespace

Settings& settings() {
  static Settings record;
  return record;
}

void applySetting(const char* key, const char* value, void* context) {
  Settings& target = *static_cast<Settings*>(context);
  if (isKey(key, "VOvoraUrl")) {
    copyField(target.scoreUrl, sizeof target.scoreUrl, value);
  } else if (isKey(key, "VOvoraPostUrl")) {
    copyField(target.postUrl, sizeof target.postUrl, value);
  } else if (isKey(key, "GName")) {
    copyField(target.gameName, sizeof target.gameName, value);
  } else if (isKey(key, "GameVer")) {
    copyField(target.gameVersion, sizeof target.gameVersion, value);
  } else if (strlen(key) >= kCaptionPrefixLength &&
             equalsIgnoringCase(key, kCaptionPrefix, kCaptionPrefixLength)) {
    uint32_t index = captionIndex(key + kCaptionPrefixLength);
    copyField(target.levelCaptions[index], kCaptionSize, value);
  }
}

bool loadSettings(Platform& platform, const char* libraryDirectory,
                  Settings& settings) {
  MappedFile file(platform);
  char libraryCandidate[kPathSize];
  bool accepted = openConfigFile(file, platform, kConfigName);
  if (!accepted && libraryDirectory != nullptr &&
      joinPath(libraryCandidate, kPathSize, libraryDirectory,
               platform.pathSeparator(), kConfigName)) {
    accepted = openConfigFile(file, platform, libraryCandidate);
  }
  if (!accepted) {
    platform.showErrorBox(kMissingConfigText, kErrorBoxTitle);
    return false;
  }

  memset(&settings, 0, sizeof settings);
  settings.gameVersion[0] = '0';
  ConfigReader(platform).parse(file.view(), file.length(), applySetting,
                               &settings);
  file.close();
  if (settings.scoreUrl[0] == '\0' || settings.postUrl[0] == '\0') {
    return false;
  }

  RegistryKey key(platform);
  if (key.openOrCreate(RegistryRoot::LocalMachine, kRegistrySubkey)) {
    uint32_t size = sizeof settings.distributionMark;
    // A value too long for the field leaves its bytes undefined: keep the
    // field empty instead.
    if (key.read("DMark", settings.distributionMark, &size) !=
        RegistryStatus::Ok) {
      memset(settings.distributionMark, 0, sizeof settings.distributionMark);
    }
  }
  return true;
}

}  // namespace ruvoreviv
