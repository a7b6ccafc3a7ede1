#include "pages/placeholders.h"

#include <stddef.h>

#include "common/text_field.h"
#include "config/machine_id.h"
#include "config/settings.h"
#include "scores/score_record.h"

namespace ruvoreviv {
namespace {

constexpr uint32_t kLastCaption = kCaptionCount - 1;

ByteBuffer& bufferOf(void* sinkContext) {
  return *static_cast<ByteBuffer*>(sinkContext);
}

void appendEscapedField(ByteBuffer& buffer, const char* field, uint32_t width) {
  uint32_t length = fieldLength(field, width);
  for (uint32_t i = 0; i < length; ++i) {
    appendXmlEscaped(buffer, static_cast<uint8_t>(field[i]));
  }
}

void appendEscapedNumber(ByteBuffer& buffer, int32_t value) {
  // Digits and the minus sign need no escaping.
  appendNumber(buffer, value);
}

void writeRaw(OutputSink sink, void* sinkContext, const char* text,
              uint32_t length) {
  sink(reinterpret_cast<const uint8_t*>(text), length, sinkContext);
}

const ScoreRecord* currentEntry(const ReportContext& context) {
  if (context.table == nullptr) return nullptr;
  return entryAt(*context.table, context.levelCursor, context.entryCursor);
}

// Moves the cursor on to the next entry, row by row.
void stepCursor(ReportContext& context) {
  if (++context.entryCursor >= context.table->entriesPerLevel) {
    context.entryCursor = 0;
    ++context.levelCursor;
  }
}

// Leaves the cursor on the next entry that is not empty, or past the end.
void skipEmpty(ReportContext& context) {
  const ScoreTable& table = *context.table;
  while (context.levelCursor < table.levelCount &&
         context.entryCursor < table.entriesPerLevel &&
         isEmpty(*entryAt(table, context.levelCursor, context.entryCursor))) {
    stepCursor(context);
  }
}

// --- callbacks

LoopAction scoreLabel(OutputSink, void*, ReportContext* context) {
  context->levelCursor = 0;
  context->entryCursor = 0;
  context->rowCounter = 0;
  if (context->table != nullptr) skipEmpty(*context);
  return LoopOpen;
}

LoopAction scoreCycle(OutputSink, void*, ReportContext* context) {
  if (context->table == nullptr) return LoopClose;
  stepCursor(*context);
  ++context->rowCounter;
  skipEmpty(*context);
  return context->levelCursor < context->table->levelCount ? LoopRepeat
                                                           : LoopClose;
}

LoopAction machineId(OutputSink, void* sinkContext, ReportContext* context) {
  appendMachineId(*context->platform, bufferOf(sinkContext));
  return LoopNone;
}

LoopAction gameVersion(OutputSink, void* sinkContext, ReportContext*) {
  const Settings& values = settings();
  appendEscapedField(bufferOf(sinkContext), values.gameVersion,
                     sizeof values.gameVersion);
  return LoopNone;
}

LoopAction xmlLevel(OutputSink, void* sinkContext, ReportContext* context) {
  if (currentEntry(*context) == nullptr) return LoopNone;
  uint32_t level = context->levelCursor;
  appendEscapedNumber(
      bufferOf(sinkContext),
      static_cast<int32_t>(level < kLastCaption ? level : kLastCaption));
  return LoopNone;
}

LoopAction scoreName(OutputSink, void* sinkContext, ReportContext* context) {
  const ScoreRecord* entry = currentEntry(*context);
  if (entry != nullptr) {
    appendEscapedField(bufferOf(sinkContext), entry->name, kNameSize);
  }
  return LoopNone;
}

LoopAction scoreValue(OutputSink, void* sinkContext, ReportContext* context) {
  const ScoreRecord* entry = currentEntry(*context);
  if (entry != nullptr)
    appendEscapedNumber(bufferOf(sinkContext), value(*entry));
  return LoopNone;
}

// The four activity counters are unsigned but written as signed numbers.
template <uint32_t ScoreRecord::*field>
LoopAction counter(OutputSink, void* sinkContext, ReportContext* context) {
  const ScoreRecord* entry = currentEntry(*context);
  if (entry != nullptr) {
    appendEscapedNumber(bufferOf(sinkContext),
                        static_cast<int32_t>(entry->*field));
  }
  return LoopNone;
}

// With a single level the level column becomes an HTML comment.
bool singleLevel(const ReportContext& context) {
  return context.table == nullptr || context.table->levelCount < 2;
}

LoopAction levelCommentOn(OutputSink sink, void* sinkContext,
                          ReportContext* context) {
  if (singleLevel(*context)) writeRaw(sink, sinkContext, "<!---", 5);
  return LoopNone;
}

LoopAction levelCommentOff(OutputSink sink, void* sinkContext,
                           ReportContext* context) {
  if (singleLevel(*context)) writeRaw(sink, sinkContext, "--->", 4);
  return LoopNone;
}

LoopAction rowColour(OutputSink, void* sinkContext, ReportContext* context) {
  appendText(bufferOf(sinkContext),
             context->rowCounter % 2 == 0 ? "#EFF5E4" : "#E1E8D6");
  return LoopNone;
}

LoopAction levelCaption(OutputSink, void* sinkContext, ReportContext* context) {
  if (currentEntry(*context) == nullptr) return LoopNone;
  uint32_t level = context->levelCursor;
  appendEscapedField(
      bufferOf(sinkContext),
      settings().levelCaptions[level < kLastCaption ? level : kLastCaption],
      kCaptionSize);
  return LoopNone;
}

LoopAction payload(OutputSink sink, void* sinkContext, ReportContext* context) {
  if (context->payloadLength > 0) {
    sink(context->payload, context->payloadLength, sinkContext);
  }
  return LoopNone;
}

// --- fixed texts of the Settings

constexpr FixedTextSource kPostUrl{
    []() -> const char* { return settings().postUrl; },
    sizeof Settings::postUrl};
constexpr FixedTextSource kScoreUrl{
    []() -> const char* { return settings().scoreUrl; },
    sizeof Settings::scoreUrl};
constexpr FixedTextSource kDistributionMark{
    []() -> const char* { return settings().distributionMark; },
    sizeof Settings::distributionMark};
constexpr FixedTextSource kGameName{
    []() -> const char* { return settings().gameName; },
    sizeof Settings::gameName};

constexpr uintptr_t kAppPath = offsetof(ReportContext, appPath);

}  // namespace

void appendXmlEscaped(ByteBuffer& buffer, uint8_t byte) {
  switch (byte) {
    case '"':
      appendText(buffer, "&quot;");
      break;
    case '&':
      appendText(buffer, "&amp;");
      break;
    case '<':
      appendText(buffer, "&lt;");
      break;
    case '>':
      appendText(buffer, "&gt;");
      break;
    default:
      appendByte(buffer, byte);
  }
}

void appendNumber(ByteBuffer& buffer, int32_t value) {
  char digits[11];
  uint32_t count = 0;
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value)
                                 : static_cast<uint32_t>(value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  if (value < 0) appendByte(buffer, '-');
  while (count > 0) appendByte(buffer, static_cast<uint8_t>(digits[--count]));
}

const PlaceholderEntry xmlPlaceholders[kXmlPlaceholderCount] = {
    {"XML_MACHINE_ID", machineId, PlaceholderKind::Callback},
    {"XML_GAME_VER", gameVersion, PlaceholderKind::Callback},
    {"XML_SCORE_LABEL", scoreLabel, PlaceholderKind::Callback},
    {"XML_SCORE_CYCLE", scoreCycle, PlaceholderKind::Callback},
    {"XML_SCORE_LVL", xmlLevel, PlaceholderKind::Callback},
    {"XML_SCORE_NAME", scoreName, PlaceholderKind::Callback},
    {"XML_SCORE_SCORE", scoreValue, PlaceholderKind::Callback},
    {"XML_ST_PTIME", counter<&ScoreRecord::playTimeMs>,
     PlaceholderKind::Callback},
    {"XML_ST_MKNUM", counter<&ScoreRecord::mouseClickCount>,
     PlaceholderKind::Callback},
    {"XML_ST_KKNUM", counter<&ScoreRecord::keyboardCount>,
     PlaceholderKind::Callback},
    {"XML_ST_MLEN", counter<&ScoreRecord::mousePathLength>,
     PlaceholderKind::Callback},
};

const PlaceholderEntry htmlSendPlaceholders[kHtmlSendPlaceholderCount] = {
    {"HTML_LVL_COM_ON", levelCommentOn, PlaceholderKind::Callback},
    {"HTML_LVL_COM_OFF", levelCommentOff, PlaceholderKind::Callback},
    {"HTML_SCORE_BACK", rowColour, PlaceholderKind::Callback},
    {"HTML_SCORE_LABEL", scoreLabel, PlaceholderKind::Callback},
    {"HTML_SCORE_CYCLE", scoreCycle, PlaceholderKind::Callback},
    {"HTML_SCORE_NAME", scoreName, PlaceholderKind::Callback},
    {"HTML_SCORE_LVL", levelCaption, PlaceholderKind::Callback},
    {"HTML_SCORE_SCORE", scoreValue, PlaceholderKind::Callback},
    {"HTML_URL", &kPostUrl, PlaceholderKind::FixedText},
    {"DMARK", &kDistributionMark, PlaceholderKind::FixedText},
    {"GNAME", &kGameName, PlaceholderKind::FixedText},
    {"HTML_DATA", payload, PlaceholderKind::Callback},
    {"APP_PATH", kAppPath, PlaceholderKind::ContextText},
};

const PlaceholderEntry plainPlaceholders[kPlainPlaceholderCount] = {
    {"HTML_URL", &kScoreUrl, PlaceholderKind::FixedText},
    {"APP_PATH", kAppPath, PlaceholderKind::ContextText},
    {"DMARK", &kDistributionMark, PlaceholderKind::FixedText},
    {"GNAME", &kGameName, PlaceholderKind::FixedText},
};

}  // namespace ruvoreviv
