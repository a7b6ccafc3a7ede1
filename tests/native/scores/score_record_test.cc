/*
 * Checks how a record keeps its score hidden: a store turns the key using the old key and the new
 * value, then holds the value mixed with that new key. Tests that build a record call reset first,
 * because it seeds the key from which later stores go on. addClamped is a read, a sum and another
 * store, and isEmpty judges the value alone.
 */
#include "scores/score_record.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

namespace ruvoreviv {
namespace {

TEST(ScoreRecord, MaskedValuesFollowTheKeyOnEveryStore) {
  ScoreRecord record;
  reset(record, 0, nullptr, 1);
  EXPECT_EQ(record.key, 8u);
  EXPECT_EQ(record.masked, 8u);

  // The old key 8 combined with 5 is 13, which turned left by 3 bits is 104; masked is that new
  // key with 5 mixed in, 109.
  addClamped(record, 5);
  EXPECT_EQ(record.key, 104u);
  EXPECT_EQ(record.masked, 109u);
  EXPECT_EQ(value(record), 5);

  addClamped(record, -9);
  EXPECT_EQ(record.key, 832u);
  EXPECT_EQ(record.masked, 832u);
  EXPECT_TRUE(isEmpty(record));
}

TEST(ScoreRecord, RotationBringsTheHighBitsBackAtTheBottom) {
  // The top three bits here are 001: the shift leaves 8 and they return as 1, making 9.
  EXPECT_EQ(rotl3(0x20000001u), 0x00000009u);
  EXPECT_EQ(rotl3(0xE0000000u), 0x00000007u);
}

TEST(ScoreRecord, ResetLeavesAFreshRecordWhateverWasThere) {
  struct Case {
    const char* defaultName;
    std::string field;  // all 32 bytes
  } cases[] = {
      {nullptr, std::string(32, '\0')},
      {"", std::string(32, '\0')},
      {"Ann", "Ann" + std::string(29, '\0')},
      {"0123456789012345678901234567890123456789",
       "01234567890123456789012345678901"},
  };
  for (const Case& c : cases) {
    ScoreRecord record;
    // Filling the record with 0xAB first exposes a field that reset fails to write.
    memset(&record, 0xAB, sizeof record);
    reset(record, 7, c.defaultName, 0x12345678);
    EXPECT_EQ(std::string(record.name, kNameSize), c.field);
    EXPECT_EQ(record.level, 7u);
    EXPECT_EQ(record.key, rotl3(0x12345678));
    EXPECT_TRUE(isEmpty(record));
    SystemTime zeroTime{};
    EXPECT_EQ(memcmp(&record.placedTime, &zeroTime, sizeof zeroTime), 0);
    EXPECT_EQ(record.playTimeMs + record.mousePathLength +
                  record.mouseClickCount + record.keyboardCount,
              0u);
  }
}

TEST(ScoreRecord, AddClampedKeepsTheValueBetweenZeroAndTheLargestSigned) {
  struct Case {
    uint32_t start;
    int32_t delta;
    int32_t expected;
  } cases[] = {
      {100, 0, 100},
      {5, -10, 0},
      {1, -1, 0},
      {0, INT32_MIN, 0},
      {INT32_MAX - 1, 1, INT32_MAX},
      {INT32_MAX, 1, 0},  // the wrapped, negative sum drops to 0
      {INT32_MAX, INT32_MAX, 0},
  };
  for (const Case& c : cases) {
    ScoreRecord record;
    reset(record, 0, nullptr, 99);
    store(record, c.start);
    uint32_t keyBefore = record.key;
    addClamped(record, c.delta);
    EXPECT_EQ(value(record), c.expected) << c.start << " + " << c.delta;
    // This covers delta 0 as well: the value stays 100, yet it is stored again under a new key.
    EXPECT_NE(record.key, keyBefore) << "the key changes on every store";
  }
}

TEST(ScoreRecord, AZeroValueIsEmptyWhateverElseTheRecordHolds) {
  ScoreRecord record;
  reset(record, 3, "Ann", 5);
  record.playTimeMs = 1000;
  record.mouseClickCount = 4;
  store(record, 0);
  EXPECT_TRUE(isEmpty(record));
  store(record, 1);
  EXPECT_FALSE(isEmpty(record));
}

}  // namespace
}  // namespace ruvoreviv
