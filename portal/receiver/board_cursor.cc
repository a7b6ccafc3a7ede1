/*
 * Packs four numbers of a leaderboard's line into a URL-safe token and unpacks them again, both
 * ways with one layout, 8 bytes a number and the lowest byte first, so that order and width can
 * only change in both together.
 */
#include "portal/receiver/board_cursor.h"

#include <algorithm>

#include "portal/payload_check.h"

namespace ruvoreviv::portal {
namespace {

constexpr size_t kNumbers = 4;

void swapAlphabet(std::string& text, const char* from, const char* to) {
  for (char& c : text) {
    if (c == from[0])
      c = to[0];
    else if (c == from[1])
      c = to[1];
  }
}

}  // namespace

std::string cursorText(const RankedEntry& last) {
  const int64_t numbers[kNumbers] = {last.rank, last.points, last.receivedAtMs,
                                     last.id};
  std::string bytes;
  for (int64_t number : numbers) {
    for (int shift = 0; shift < 64; shift += 8) {
      bytes.push_back(
          static_cast<char>(static_cast<uint64_t>(number) >> shift));
    }
  }
  std::string text = base64Encode(bytes);
  text.erase(std::remove(text.begin(), text.end(), '='), text.end());
  swapAlphabet(text, "+/", "-_");
  return text;
}

bool readCursor(const std::string& text, uint32_t* rank, BoardKey* key) {
  // 32 bytes: 43 characters without their one padding sign.
  if (text.size() != 43 || text.find_first_of("+/=") != std::string::npos) {
    return false;
  }
  std::string padded = text + "=";
  swapAlphabet(padded, "-_", "+/");
  std::string bytes;
  if (!base64Decode(padded, &bytes) || bytes.size() != kNumbers * 8) {
    return false;
  }
  int64_t numbers[kNumbers];
  for (size_t n = 0; n < kNumbers; ++n) {
    uint64_t value = 0;
    // Runs from the highest byte down, so that the byte written first ends lowest: 2C 01 and six
    // zeros give 300.
    for (int i = 7; i >= 0; --i) {
      value = value << 8 | static_cast<uint8_t>(bytes[n * 8 + i]);
    }
    numbers[n] = static_cast<int64_t>(value);
  }
  // Checked on all 64 bits before the narrowing: 4294967297 would otherwise become rank 1.
  if (numbers[0] < 1 || numbers[0] > UINT32_MAX) return false;
  *rank = static_cast<uint32_t>(numbers[0]);
  *key = {numbers[1], numbers[2], numbers[3]};
  return true;
}

}  // namespace ruvoreviv::portal
