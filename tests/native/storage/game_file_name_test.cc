#include "storage/game_file_name.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "platform/platform.h"

namespace ruvoreviv {
namespace {

TEST(SanitiseName, KeepsAsciiLettersAndDigitsOnly) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"Player One", "Player_One"},
      {"Player-One", "Player_One"},
      {"R2-D2 v1.0!", "R2_D2_v1_0_"},
      {"Ren\xe9\tX", "Ren__X"},
      // The ends of each range, then the byte just outside each end.
      {"09AZaz", "09AZaz"},
      {"/:@[`{", "______"},
      {"", ""},
  };
  for (const Case& c : cases) {
    char out[kPathSize];
    sanitiseName(out, sizeof out, c.text);
    EXPECT_STREQ(out, c.expected);
  }
}

TEST(SanitiseName, WritesAtMostTheBufferLessItsTerminator) {
  const std::string letters(300, 'a');
  char out[kPathSize + 8];
  memset(out, '#', sizeof out);
  sanitiseName(out, kPathSize, letters.c_str());
  EXPECT_EQ(std::string(out), std::string(259, 'a'));
  EXPECT_EQ(out[kPathSize], '#');
}

TEST(GameFileName, NamesTheFileAfterTheSanitisedPlayer) {
  struct Case {
    const char* player;
    const char* expected;
  } cases[] = {
      {nullptr, "RUvoreViv_null.sav"},
      {"", "RUvoreViv_null.sav"},
      {"Player One", "RUvoreViv_Player_One.sav"},
      {"Player-One", "RUvoreViv_Player_One.sav"},
      {"null", "RUvoreViv_null.sav"},
  };
  for (const Case& c : cases) {
    char out[kPathSize];
    gameFileName(out, sizeof out, c.player, nullptr);
    EXPECT_STREQ(out, c.expected);
  }
}

// 300 letters would make a name of 314 characters: the player's name is
// cut so that the file name fits the 255 bytes one name may have, the same
// way every time.
TEST(GameFileName, CutsALongNameToOneFileNamesLimit) {
  const std::string letters(300, 'b');
  char out[kPathSize + 8];
  memset(out, '#', sizeof out);
  gameFileName(out, kPathSize, letters.c_str(), nullptr);
  std::string name(out);
  EXPECT_EQ(name, "RUvoreViv_" + std::string(241, 'b') + ".sav");
  EXPECT_EQ(name.size(), 255u);
  EXPECT_EQ(out[kPathSize], '#');

  // Names that differ only beyond the cut share a file.
  std::string longer = letters + "cc";
  char other[kPathSize];
  gameFileName(other, kPathSize, longer.c_str(), nullptr);
  EXPECT_STREQ(other, out);
}

// In a library directory both limits hold: the name fits 255 bytes and the
// whole path 259 characters. A short directory (a drive root, "/q") is
// bound by the first, a long one by the second, down to no letter at all;
// a directory that leaves no room for the pattern gets the empty text.
TEST(GameFileName, CutsALongNameToFitTheDirectoryToo) {
  const std::string letters(300, 'b');
  struct Case {
    size_t directory;
    size_t name;  // 0: the empty text
  } cases[] = {{1, 255},  {2, 255},  {3, 255}, {4, 254}, {100, 158},
               {243, 15}, {244, 14}, {245, 0}, {400, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    std::string directory(c.directory, 'd');
    char out[kPathSize];
    gameFileName(out, sizeof out, letters.c_str(), directory.c_str());
    EXPECT_EQ(strlen(out), c.name) << out;
    if (c.name == 0) continue;
    EXPECT_LE(directory.size() + 1 + strlen(out), 259u);
    EXPECT_EQ(std::string(out),
              "RUvoreViv_" + std::string(c.name - 14, 'b') + ".sav");
  }
}

TEST(GameFileName, ABufferTooSmallForThePatternGetsTheEmptyText) {
  char out[8];
  memset(out, '#', sizeof out);
  gameFileName(out, sizeof out, "Ann", nullptr);
  EXPECT_STREQ(out, "");
}

}  // namespace
}  // namespace ruvoreviv
