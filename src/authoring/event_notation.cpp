// The events' notation: a line's words, the condition's grammar and each action's form.
#include "authoring/event_notation.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "graphics/level.h"

namespace authoring {
namespace {

using driver::Action;
using driver::ActionKind;
using driver::ConditionNode;
using driver::ConditionOp;

struct Token {
  std::string_view text;
  int column = 0;  // from 1
};

// A word of the text in single quotes, for messages.
std::string quoted(std::string_view word) {
  std::string q;
  q.reserve(word.size() + 2);
  q.push_back('\'');
  q.append(word);
  q.push_back('\'');
  return q;
}

// One line's words: names and numbers, the marks ( ) = != < >= : @ |, and any other
// character, each a token.
std::vector<Token> words(std::string_view line) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    const size_t from = i;
    if (isNotationNameChar(c)) {
      while (i < line.size() && isNotationNameChar(line[i])) ++i;
    } else if ((c == '!' || c == '>') && i + 1 < line.size() && line[i + 1] == '=') {
      i += 2;
    } else {
      // A mark, or a character free text may hold: read as a word, that is a fault (see
      // Line::next).
      ++i;
    }
    out.push_back({line.substr(from, i - from), static_cast<int>(from) + 1});
  }
  return out;
}

bool isMark(char c) {
  return c == '(' || c == ')' || c == '=' || c == '<' || c == ':' || c == '@' || c == '|' ||
         c == '!' || c == '>';
}

bool isNumber(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s)
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
  return true;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Reads one line's tokens front to back.
class Line {
 public:
  Line(std::string_view text, int number) : text_(text), number_(number), tokens_(words(text)) {}

  [[noreturn]] void fail(int column, const std::string& what,
                         FaultKind kind = FaultKind::eventNotation) const {
    throw NotationError(number_, column, what, kind);
  }
  int number() const { return number_; }
  bool done() const { return pos_ >= tokens_.size(); }
  int column() const { return done() ? endColumn() : tokens_[pos_].column; }
  // Just after the line's last character that is not a space.
  int endColumn() const {
    size_t n = text_.size();
    while (n > 0 && (text_[n - 1] == ' ' || text_[n - 1] == '\t' || text_[n - 1] == '\r')) --n;
    return static_cast<int>(n) + 1;
  }
  const Token* peek() const { return done() ? nullptr : &tokens_[pos_]; }
  Token next(const char* wanted) {
    if (done()) fail(endColumn(), std::string("the line ends where ") + wanted + " should be");
    const Token t = tokens_[pos_++];
    if (t.text.size() == 1 && !isNotationNameChar(t.text[0]) && !isMark(t.text[0]))
      fail(t.column, quoted(t.text) + " is not part of the notation");
    return t;
  }
  bool take(std::string_view mark) {
    if (!done() && tokens_[pos_].text == mark) {
      ++pos_;
      return true;
    }
    return false;
  }
  uint32_t number(const char* wanted, uint32_t most) {
    const Token t = next(wanted);
    if (!isNumber(t.text)) fail(t.column, quoted(t.text) + " is not " + wanted);
    uint32_t v = 0;
    for (const char c : t.text) {
      v = v * 10 + static_cast<uint32_t>(c - '0');
      if (v > most)
        fail(t.column,
             std::string(wanted) + " " + std::string(t.text) + " is over " + std::to_string(most));
    }
    return v;
  }
  // The text from the current token to the end of the line, as written.
  std::string_view rest(const char* wanted) {
    if (done()) fail(endColumn(), std::string("the line ends where ") + wanted + " should be");
    const std::string_view r = trimmed(text_.substr(static_cast<size_t>(tokens_[pos_].column - 1)));
    pos_ = tokens_.size();
    return r;
  }
  void end() const {
    if (done()) return;
    const Token& t = tokens_[pos_];
    if (t.text.size() == 1 && !isNotationNameChar(t.text[0]) && !isMark(t.text[0]))
      fail(t.column, quoted(t.text) + " is not part of the notation");
    fail(t.column, quoted(t.text) + " follows where the line should end");
  }

 private:
  std::string_view text_;
  int number_;
  std::vector<Token> tokens_;
  size_t pos_ = 0;
};

uint8_t named(Line& line, const std::map<std::string, uint8_t, std::less<>>& table,
              const char* kind, const NotationNames& names, bool selfAllowed,
              FaultKind unknown = FaultKind::eventNotation) {
  const Token t = line.next(kind);
  if (selfAllowed && t.text == "self") {
    if (names.self == 0) line.fail(t.column, "'self' names no actor here");
    return names.self;
  }
  const auto it = table.find(t.text);
  if (it == table.end())
    line.fail(t.column, std::string("there is no ") + kind + " named " + quoted(t.text), unknown);
  return it->second;
}

class ConditionParser {
 public:
  ConditionParser(Line& line, const NotationNames& names) : line_(line), names_(names) {}

  driver::Condition read(std::vector<NotationPlace>& places) {
    expression(0);
    line_.end();
    nestingCheck();
    places = std::move(places_);
    return nodes_;
  }

 private:
  // Counted on the nodes as the world file counts them: the left side of an 'and' lies inside
  // it as much as its right side does, brackets or not.
  void nestingCheck() const {
    if (const std::optional<size_t> deep = driver::firstNodeTooDeep(nodes_))
      line_.fail(places_[*deep].column, "more than " + std::to_string(driver::maxConditionDepth) +
                                            " nested 'and' and 'not'");
  }
  // How deep the reading may go, in the and/not and brackets it is inside: far deeper than
  // the nesting the file holds, but bounded, so that no line can take the recursion past the
  // reader's stack. A line that goes so deep is told by its nesting when the nodes read so far
  // already break it.
  static constexpr size_t maxReadingDepth = 255;
  void deeper(size_t depth, int column) const {
    if (depth <= maxReadingDepth) return;
    nestingCheck();
    line_.fail(column,
               "more than " + std::to_string(maxReadingDepth) + " nested 'and', 'not' and '('");
  }
  // term { and term }, nested to the right: a and b and c is a and (b and c).
  void expression(size_t depth) {
    const size_t at = nodes_.size();
    term(depth);
    if (line_.peek() != nullptr && line_.peek()->text == "and") {
      const Token word = line_.next("and");
      deeper(depth + 1, word.column);
      nodes_.insert(nodes_.begin() + static_cast<long>(at), ConditionNode{.op = ConditionOp::both});
      places_.insert(places_.begin() + static_cast<long>(at), place(word.column));
      expression(depth + 1);
    }
  }
  void term(size_t depth) {
    const Token t = line_.next("a flag, a counter, 'not' or '('");
    if (t.text == "not") {
      deeper(depth + 1, t.column);
      nodes_.push_back({.op = ConditionOp::negate});
      places_.push_back(place(t.column));
      term(depth + 1);
      return;
    }
    if (t.text == "(") {
      // Brackets only group: they make no node of their own.
      deeper(depth + 1, t.column);
      expression(depth + 1);
      if (!line_.take(")")) line_.fail(line_.column(), "a ')' is missing here");
      return;
    }
    ConditionNode n;
    if (const auto f = names_.flags.find(t.text); f != names_.flags.end()) {
      n.variable = f->second;
    } else if (const auto c = names_.counters.find(t.text); c != names_.counters.end()) {
      n.counter = true;
      n.variable = c->second;
    } else {
      line_.fail(t.column, "there is no flag or counter named " + quoted(t.text));
    }
    const Token* op = line_.peek();
    static const std::map<std::string_view, ConditionOp> ops = {{"=", ConditionOp::equal},
                                                                {"!=", ConditionOp::notEqual},
                                                                {"<", ConditionOp::less},
                                                                {">=", ConditionOp::atLeast}};
    if (op != nullptr && ops.contains(op->text)) {
      n.op = ops.at(op->text);
      line_.next("a comparison");
      const int valueAt = line_.column();
      n.value = static_cast<uint8_t>(line_.number("a number", 255));
      if (!n.counter && n.value > 1) line_.fail(valueAt, "a flag is 0 or 1");
    } else {
      // A name alone: the flag is on, the counter is not 0.
      n.op = n.counter ? ConditionOp::atLeast : ConditionOp::equal;
      n.value = 1;
    }
    nodes_.push_back(n);
    places_.push_back(place(t.column));
  }
  NotationPlace place(int column) const { return {line_.number(), column}; }

  Line& line_;
  const NotationNames& names_;
  driver::Condition nodes_;
  std::vector<NotationPlace> places_;  // one per node
};

// The lines of a text apart by '|', each trimmed; `places` gets where each begins, the text
// beginning at `column` of line `number`.
std::vector<std::string> splitLines(std::string_view text, int number, int column,
                                    std::vector<NotationPlace>& places) {
  std::vector<std::string> out;
  for (size_t from = 0;;) {
    const size_t to = text.find('|', from);
    const std::string_view piece = text.substr(from, to - from);
    const size_t lead = std::min(piece.find_first_not_of(" \t"), piece.size());
    out.emplace_back(trimmed(piece));
    places.push_back({number, column + static_cast<int>(from + lead)});
    if (to == std::string_view::npos) break;
    from = to + 1;
  }
  return out;
}

// A cell of the map, as a column and a row.
void mapCell(Line& line, Action& a) {
  const int at = line.column();
  const uint32_t col = line.number("a column", 65535);
  const uint32_t row = line.number("a row", 65535);
  if (col >= static_cast<uint32_t>(graphics::mapColumns) ||
      row >= static_cast<uint32_t>(graphics::mapRows))
    line.fail(at,
              "cell (" + std::to_string(col) + ", " + std::to_string(row) +
                  ") is outside the map, whose columns run 0 to 259 and rows 0 to 219",
              FaultKind::eventCell);
  a.col = static_cast<int16_t>(col);
  a.row = static_cast<int16_t>(row);
}

// One action; `texts` gets where each of its texts begins.
Action action(Line& line, const NotationNames& names, std::vector<NotationPlace>& texts) {
  const Token verb = line.next("an action");
  Action a;
  auto actor = [&] {
    return named(line, names.actors, "actor", names, true, FaultKind::eventActor);
  };
  // hide, show and script: the hero is always there and plays no script.
  auto otherActor = [&] {
    const Token* t = line.peek();
    const int at = line.column();
    const std::string_view word = t != nullptr ? t->text : std::string_view();
    const uint8_t who = actor();
    if (who == 1)
      line.fail(at, quoted(word) + " is the hero, whom " + std::string(verb.text) + " cannot take",
                FaultKind::eventActor);
    return who;
  };
  if (verb.text == "say") {
    a.kind = ActionKind::say;
    if (line.take("@")) {
      a.actor = actor();
    } else {
      if (names.self == 0) line.fail(verb.column, "'say' here needs '@' and whose line it is");
      a.actor = names.self;
    }
    const Token* t = line.peek();
    if (t != nullptr && isNumber(t->text)) {
      a.amount = static_cast<uint8_t>(line.number("a number of frames", 255));
      if (!line.take(":")) line.fail(line.column(), "a ':' is missing after the frames");
    }
    const int textAt = line.column();
    a.lines = splitLines(line.rest("the line to say"), line.number(), textAt, texts);
    if (a.lines.size() > 255) line.fail(textAt, "more than 255 lines");
    for (const std::string& l : a.lines)
      if (l.size() > 255) line.fail(textAt, "a line of more than 255 characters");
    return a;
  }
  if (verb.text == "set" || verb.text == "clear") {
    a.kind = verb.text == "set" ? ActionKind::setFlag : ActionKind::clearFlag;
    a.variable = named(line, names.flags, "flag", names, false);
  } else if (verb.text == "add" || verb.text == "take") {
    a.kind = verb.text == "add" ? ActionKind::addCounter : ActionKind::takeCounter;
    a.variable = named(line, names.counters, "counter", names, false);
    a.amount = static_cast<uint8_t>(line.number("an amount", 255));
  } else if (verb.text == "cell") {
    a.kind = ActionKind::setCell;
    mapCell(line, a);
    const int tileAt = line.column();
    const uint32_t tile = line.number("a tile", 65535);
    if (tile < 1 || tile > graphics::tileCount)
      line.fail(tileAt, "tile " + std::to_string(tile) + " is none of the set's, 1 to 143",
                FaultKind::eventCell);
    a.amount = static_cast<uint8_t>(tile);
  } else if (verb.text == "hide" || verb.text == "show") {
    a.kind = verb.text == "hide" ? ActionKind::hideActor : ActionKind::showActor;
    a.actor = otherActor();
  } else if (verb.text == "script") {
    a.kind = ActionKind::setScript;
    a.actor = otherActor();
    const int at = line.column();
    a.lines = {std::string(line.rest("the script"))};
    texts.push_back({line.number(), at});
    if (a.lines[0].size() > 255) line.fail(at, "a script of more than 255 characters");
    return a;
  } else if (verb.text == "song") {
    a.kind = ActionKind::playSong;
    a.amount = named(line, names.songs, "song", names, false, FaultKind::eventSong);
  } else if (verb.text == "move") {
    a.kind = ActionKind::moveHero;
    mapCell(line, a);
  } else if (verb.text == "end") {
    a.kind = ActionKind::endGame;
    const int at = line.column();
    // One line of the closing text per piece, empty ones too, wherever they are: `end | Bye`
    // leaves the first line blank.
    std::string closing;
    bool firstLine = true;
    for (const std::string& l :
         splitLines(line.rest("the closing text"), line.number(), at, texts)) {
      if (!firstLine) closing.push_back('\n');
      firstLine = false;
      closing.append(l);
    }
    if (closing.size() > 255) line.fail(at, "a closing text of more than 255 characters");
    a.lines = {closing};
    return a;
  } else {
    line.fail(verb.column, quoted(verb.text) +
                               " is no action: say, set, clear, add, take, cell, hide, show, "
                               "script, song, move or end");
  }
  line.end();
  return a;
}

}  // namespace

NotationError::NotationError(int atLine, int atColumn, const std::string& what, FaultKind faultKind)
    : std::runtime_error(what), line(atLine), column(atColumn), kind(faultKind) {}

bool isNotationNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-';
}

NotatedEvent readEventNotation(std::string_view text, const NotationNames& names) {
  NotatedEvent event;
  int number = 0;
  bool first = true;
  for (size_t from = 0; from <= text.size();) {
    size_t to = text.find('\n', from);
    if (to == std::string_view::npos) to = text.size();
    const std::string_view raw = text.substr(from, to - from);
    from = to + 1;
    ++number;
    const std::string_view content = trimmed(raw);
    if (content.empty() || content.front() == '#') continue;
    Line line(raw, number);
    if (line.peek()->text == "if") {
      if (!first) line.fail(line.column(), "'if' comes only on an event's first line");
      line.next("if");
      event.condition = ConditionParser(line, names).read(event.places.condition);
    } else {
      if (event.actions.size() == 255) line.fail(line.column(), "more than 255 actions");
      event.places.actions.push_back({number, line.column()});
      event.places.texts.emplace_back();
      event.actions.push_back(action(line, names, event.places.texts.back()));
    }
    first = false;
  }
  return event;
}

}  // namespace authoring
