// ReportContext is the block one page request hands to every expansion:
// the signed payload, the application path and the row cursor, followed by
// what the request works on (its Settings, table and platform), which the
// callbacks take from here instead of from process-wide state. Created all
// zero by the request, which points it at the Settings it loaded before it
// expands anything; it owns its payload, and frees it when the payload is
// replaced and when the context goes.
#pragma once

#include <stdint.h>
#include <stdlib.h>

#include "config/settings.h"
#include "platform/platform.h"
#include "scores/score_table.h"

namespace ruvoreviv {

struct ReportContext {
  uint8_t* payload = nullptr;  // not zero-terminated
  uint32_t payloadLength = 0;
  char appPath[kPathSize] = {};  // the library directory in address form
  uint32_t levelCursor = 0;
  uint32_t entryCursor = 0;
  uint32_t rowCounter = 0;  // rows finished since the loop was opened
  const Settings* settings = nullptr;
  const ScoreTable* table = nullptr;  // null for a page without scores
  Platform* platform = nullptr;

  ReportContext() = default;
  ReportContext(const ReportContext&) = delete;
  ReportContext& operator=(const ReportContext&) = delete;
  ~ReportContext() { replacePayload(nullptr, 0); }

  // Takes over bytes (from malloc, or null) as the payload and frees the
  // one held before.
  void replacePayload(uint8_t* bytes, uint32_t length) {
    free(payload);
    payload = bytes;
    payloadLength = length;
  }
};

}  // namespace ruvoreviv
