// The events' notation written: names chosen so they read back, the condition's brackets and
// each action's form, refusing what the reader would read otherwise.
#include "authoring/event_writer.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "graphics/level.h"

namespace authoring {
namespace {

using driver::Action;
using driver::ActionKind;
using driver::ConditionNode;
using driver::ConditionOp;
using Table = std::map<std::string, uint8_t, std::less<>>;

bool isWord(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s)
    if (!isNotationNameChar(c)) return false;
  return true;
}

bool isNumber(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s)
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
  return true;
}

bool isSpace(char c) {
  return c == ' ' || c == '\t';
}

// The first word of a text as the reader's words would split it.
std::string_view firstWord(std::string_view text) {
  size_t from = 0;
  while (from < text.size() && (isSpace(text[from]) || text[from] == '\r')) ++from;
  size_t to = from;
  while (to < text.size() && isNotationNameChar(text[to])) ++to;
  return text.substr(from, to - from);
}

class Writer {
 public:
  explicit Writer(const NotationNames& names) : names_(names) {}

  std::string condition(const driver::Condition& nodes) {
    where_ = "the condition";
    // Judged first, by the rule the reader and the world file share, so that the writing's
    // recursion never goes deeper than a condition the file can hold.
    if (driver::firstNodeTooDeep(nodes))
      fail("more than " + std::to_string(driver::maxConditionDepth) + " nested 'and' and 'not'");
    size_t at = 0;
    std::string text = expression(nodes, at);
    if (at != nodes.size()) fail("it has nodes after its end");
    return "if " + text;
  }

  std::string action(const Action& a, size_t number) {
    where_ = "action " + std::to_string(number);
    switch (a.kind) {
      case ActionKind::say:
        return say(a);
      case ActionKind::setFlag:
        return "set " + flag(a.variable, false);
      case ActionKind::clearFlag:
        return "clear " + flag(a.variable, false);
      case ActionKind::addCounter:
        return "add " + counter(a.variable, false) + " " + std::to_string(a.amount);
      case ActionKind::takeCounter:
        return "take " + counter(a.variable, false) + " " + std::to_string(a.amount);
      case ActionKind::setCell:
        return "cell " + cell(a) + " " + tile(a.amount);
      case ActionKind::hideActor:
        return "hide " + otherActor(a.actor);
      case ActionKind::showActor:
        return "show " + otherActor(a.actor);
      case ActionKind::setScript:
        return "script " + otherActor(a.actor) + " " + script(a);
      case ActionKind::playSong:
        return "song " + song(a.amount);
      case ActionKind::moveHero:
        return "move " + cell(a);
      case ActionKind::endGame:
        return "end " + closing(a);
    }
    fail("kind " + std::to_string(static_cast<int>(a.kind)) + " is no action");
  }

 private:
  [[noreturn]] void fail(const std::string& why) const {
    throw EventWriteError(where_ + ": " + why);
  }

  // The first name in `table` that stands for `index` and that `usable` lets the reader see
  // as it: one word, and in conditions one no keyword or flag shadows.
  template <class Usable>
  std::optional<std::string> nameOf(const Table& table, uint8_t index, Usable&& usable) const {
    for (const auto& [name, value] : table)
      if (value == index && usable(name)) return name;
    return std::nullopt;
  }

  std::string flag(uint8_t index, bool inCondition) const {
    const auto name = nameOf(names_.flags, index,
                             [&](const std::string& n) { return notationCanName(n, inCondition); });
    if (!name) fail("flag " + std::to_string(index) + " has no name the notation can use here");
    return *name;
  }
  std::string counter(uint8_t index, bool inCondition) const {
    // In a condition a name is looked for among the flags first.
    const auto name = nameOf(names_.counters, index, [&](const std::string& n) {
      return notationCanName(n, inCondition) && !(inCondition && names_.flags.contains(n));
    });
    if (!name) fail("counter " + std::to_string(index) + " has no name the notation can use here");
    return *name;
  }
  std::string actor(uint8_t index) const {
    if (names_.self != 0 && index == names_.self) return "self";
    const auto name = nameOf(names_.actors, index, [](const std::string& n) {
      return n != "self" && notationCanName(n, false);
    });
    if (!name)
      fail("actor " + std::to_string(index) +
           " has no name an event can use (one of letters, digits, - and _)");
    return *name;
  }
  // hide, show and script: the reader refuses the hero.
  std::string otherActor(uint8_t index) const {
    if (index == 1) fail("the hero is always there and plays no script");
    return actor(index);
  }
  std::string song(uint8_t index) const {
    const auto name =
        nameOf(names_.songs, index, [](const std::string& n) { return notationCanName(n, false); });
    if (!name) fail("song " + std::to_string(index) + " has no name the notation can use");
    return *name;
  }

  const ConditionNode& node(const driver::Condition& nodes, size_t at) const {
    if (at >= nodes.size()) fail("it ends inside a node");
    return nodes[at];
  }
  // term { and term }: an 'and' whose left side is an 'and' too writes it in brackets.
  std::string expression(const driver::Condition& nodes, size_t& at) {
    if (node(nodes, at).op != ConditionOp::both) return term(nodes, at);
    ++at;
    std::string left = term(nodes, at);
    return left + " and " + expression(nodes, at);
  }
  std::string term(const driver::Condition& nodes, size_t& at) {
    const ConditionNode& n = node(nodes, at);
    if (n.op == ConditionOp::both) {
      std::string grouped = "(";
      grouped += expression(nodes, at);
      grouped.push_back(')');
      return grouped;
    }
    ++at;
    if (n.op == ConditionOp::negate) return "not " + term(nodes, at);
    const char* op = n.op == ConditionOp::equal      ? "="
                     : n.op == ConditionOp::notEqual ? "!="
                     : n.op == ConditionOp::less     ? "<"
                     : n.op == ConditionOp::atLeast  ? ">="
                                                     : nullptr;
    if (op == nullptr)
      fail("operator " + std::to_string(static_cast<int>(n.op)) + " is no operator");
    if (!n.counter && n.value > 1) fail("a flag is 0 or 1, not " + std::to_string(n.value));
    std::string name = n.counter ? counter(n.variable, true) : flag(n.variable, true);
    // A name alone is a flag that is on, a counter that is not 0.
    if ((!n.counter && n.op == ConditionOp::equal && n.value == 1) ||
        (n.counter && n.op == ConditionOp::atLeast && n.value == 1))
      return name;
    return name + " " + op + " " + std::to_string(n.value);
  }

  std::string cell(const Action& a) const {
    if (a.col < 0 || a.col >= graphics::mapColumns || a.row < 0 || a.row >= graphics::mapRows)
      fail("cell (" + std::to_string(a.col) + ", " + std::to_string(a.row) +
           ") is outside the map");
    return std::to_string(a.col) + " " + std::to_string(a.row);
  }

  std::string tile(uint8_t number) const {
    if (number < 1 || number > graphics::tileCount)
      fail("tile " + std::to_string(number) + " is none of the set's, 1 to 143");
    return std::to_string(number);
  }

  // The lines as the reader splits them at '|', each read without the spaces around it. The
  // first is read from its first character that is no space, so it may not begin with a
  // carriage return either; one line alone must hold something.
  std::string lines(const std::vector<std::string>& list, const char* what) const {
    std::string text;
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string& l = list[i];
      const std::string which =
          list.size() == 1 ? std::string(what) : std::string(what) + " " + std::to_string(i + 1);
      if (l.find_first_of("|\n") != std::string::npos) fail(which + " holds a '|' or a line break");
      if (!l.empty() && (isSpace(l.front()) || (i == 0 && l.front() == '\r') || isSpace(l.back()) ||
                         l.back() == '\r'))
        fail(which + " begins or ends with a space");
      // A '|' between lines, a space each side where a line holds something.
      if (i > 0) {
        if (!text.empty()) text.push_back(' ');
        text.push_back('|');
        if (!l.empty()) text.push_back(' ');
      }
      text += l;
    }
    if (text.empty()) fail(std::string(what) + " is empty");
    return text;
  }

  std::string say(const Action& a) const {
    if (a.lines.empty() || a.lines.size() > 255) fail("a conversation has 1 to 255 lines");
    for (const std::string& l : a.lines)
      if (l.size() > 255) fail("a line of more than 255 characters");
    std::string out = "say ";
    const bool own = names_.self != 0 && a.actor == names_.self;
    if (!own) {
      out.push_back('@');
      out += actor(a.actor);
      out.push_back(' ');
    }
    const std::string text = lines(a.lines, "the line");
    // The frames are written when they are not 0, and where the text would be read as them
    // (a number first) or, with no '@' before, as whose line it is.
    if (a.amount != 0 || isNumber(firstWord(text)) || (own && text.front() == '@'))
      out += std::to_string(a.amount) + ": ";
    return out + text;
  }

  std::string script(const Action& a) const {
    if (a.lines.size() != 1) fail("a script is one text");
    const std::string& s = a.lines[0];
    if (s.size() > 255) fail("a script of more than 255 characters");
    // Read as written to the line's end, but for the spaces around it.
    if (s.empty()) fail("the script is empty");
    if (s.find('\n') != std::string::npos) fail("the script holds a line break");
    if (isSpace(s.front()) || s.front() == '\r' || isSpace(s.back()) || s.back() == '\r')
      fail("the script begins or ends with a space");
    return s;
  }

  std::string closing(const Action& a) const {
    if (a.lines.size() != 1) fail("a closing text is one text");
    const std::string& text = a.lines[0];
    if (text.size() > 255) fail("a closing text of more than 255 characters");
    if (text.find('|') != std::string::npos) fail("the closing text holds a '|'");
    // Every line is read back, empty ones too, so each line break is a '|'. What no text
    // reads back as: a closing text of nothing (`end` alone is a fault, `end |` two empty
    // lines), and one that begins with a carriage return, which the line's first word skips.
    std::vector<std::string> split;
    for (size_t from = 0;;) {
      const size_t to = text.find('\n', from);
      split.push_back(text.substr(from, to - from));
      if (to == std::string::npos) break;
      from = to + 1;
    }
    return lines(split, "the closing text's line");
  }

  const NotationNames& names_;
  std::string where_;
};

}  // namespace

bool notationCanName(std::string_view name, bool inCondition) {
  // The marks are words of their own, read as a name where a name is read.
  static constexpr std::string_view marks[] = {"(", ")", "=", "<",  ":", "@",
                                               "|", "!", ">", "!=", ">="};
  const bool oneWord =
      isWord(name) || std::find(std::begin(marks), std::end(marks), name) != std::end(marks);
  return oneWord && !(inCondition && (name == "not" || name == "("));
}

std::string writeEventNotation(const NotatedEvent& event, const NotationNames& names) {
  if (event.actions.size() > 255) throw EventWriteError("more than 255 actions");
  Writer writer(names);
  std::string text;
  if (!event.condition.empty()) text = writer.condition(event.condition);
  for (size_t i = 0; i < event.actions.size(); ++i) {
    if (!text.empty()) text.push_back('\n');
    text += writer.action(event.actions[i], i + 1);
  }
  return text;
}

}  // namespace authoring
