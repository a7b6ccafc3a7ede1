#include "config/settings.h"

#include <string.h>

#include "common/error_box_title.h"
#include "common/text_field.h"
#include "config/config_file.h"
#include "config/config_reader.h"

namespace ruvoreviv {
namespace {

constexpr char kConfigName[] = "RUvoreViv.ini";
constexpr char kCaptionPrefix[] = "VOvoraLvl";
constexpr uint32_t kCaptionPrefixLength = sizeof(kCaptionPrefix) - 1;
constexpr char kMissingConfigText[] =
    "Can't open config - missed \"ruvoreviv.ini\" file";

bool isKey(const char* key, const char* name) {
  return equalsIgnoringCase(key, name, static_cast<uint32_t>(strlen(name)) + 1);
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

bool startsWithIgnoringCase(const char* text, uint32_t length,
                            const char* prefix) {
  uint32_t count = static_cast<uint32_t>(strlen(prefix));
  return length >= count && equalsIgnoringCase(text, prefix, count);
}

// An address the pages can carry: no byte in it that could end the
// attribute it stands in or start markup (the double quote, angle
// brackets, the blank, control bytes), and the beginning of a path on the
// portal, or with webAddress also of an http or https address.
bool isUsableAddress(const char* field, uint32_t width, bool webAddress) {
  uint32_t length = fieldLength(field, width);
  for (uint32_t i = 0; i < length; ++i) {
    uint8_t byte = static_cast<uint8_t>(field[i]);
    if (byte <= ' ' || byte == 0x7F || byte == '"' || byte == '<' ||
        byte == '>') {
      return false;
    }
  }
  if (length > 0 && field[0] == '/') return true;
  return webAddress && (startsWithIgnoringCase(field, length, "http://") ||
                        startsWithIgnoringCase(field, length, "https://"));
}

}  // namespace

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

PlatformResult loadSettings(Platform& platform, const char* libraryDirectory,
                            Settings& settings) {
  Files& files = *platform.files;
  OwnedBytes file;
  char libraryCandidate[kPathSize];
  PlatformResult accepted = readConfigFile(files, kConfigName, file);
  // An unknown library directory (empty) is no directory: joined with the
  // name it would look at the root.
  const bool known = libraryDirectory != nullptr && libraryDirectory[0] != '\0';
  if (!accepted.ok && known &&
      joinPath(libraryCandidate, kPathSize, libraryDirectory, kPathSeparator,
               kConfigName)) {
    accepted = readConfigFile(files, libraryCandidate, file);
  }
  if (!accepted.ok) {
    platform.host->showErrorBox(kMissingConfigText, kErrorBoxTitle);
    return accepted;
  }

  memset(&settings, 0, sizeof settings);
  settings.gameVersion[0] = '0';
  ConfigReader(*platform.host)
      .parse(file.bytes, file.length, applySetting, &settings);
  // An address that is not of its kind counts as missing.
  if (!isUsableAddress(settings.scoreUrl, sizeof settings.scoreUrl, true)) {
    memset(settings.scoreUrl, 0, sizeof settings.scoreUrl);
  }
  if (!isUsableAddress(settings.postUrl, sizeof settings.postUrl, false)) {
    memset(settings.postUrl, 0, sizeof settings.postUrl);
  }
  if (settings.scoreUrl[0] == '\0' || settings.postUrl[0] == '\0') {
    return kRefused;
  }

  // Raw bytes in whatever form the installer left them; a value too long
  // for the field leaves its bytes undefined: keep the field empty instead.
  uint32_t size = 0;
  if (!platform.values
           ->readValue(ValueScope::Machine, "DMark", ValueForm::Any,
                       settings.distributionMark,
                       sizeof settings.distributionMark, &size)
           .ok) {
    memset(settings.distributionMark, 0, sizeof settings.distributionMark);
  }
  return kSucceeded;
}

}  // namespace ruvoreviv
