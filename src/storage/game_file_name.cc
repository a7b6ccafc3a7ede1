#include "storage/game_file_name.h"

#include <string.h>

#include "platform/platform.h"

namespace ruvoreviv {
namespace {

constexpr char kGamePrefix[] = "RUvoreViv_";
constexpr char kGameSuffix[] = ".sav";
constexpr char kNullName[] = "null";
constexpr uint32_t kMaxFileName = 255;

bool isAsciiAlphanumeric(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9');
}

}  // namespace

void sanitiseName(char* out, uint32_t size, const char* text) {
  if (size == 0) return;
  uint32_t written = 0;
  for (; written + 1 < size && text[written] != '\0'; ++written) {
    unsigned char c = static_cast<unsigned char>(text[written]);
    out[written] = isAsciiAlphanumeric(c) ? static_cast<char>(c) : '_';
  }
  out[written] = '\0';
}

// The sanitised name gets the room that the directory, prefix, suffix and
// terminator leave, and no more than one file name may hold (255 bytes on
// every file system the library runs on, the temporary file's name being
// as long); a longer name keeps its first characters, so the cut is the
// same on every call.
void gameFileName(char* out, uint32_t size, const char* playerName,
                  const char* directory) {
  constexpr uint32_t kFixed = sizeof kGamePrefix - 1 + sizeof kGameSuffix - 1;
  size_t taken = directory == nullptr ? 0 : strlen(directory) + 1;
  uint32_t fits =
      taken < kPathSize ? kPathSize - static_cast<uint32_t>(taken) : 0;
  if (fits > size) fits = size;
  if (fits > kMaxFileName + 1) fits = kMaxFileName + 1;
  if (fits <= kFixed) {
    if (size > 0) out[0] = '\0';
    return;
  }
  char* cursor = out;
  memcpy(cursor, kGamePrefix, sizeof kGamePrefix - 1);
  cursor += sizeof kGamePrefix - 1;
  uint32_t room = fits - kFixed;  // name characters plus the terminator
  if (playerName == nullptr || playerName[0] == '\0') playerName = kNullName;
  sanitiseName(cursor, room, playerName);
  cursor += strlen(cursor);
  memcpy(cursor, kGameSuffix, sizeof kGameSuffix);
}

}  // namespace ruvoreviv
