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
// cut so that the whole file name fits, the same way every time.
TEST(GameFileName, CutsALongNameToFitTheBuffer) {
  const std::string letters(300, 'b');
  char out[kPathSize + 8];
  memset(out, '#', sizeof out);
  gameFileName(out, kPathSize, letters.c_str(), nullptr);
  std::string name(out);
  EXPECT_EQ(name, "RUvoreViv_" + std::string(245, 'b') + ".sav");
  EXPECT_EQ(name.size(), kPathSize - 1);
  EXPECT_EQ(out[kPathSize], '#');

  // Names that differ only beyond the cut share a file.
  std::string longer = letters + "cc";
  char other[kPathSize];
  gameFileName(other, kPathSize, longer.c_str(), nullptr);
  EXPECT_STREQ(other, out);
}

// In a library directory the whole path fits 259 characters: the name is
// cut by what the directory and its separator take, down to no letter at
// all; a directory that leaves no room for the pattern gets the empty text.
TEST(GameFileName, CutsALongNameToFitTheDirectoryToo) {
  const std::string letters(300, 'b');
  struct Case {
    size_t directory;
    const char* expectedLetters;  // null: the empty text
  } cases[] = {{1, nullptr}, {100, nullptr}, {243, "b"},
               {244, ""},    {245, nullptr}, {400, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    std::string directory(c.directory, 'd');
    char out[kPathSize];
    gameFileName(out, sizeof out, letters.c_str(), directory.c_str());
    if (c.directory < 200) {
      // The whole path takes all 259 characters.
      EXPECT_EQ(directory.size() + 1 + strlen(out), 259u) << out;
      EXPECT_EQ(std::string(out, 10), "RUvoreViv_");
    } else if (c.expectedLetters != nullptr) {
      EXPECT_EQ(std::string(out),
                "RUvoreViv_" + std::string(c.expectedLetters) + ".sav");
    } else {
      EXPECT_STREQ(out, "");
    }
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
