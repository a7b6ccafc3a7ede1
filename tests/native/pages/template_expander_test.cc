// The expander as a table of (template, expected output), then its loops.
#include "pages/template_expander.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pages/report_context.h"

namespace ruvoreviv {
namespace {

// A field of full width: no terminator, so reading past 8 bytes would show.
struct FullField {
  char text[8];
  char after[8];
};
FullField fullField = {{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'},
                       {'X', 'X', 'X', 0}};
char gameName[16] = "Game";

constexpr FixedTextSource kGameName{[]() -> const char* { return gameName; },
                                    sizeof gameName};
constexpr FixedTextSource kFull{[]() -> const char* { return fullField.text; },
                                sizeof fullField.text};
constexpr FixedTextSource kFirst{[]() -> const char* { return "first"; }, 8};
constexpr FixedTextSource kSecond{[]() -> const char* { return "second"; }, 8};

// Loop state of the callbacks below, reset by each test.
struct LoopScript {
  int repeatsLeft;
  int innerRepeatsLeft;
  int outerRepeatsLeft;
} script;

LoopAction hello(OutputSink sink, void* sinkContext, ReportContext*) {
  sink(reinterpret_cast<const uint8_t*>("hi"), 2, sinkContext);
  return LoopNone;
}
LoopAction odd(OutputSink, void*, ReportContext*) {
  return static_cast<LoopAction>(7);
}
LoopAction open(OutputSink, void*, ReportContext*) { return LoopOpen; }
LoopAction close(OutputSink, void*, ReportContext*) { return LoopClose; }
LoopAction repeat(OutputSink, void*, ReportContext*) { return LoopRepeat; }
LoopAction repeatOrClose(OutputSink, void*, ReportContext*) {
  return script.repeatsLeft-- > 0 ? LoopRepeat : LoopClose;
}
LoopAction outerOpen(OutputSink, void*, ReportContext*) {
  script.outerRepeatsLeft = 1;
  return LoopOpen;
}
LoopAction outerCycle(OutputSink, void*, ReportContext*) {
  return script.outerRepeatsLeft-- > 0 ? LoopRepeat : LoopClose;
}
LoopAction innerOpen(OutputSink, void*, ReportContext*) {
  script.innerRepeatsLeft = 2;
  return LoopOpen;
}
LoopAction innerCycle(OutputSink, void*, ReportContext*) {
  return script.innerRepeatsLeft-- > 0 ? LoopRepeat : LoopClose;
}

const PlaceholderEntry kTable[] = {
    {"GNAME", &kGameName, PlaceholderKind::FixedText},
    {"FULL", &kFull, PlaceholderKind::FixedText},
    {"APP", offsetof(ReportContext, appPath), PlaceholderKind::ContextText},
    {"HELLO", hello, PlaceholderKind::Callback},
    {"ODD", odd, PlaceholderKind::Callback},
    {"OPEN", open, PlaceholderKind::Callback},
    {"CLOSE", close, PlaceholderKind::Callback},
    {"REP", repeat, PlaceholderKind::Callback},
    {"REP_TWICE", repeatOrClose, PlaceholderKind::Callback},
    {"OUTER", outerOpen, PlaceholderKind::Callback},
    {"OUTER_CYCLE", outerCycle, PlaceholderKind::Callback},
    {"INNER", innerOpen, PlaceholderKind::Callback},
    {"INNER_CYCLE", innerCycle, PlaceholderKind::Callback},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcd", &kSecond, PlaceholderKind::FixedText},
    {"DUP", &kFirst, PlaceholderKind::FixedText},
    {"DUP", &kSecond, PlaceholderKind::FixedText},
};

std::string run(const std::string& text) {
  script = {2, 0, 0};
  ReportContext context;
  strcpy(context.appPath, "C:/Games/");
  ByteBuffer out;
  expand(reinterpret_cast<const uint8_t*>(text.data()),
         static_cast<uint32_t>(text.size()), appendToBuffer, &out, kTable,
         sizeof kTable / sizeof kTable[0], &context);
  return std::string(reinterpret_cast<const char*>(out.data), out.length);
}

TEST(TemplateExpander, Cases) {
  const std::string letters31(31, 'A');
  const std::string letters30 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcd";
  const struct {
    std::string input;
    std::string output;
  } cases[] = {
      {"", ""},
      {"plain text\r\n", "plain text\r\n"},
      {"%%", "%"},
      {"100%% sure", "100% sure"},
      {"height=\"100%\"", "height=\"100%\""},
      {"% a", "% a"},
      {"ab%", "ab"},
      {"x%GNAME", "x"},
      {"[%GNAME%]", "[Game]"},
      {"%UNKNOWN%", "%UNKNOWN%"},
      {"%gname%", "%gname%"},
      {"%A1%GNAME%", "%A1Game"},
      {"%GNA\xE9ME%GNAME%", "%GNA\xE9MEGame"},
      {"%GNAME\n%", "%GNAME\n"},
      {"%" + letters31 + "%GNAME%", "%" + letters31 + "Game"},
      {"%" + letters30 + "%", "second"},
      {"%FULL%", "ABCDEFGH"},
      {"%APP%RIDORuveza", "C:/Games/RIDORuveza"},
      {"<%HELLO%>", "<hi>"},
      {"%ODD%z", "z"},
      {"%DUP%", "first"},
      {std::string("a\0%%b", 5), std::string("a\0%b", 4)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.output, run(c.input)) << "template: " << c.input;
  }
}

TEST(TemplateExpander, Loops) {
  const struct {
    const char* input;
    const char* output;
  } cases[] = {
      // Opened once, repeated twice, then closed.
      {"<%OPEN%x%REP_TWICE%>", "<xxx>"},
      // The inner loop runs three times per outer pass, opened afresh.
      {"%OUTER%a%INNER%b%INNER_CYCLE%c%OUTER_CYCLE%.", "abbbcabbbc."},
      // Never closed: ends with the template.
      {"%OPEN%x", "x"},
      {"%OPEN%%OPEN%%OPEN%x", "x"},
      // No loop open: closing and repeating do nothing.
      {"a%CLOSE%b", "ab"},
      {"a%REP%b%REP%c", "abc"},
      // A close pops the inner frame; the repeat then acts on the outer.
      {"%OPEN%a%OPEN%b%CLOSE%%REP_TWICE%", "ababab"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.output, run(c.input)) << "template: " << c.input;
  }
}

// Each write the sink receives, in order.
void recordWrite(const uint8_t* bytes, uint32_t count, void* context) {
  static_cast<std::vector<std::string>*>(context)->emplace_back(
      reinterpret_cast<const char*>(bytes), count);
}

// Text between placeholders, and a placeholder that passes through as it
// stood, reach the sink as one write each, not byte by byte.
TEST(TemplateExpander, WritesLiteralTextInRuns) {
  const std::string text =
      "<p>first line\n%GNAME% and %UNKNOWN% 100%% %A1 done</p>";
  std::vector<std::string> writes;
  ReportContext context;
  expand(reinterpret_cast<const uint8_t*>(text.data()),
         static_cast<uint32_t>(text.size()), recordWrite, &writes, kTable,
         sizeof kTable / sizeof kTable[0], &context);
  const std::vector<std::string> expected = {
      "<p>first line\n", "Game", " and ", "%UNKNOWN%", " 100", "%", " ", "%A1",
      " done</p>"};
  EXPECT_EQ(expected, writes);
}

TEST(TemplateExpander, DeepNestingGrowsTheFrameStack) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "%OPEN%";
  text += "x%REP_TWICE%";
  EXPECT_EQ("xxx", run(text));
}

}  // namespace
}  // namespace ruvoreviv
