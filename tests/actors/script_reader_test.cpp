// The script reader: one command of a script, read from where it starts.
#include "actors/script_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace actors {
namespace {

// One script and the step expected from reading it at position. Positions count from 1, so 0 can
// stand for "none" in overAt and companion; the defaults suit steps that carry no number or text.
struct StepCase {
  const char* what;
  std::string script;
  std::size_t position;
  StepKind kind;
  // The last character the step uses up, counting a number's companion or a text's closing quote:
  // 3 for "12r", 4 for "\"hi\"r".
  std::size_t last;
  unsigned value = 0;
  // Where the digit stands that takes the value past 255. In "2999r" the value goes 2, 29, 299, so
  // this is 3 and the value stays 299, yet the remaining digits are still consumed and the
  // companion is at 5.
  std::size_t overAt = 0;
  // The character right after the digits, or 0 when the script ends with them.
  std::size_t companion = 0;
  const char* text = "";
  bool closed = false;
};

TEST(ScriptReader, OneStepFromWhereItStarts) {
  using enum StepKind;
  const StepCase cases[] = {
      {"a walk letter", "r", 1, walk, 1},
      {"a walk letter inside the script", "udlr", 3, walk, 3},
      {"an upper-case letter walks nowhere", "R", 1, other, 1},
      {"a plain pause", "-", 1, other, 1},
      {"a 0 starts no number", "0r", 1, other, 1},
      {"a closing quote read as a command", "\"", 1, text, 1, 0, 0, 0, "", false},
      {"a number and its walk", "12r", 1, number, 3, 12, 0, 3},
      {"a number and its plain pause", "40-\"grrr\"", 1, number, 3, 40, 0, 3},
      {"a number whose companion is a quote", "5\"hi\"", 1, number, 2, 5, 0, 2},
      {"a number whose companion is a 0 runs on", "10r", 1, number, 3, 10, 0, 3},
      {"255 is the largest", "255d", 1, number, 4, 255, 0, 4},
      {"256 passes it at its last digit", "256d", 1, number, 4, 256, 3, 4},
      {"the value stops at the digit that passes", "2999r", 1, number, 5, 299, 3, 5},
      {"a number that passes and ends the script", "9999", 1, number, 4, 999, 3, 0},
      {"a number that ends the script", "7", 1, number, 1, 7, 0, 0},
      {"a number that ends the script, read inside it", "r12", 2, number, 3, 12, 0, 0},
      {"a text", "\"hi\"r", 1, text, 4, 0, 0, 0, "hi", true},
      {"an empty text", "\"\"", 1, text, 2, 0, 0, 0, "", true},
      {"a text no quote closes ends on the last character", "ab\"hi", 3, text, 5, 0, 0, 0, "hi",
       false},
      {"a position before the first character", "r", 0, other, 0},
      {"a position past the end", "r", 2, other, 2},
      {"an empty script", "", 1, other, 1},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ScriptStep step = readScriptStep(c.script, c.position);
    EXPECT_EQ(step.kind, c.kind);
    EXPECT_EQ(step.first, c.position);
    EXPECT_EQ(step.last, c.last);
    EXPECT_EQ(step.value, c.value);
    EXPECT_EQ(step.overAt, c.overAt);
    EXPECT_EQ(step.companion, c.companion);
    EXPECT_EQ(step.text, c.text);
    // An empty text and a lone quote both give "", and this flag tells them apart.
    EXPECT_EQ(step.closed, c.closed);
  }
}

TEST(ScriptReader, TheDemoScriptReadsStepByStepToItsEnd) {
  // Each step starts after the last one ended; the texts are the scripted character's lines.
  const std::string script =
      R"(40-"grrr"10-5r"well..."20-"Nothing here..."25-""4dr10-"Got it !"20-""5l4urd"I'm to old for this job !")";
  std::string kinds, texts;
  for (std::size_t pos = 1; pos <= script.size();) {
    const ScriptStep step = readScriptStep(script, pos);
    // The loop moves on to last + 1, so a step ending before its start could repeat forever; the
    // assertion leaves the test instead.
    ASSERT_GE(step.last, pos);
    EXPECT_EQ(step.overAt, 0u);
    // Indexing by the enum's value relies on the order walk, number, text, other.
    kinds += "wnto"[static_cast<int>(step.kind)];
    if (step.kind == StepKind::text) texts += std::string(step.text) + "|";
    pos = step.last + 1;
  }
  // A number takes just one companion: "4dr" reads as n for "4d", then w for the r.
  EXPECT_EQ(kinds, "ntnntntntnwntntnnwwt");
  EXPECT_EQ(texts, "grrr|well...|Nothing here...||Got it !||I'm to old for this job !|");
}

}  // namespace
}  // namespace actors
