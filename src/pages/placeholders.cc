/*
 * Supplies the text for the placeholders in the page templates and the score document. Each table
 * pairs a placeholder name with a callback that reads the ReportContext and writes its value out.
 * The score loop keeps its place in the context: scoreLabel sets the cursor to the first filled
 * entry, the entry callbacks read the one under it, and scoreCycle moves it on and decides whether
 * the loop repeats. Values are escaped for the place where they stand, except the payload and the
 * application path, which go out as the request prepared them.
 */
#include "pages/placeholders.h"

#include <string.h>

#include "common/text_field.h"
#include "config/machine_id.h"
#include "config/settings.h"
#include "scores/score_record.h"

namespace ruvoreviv {
namespace {

// Levels from this one on share the last caption: with ten captions, level 12 uses index 9.
constexpr uint32_t kLastCaption = kCaptionCount - 1;

// Holds only while the sink's context is a ByteBuffer, as with appendToBuffer. Callbacks that use
// it write past the sink, so expanding with another kind of sink context would break them.
ByteBuffer& bufferOf(void* sinkContext) {
  return *static_cast<ByteBuffer*>(sinkContext);
}

// Appends a fixed-width field byte by byte in one of the escaped forms.
void appendFieldAs(void (*form)(ByteBuffer&, uint8_t), ByteBuffer& buffer,
                   const char* field, uint32_t width) {
  uint32_t length = fieldLength(field, width);
  for (uint32_t i = 0; i < length; ++i) {
    form(buffer, static_cast<uint8_t>(field[i]));
  }
}

void appendEscapedField(ByteBuffer& buffer, const char* field, uint32_t width) {
  appendFieldAs(appendXmlEscaped, buffer, field, width);
}

void appendEscapedNumber(ByteBuffer& buffer, int32_t value) {
  // Digits and the minus sign need no escaping.
  appendNumber(buffer, value);
}

void writeRaw(OutputSink sink, void* sinkContext, const char* text,
              uint32_t length) {
  sink(reinterpret_cast<const uint8_t*>(text), length, sinkContext);
}

// The entry callbacks write nothing when this gives null, so a request without a table leaves
// their places blank.
const ScoreRecord* currentEntry(const ReportContext& context) {
  if (context.table == nullptr) return nullptr;
  return entryAt(*context.table, context.levelCursor, context.entryCursor);
}

// Moves the cursor on to the next entry, row by row.
void stepCursor(ReportContext& context) {
  // Needs a table. The entry cursor wraps to 0 as the level moves on, so the end of the walk shows
  // in levelCursor alone.
  if (++context.entryCursor >= context.table->entriesPerLevel) {
    context.entryCursor = 0;
    ++context.levelCursor;
  }
}

// Leaves the cursor on the next entry that is not empty, or past the end.
void skipEmpty(ReportContext& context) {
  const ScoreTable& table = *context.table;
  // The bounds are tested before entryAt is dereferenced. As stepCursor wraps the entry cursor,
  // its own bound matters only for a table with no entries per level.
  while (context.levelCursor < table.levelCount &&
         context.entryCursor < table.entriesPerLevel &&
         isEmpty(*entryAt(table, context.levelCursor, context.entryCursor))) {
    stepCursor(context);
  }
}

// --- callbacks

LoopAction scoreLabel(OutputSink, void*, ReportContext* context) {
  // Starting afresh here lets one context serve several expansions, such as the document and then
  // the page.
  context->levelCursor = 0;
  context->entryCursor = 0;
  context->rowCounter = 0;
  if (context->table != nullptr) skipEmpty(*context);
  return LoopOpen;
}

// Ends one pass of the loop. With two levels of three entries and only (0,1) and (1,0) filled, the
// loop opens on (0,1), steps over (0,2) to (1,0) and repeats, then runs through to (2,0) and
// closes.
LoopAction scoreCycle(OutputSink, void*, ReportContext* context) {
  if (context->table == nullptr) return LoopClose;
  stepCursor(*context);
  // Counts the rows written, not the positions passed, so skipped entries do not disturb the
  // alternating colours.
  ++context->rowCounter;
  skipEmpty(*context);
  return context->levelCursor < context->table->levelCount ? LoopRepeat
                                                           : LoopClose;
}

LoopAction machineId(OutputSink, void* sinkContext, ReportContext* context) {
  appendMachineId(*context->platform, bufferOf(sinkContext));
  return LoopNone;
}

LoopAction gameVersion(OutputSink, void* sinkContext, ReportContext* context) {
  appendEscapedField(bufferOf(sinkContext), context->settings->gameVersion,
                     sizeof Settings::gameVersion);
  return LoopNone;
}

// Writes the level as a number counted from 0 and held at kLastCaption, the same limit
// levelCaption uses, so document and page agree.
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
  // The cast keeps the bits, so a counter of 3000000000 is written as -1294967296.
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
  // The length is given by hand and must match the literal. levelCommentOff makes the same test,
  // so a comment that is opened is also closed.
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

// The caption is written even inside the comment of a single-level page; its > becomes &gt; and so
// cannot end that comment early.
LoopAction levelCaption(OutputSink, void* sinkContext, ReportContext* context) {
  if (currentEntry(*context) == nullptr) return LoopNone;
  uint32_t level = context->levelCursor;
  appendEscapedField(
      bufferOf(sinkContext),
      context->settings
          ->levelCaptions[level < kLastCaption ? level : kLastCaption],
      kCaptionSize);
  return LoopNone;
}

LoopAction payload(OutputSink sink, void* sinkContext, ReportContext* context) {
  // The bytes go out unescaped, so the payload must already be fit for its place in the page. An
  // empty one never reaches the sink.
  if (context->payloadLength > 0) {
    sink(context->payload, context->payloadLength, sinkContext);
  }
  return LoopNone;
}

// --- Settings in the pages' addresses
// The post address stands in the form's action before its query; the
// other values stand in queries.

LoopAction postUrl(OutputSink, void* sinkContext, ReportContext* context) {
  // Entities suit an address that is the attribute itself: & is written as &amp; and the browser
  // reads it back as &.
  appendFieldAs(appendAttributeEscaped, bufferOf(sinkContext),
                context->settings->postUrl, sizeof Settings::postUrl);
  return LoopNone;
}

LoopAction scoreUrl(OutputSink, void* sinkContext, ReportContext* context) {
  // Here the address is itself a query value, so its & becomes %26 and does not start a new
  // parameter. A % is left alone, which keeps sequences that are already encoded.
  appendFieldAs(appendQueryEncoded, bufferOf(sinkContext),
                context->settings->scoreUrl, sizeof Settings::scoreUrl);
  return LoopNone;
}

LoopAction distributionMark(OutputSink, void* sinkContext,
                            ReportContext* context) {
  appendFieldAs(appendQueryEncoded, bufferOf(sinkContext),
                context->settings->distributionMark,
                sizeof Settings::distributionMark);
  return LoopNone;
}

LoopAction gameName(OutputSink, void* sinkContext, ReportContext* context) {
  appendFieldAs(appendQueryEncoded, bufferOf(sinkContext),
                context->settings->gameName, sizeof Settings::gameName);
  return LoopNone;
}

// The library's directory in address form, as the request built it.
LoopAction appPath(OutputSink sink, void* sinkContext, ReportContext* context) {
  // buildAppPath has already encoded this text; encoding it again would turn %20 into %2520.
  writeRaw(sink, sinkContext, context->appPath,
           static_cast<uint32_t>(strlen(context->appPath)));
  return LoopNone;
}

}  // namespace

// Collects the digits lowest first and appends them backwards: -120 is stored as 0, 2, 1 and comes
// out as the sign, then 1, 2, 0.
void appendNumber(ByteBuffer& buffer, int32_t value) {
  char digits[11];
  uint32_t count = 0;
  // Negated as an unsigned number, because the lowest value, -2147483648, has no positive
  // counterpart in int32_t.
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value)
                                 : static_cast<uint32_t>(value);
  // The body runs at least once, so that zero gives one digit.
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  if (value < 0) appendByte(buffer, '-');
  while (count > 0) appendByte(buffer, static_cast<uint8_t>(digits[--count]));
}

// The header's count fixes the size and is also the row count given to expand, so removing a row
// without lowering it leaves a zeroed entry at the end.
const PlaceholderEntry xmlPlaceholders[kXmlPlaceholderCount] = {
    {"XML_MACHINE_ID", machineId},
    {"XML_GAME_VER", gameVersion},
    {"XML_SCORE_LABEL", scoreLabel},
    {"XML_SCORE_CYCLE", scoreCycle},
    {"XML_SCORE_LVL", xmlLevel},
    {"XML_SCORE_NAME", scoreName},
    {"XML_SCORE_SCORE", scoreValue},
    {"XML_ST_PTIME", counter<&ScoreRecord::playTimeMs>},
    {"XML_ST_MKNUM", counter<&ScoreRecord::mouseClickCount>},
    {"XML_ST_KKNUM", counter<&ScoreRecord::keyboardCount>},
    {"XML_ST_MLEN", counter<&ScoreRecord::mousePathLength>},
};

// Shares the loop and entry callbacks with the document's table, but writes the level as its
// caption instead of its number.
const PlaceholderEntry htmlSendPlaceholders[kHtmlSendPlaceholderCount] = {
    {"HTML_LVL_COM_ON", levelCommentOn},
    {"HTML_LVL_COM_OFF", levelCommentOff},
    {"HTML_SCORE_BACK", rowColour},
    {"HTML_SCORE_LABEL", scoreLabel},
    {"HTML_SCORE_CYCLE", scoreCycle},
    {"HTML_SCORE_NAME", scoreName},
    {"HTML_SCORE_LVL", levelCaption},
    {"HTML_SCORE_SCORE", scoreValue},
    {"HTML_URL", postUrl},
    {"DMARK", distributionMark},
    {"GNAME", gameName},
    {"HTML_DATA", payload},
    {"APP_PATH", appPath},
};

// HTML_URL stands for the score address here and for the post address in the send page's table, so
// a template must be expanded with its own table.
const PlaceholderEntry plainPlaceholders[kPlainPlaceholderCount] = {
    {"HTML_URL", scoreUrl},
    {"APP_PATH", appPath},
    {"DMARK", distributionMark},
    {"GNAME", gameName},
};

}  // namespace ruvoreviv
