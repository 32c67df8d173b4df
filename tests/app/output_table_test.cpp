// The output table against the words that describe it outside the code: the README's options
// table and the man page name every output, with its argument, in the table's order.
#include "app/output_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace app {
namespace {

std::string readText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// "--screenshot N:FILE", as every description names an output.
std::vector<std::string> tableEntries() {
  std::vector<std::string> entries;
  for (const OutputRow& row : outputTable())
    entries.push_back(std::string(row.option).append(" ").append(row.argument));
  return entries;
}

// The entries of `named` whose option is an output, in the order they come.
std::vector<std::string> outputsAmong(const std::vector<std::string>& named) {
  std::vector<std::string> outputs;
  for (const std::string& entry : named)
    if (findOutput(entry.substr(0, entry.find(' ')))) outputs.push_back(entry);
  return outputs;
}

// Troff's text as it reads: the font changes gone, "\-" a hyphen, and a .B or .BI line its
// arguments run together (quoted ones with their spaces), as those macros set them.
std::string plainTroffLine(std::string line) {
  for (const char* font : {"\\fB", "\\fR", "\\fI"})
    for (std::size_t at; (at = line.find(font)) != std::string::npos;) line.erase(at, 3);
  for (std::size_t at; (at = line.find("\\-")) != std::string::npos;) line.erase(at, 1);
  for (const char* macro : {".BI ", ".B "}) {
    if (line.rfind(macro, 0) != 0) continue;
    std::string joined;
    bool quoted = false;
    for (const char c : line.substr(std::string(macro).size())) {
      if (c == '"')
        quoted = !quoted;
      else if (c != ' ' || quoted)
        joined += c;
    }
    return joined;
  }
  return line;
}

TEST(OutputTable, TheReadmeNamesEveryOutputInOrder) {
  const std::string readme = readText(TARNBEL_ASSETS_DIR "/../README.md");
  ASSERT_FALSE(readme.empty());
  // The first cell of every row of a table: "| `--wav FILE` | ...".
  std::vector<std::string> cells;
  std::istringstream lines(readme);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("| `", 0) != 0) continue;
    const std::size_t end = line.find('`', 3);
    if (end != std::string::npos) cells.push_back(line.substr(3, end - 3));
  }
  EXPECT_EQ(outputsAmong(cells), tableEntries());
}

TEST(OutputTable, TheManPageNamesEveryOutputInOrder) {
  const std::string page = readText(TARNBEL_ASSETS_DIR "/../docs/man/tarnbel.6");
  ASSERT_FALSE(page.empty());
  std::string synopsis;
  std::vector<std::string> options;  // the line after each .TP
  std::string section;
  bool afterTp = false;
  std::istringstream lines(page);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(".SH ", 0) == 0) {
      section = line.substr(4);
      continue;
    }
    if (section == "SYNOPSIS") synopsis += plainTroffLine(line) + " ";
    if (section == "OPTIONS" && afterTp) options.push_back(plainTroffLine(line));
    afterTp = line == ".TP";
  }
  EXPECT_EQ(outputsAmong(options), tableEntries());
  // The synopsis gives them as the usage line does, one after the other.
  std::string usage;
  for (const OutputRow& row : outputTable())
    usage.append("[")
        .append(row.option)
        .append(" ")
        .append(row.argument)
        .append("]")
        .append(row.repeatable ? "... " : " ");
  EXPECT_NE(synopsis.find(usage), std::string::npos) << synopsis;
}

}  // namespace
}  // namespace app
