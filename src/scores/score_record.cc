/*
 * Fills fresh records and rewrites their masked score; addClamped hands its clamped sum to store,
 * which derives a new key from the old one.
 */
#include "scores/score_record.h"

#include <string.h>

#include "common/name_cut.h"
#include "common/text_field.h"

namespace ruvoreviv {

void reset(ScoreRecord& record, uint32_t level, const char* defaultName,
           uint32_t tick) {
  memset(&record, 0, sizeof record);
  copyField(record.name, kNameSize, defaultName, kNameCut);
  record.key = rotl3(tick);
  record.masked = record.key;
  record.level = level;
}

void store(ScoreRecord& record, uint32_t v) {
  // With key 1 and v 5, key becomes rotl3(4) = 32 and masked 37; 37 ^ 32 gives 5 again.
  record.key = rotl3(record.key ^ v);
  record.masked = record.key ^ v;
}

void addClamped(ScoreRecord& record, int32_t delta) {
  // Unsigned addition wraps without the undefined behaviour of a signed one.
  uint32_t sum =
      static_cast<uint32_t>(value(record)) + static_cast<uint32_t>(delta);
  if (static_cast<int32_t>(sum) <= 0) sum = 0;
  store(record, sum);
}

}  // namespace ruvoreviv
