// The expander as a table of (template, expected output), then its loops.
#include "pages/template_expander.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "pages/report_context.h"

namespace ruvoreviv {
namespace {

// Writes Text, as the placeholders of fixed values do.
template <const char* Text>
LoopAction writeText(OutputSink sink, void* sinkContext, ReportContext*) {
  sink(reinterpret_cast<const uint8_t*>(Text),
       static_cast<uint32_t>(strlen(Text)), sinkContext);
  return LoopNone;
}
constexpr char kGame[] = "Game";
constexpr char kFirst[] = "first";
constexpr char kSecond[] = "second";

// Loop state of the callbacks below, reset by each test.
struct LoopScript {
  int repeatsLeft;
  int innerRepeatsLeft;
  int outerRepeatsLeft;
} script;

// What the request put into the context reaches the callbacks.
LoopAction appPath(OutputSink sink, void* sinkContext, ReportContext* context) {
  sink(reinterpret_cast<const uint8_t*>(context->appPath),
       static_cast<uint32_t>(strlen(context->appPath)), sinkContext);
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
    {"GNAME", writeText<kGame>},
    {"APP", appPath},
    {"ODD", odd},
    {"OPEN", open},
    {"CLOSE", close},
    {"REP", repeat},
    {"REP_TWICE", repeatOrClose},
    {"OUTER", outerOpen},
    {"OUTER_CYCLE", outerCycle},
    {"INNER", innerOpen},
    {"INNER_CYCLE", innerCycle},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcd", writeText<kSecond>},
    {"DUP", writeText<kFirst>},
    {"DUP", writeText<kSecond>},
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
      {"%APP%RIDORuveza", "C:/Games/RIDORuveza"},
      {"<%GNAME%>", "<Game>"},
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
