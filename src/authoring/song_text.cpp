// The song notation: tokens to stream bytes and back.
#include "authoring/song_text.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "authoring/song_check.h"
#include "music/music.h"

namespace authoring {
namespace {

using music::endByte;
using music::extendedDuration;
using music::jumpByte;

constexpr uint8_t restByte = 0x7A;  // the built-in song's rest, written "rest"
// The byte after 'l' (0x6C), the highest note: everything from here to 255 is read as a rest.
constexpr uint8_t firstRestByte = 0x6D;
// The extended form adds one more byte, itself at most 255, to a base of 255.
constexpr int maxDuration = 255 + 255;
constexpr int maxChannels = music::channelCount;
constexpr std::size_t maxChannelBytes = 65535;
// A jump's target is stored in a single byte.
constexpr int maxJumpTarget = 255;

const char* const fieldOrder =
    "an event's fields go: instrument, octave, volume, note or rest, duration (each optional "
    "but the last two)";

struct Token {
  std::string text;
  SongPlace place;
};

// Lines and columns count from 1, and a column is one byte, so a tab moves on by one. A # ends a
// token even with no blank before it: "a 25#x" gives "a" and "25". No token is ever empty, which
// lets step() look at s[0] without a test.
std::vector<Token> tokenize(const std::string& text) {
  std::vector<Token> tokens;
  int line = 1, column = 1;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      column = 1;
      ++i;
    } else if (c == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      ++column;
      ++i;
    } else {
      Token t{"", {line, column}};
      while (i < text.size() && text[i] != '#' &&
             !std::isspace(static_cast<unsigned char>(text[i]))) {
        t.text += text[i];
        ++column;
        ++i;
      }
      tokens.push_back(std::move(t));
    }
  }
  return tokens;
}

// A decimal number of at most six digits, or nothing.
std::optional<int> number(const std::string& s) {
  // Six digits keep v well inside an int. A longer run of digits is no number at all, so callers
  // must handle nothing as well as a value out of range.
  if (s.empty() || s.size() > 6) return std::nullopt;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

bool isLabelName(const std::string& s) {
  // The leading letter keeps names apart from numbers, which resolveJumps() relies on to tell
  // "jump 12" from a jump to a label.
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
  });
}

// Where an event stands in its stream's reading: the fields it has had so far.
enum class Stage { start, instrument, octave, volume, pitch };

// Turns tokens into stream bytes in one pass, with stage_ holding how far the current event has
// come. Jump targets are left open during the pass and filled in at the end, since a label may
// stand after the jump that names it. A fault does not stop the pass, so one run can report
// several mistakes.
class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  // Meant to be called once per parser, as the result is moved out of it. Without the right first
  // two tokens nothing else is read, and that fault is the only one.
  SongParse run() {
    std::size_t i = 0;
    if (tokens_.size() < 2 || tokens_[0].text != "tarnbel-song" || tokens_[1].text != "1") {
      fault(tokens_.empty() ? SongPlace{1, 1} : tokens_[0].place,
            "not a song file: it starts with the line \"tarnbel-song 1\"",
            "put \"tarnbel-song 1\" on the first line (comments may come before it)");
      return std::move(out_);
    }
    i = 2;
    while (i < tokens_.size()) i = step(i);
    // No later "channel" token closes the last channel, so it is closed here, before the jumps are
    // resolved.
    finishChannel();
    resolveJumps();
    return std::move(out_);
  }

 private:
  void fault(SongPlace place, std::string message, std::string fix) {
    out_.diagnostics.push_back({place, std::move(message), std::move(fix), false});
  }

  // Needs a channel to exist. step() opens one before anything is emitted, and finishChannel()
  // returns early when there is none.
  std::vector<uint8_t>& bytes() { return out_.song.channels.back(); }
  // The one way bytes enter a channel. It adds a place for each byte, which keeps the two lists
  // the same length, as checkSongStreams() requires before it uses the places.
  void emit(uint8_t b, SongPlace place) {
    out_.song.channels.back().push_back(b);
    out_.song.places.back().push_back(place);
  }

  // Says what an event cut short lacks, at its first token.
  void unfinishedEvent() {
    // Between events there is nothing to complain of, so this may be called at any token. It goes
    // back to the start stage after a fault, so the same event is not reported twice.
    if (stage_ == Stage::start) return;
    if (stage_ == Stage::pitch)
      fault(pitchPlace_, "the note or rest has no duration",
            "give its length in ticks after it, 0 to 510 (100 ticks a second)");
    else
      fault(eventPlace_, "the event has no note or rest",
            "finish it with a note (a to l) or rest, then its duration");
    stage_ = Stage::start;
  }

  void finishChannel() {
    unfinishedEvent();
    // A song with no channels is allowed, and the first "channel" token also comes through here
    // with nothing to close.
    if (out_.song.channels.empty()) return;
    const std::size_t n = bytes().size();
    if (n == 0)
      fault(channelPlace_,
            "channel " + std::to_string(out_.song.channels.size() - 1) + " has no events",
            "give it at least an end (a silent channel), or remove it");
    if (n > maxChannelBytes)
      fault(channelPlace_,
            "channel " + std::to_string(out_.song.channels.size() - 1) + " is " +
                std::to_string(n) + " bytes long, more than a channel's 65535",
            "shorten it, or loop a part of it with a label and jump");
  }

  // Field tokens after a later field, or where an event cannot have them.
  bool orderOk(const Token& t, Stage before, const char* what) {
    if (stage_ == Stage::pitch) return true;  // the missing duration is told by the caller
    // Relies on the order of the Stage values. An octave after a volume is refused, and so is a
    // second octave, because a stage is not below itself; leaving out fields in between is fine.
    if (static_cast<int>(stage_) < static_cast<int>(before)) return true;
    fault(t.place, std::string(what) + " " + t.text + " comes too late in its event",
          std::string(fieldOrder) + "; start a new event with a note or rest first");
    return false;
  }

  // Reads the token at i and returns the index of the next one to read. It returns i itself only
  // after unfinishedEvent() has reset the stage, so the second reading always moves on.
  std::size_t step(std::size_t i) {
    const Token& t = tokens_[i];
    const std::string& s = t.text;
    // A note or rest waits for its duration; anything else is the mistake.
    if (stage_ == Stage::pitch && !number(s)) {
      unfinishedEvent();
      return i;  // the token is read again as what it is
    }
    if (s == "channel") {
      finishChannel();
      channelPlace_ = t.place;
      // Channels are numbered by their position in the file. A wrong number is reported but the
      // channel is still opened as the expected one, so what follows can be read.
      const int expected = static_cast<int>(out_.song.channels.size());
      const std::optional<int> n =
          i + 1 < tokens_.size() ? number(tokens_[i + 1].text) : std::nullopt;
      if (!n) {
        fault(t.place, "\"channel\" needs its number", "write channel " + std::to_string(expected));
      } else if (*n != expected) {
        fault(tokens_[i + 1].place,
              "channel " + std::to_string(*n) + " where channel " + std::to_string(expected) +
                  " comes next",
              "number the channels 0, 1, 2 ... in order, each once");
      }
      // Tested for equality so that an eleventh or later channel does not repeat the message.
      if (expected == maxChannels)
        fault(t.place, "a tenth channel: the synthesiser has nine",
              "play at most 9 channels, 0 to 8");
      out_.song.channels.emplace_back();
      out_.song.places.emplace_back();
      return n ? i + 2 : i + 1;
    }
    // Opens a channel after the fault, so the tokens that follow have somewhere to go and do not
    // each raise the same message.
    if (out_.song.channels.empty()) {
      fault(t.place, "\"" + s + "\" before the first channel",
            "start the music with a line \"channel 0\"");
      out_.song.channels.emplace_back();
      out_.song.places.emplace_back();
      channelPlace_ = t.place;
    }
    const int channel = static_cast<int>(out_.song.channels.size()) - 1;
    if (s.size() > 1 && s.back() == ':') {
      const std::string name = s.substr(0, s.size() - 1);
      if (!isLabelName(name)) {
        fault(t.place, "\"" + name + "\" is not a label name",
              "name a label with a letter, then letters, digits, _ or -");
      } else if (stage_ != Stage::start) {
        // A label marks a whole event, so its offset must fall between two events.
        fault(t.place, "label " + name + " inside an event",
              "put the label before the event it marks");
      } else if (labels_.count(name)) {
        // Names are shared by all channels: two channels cannot both have a label "loop".
        fault(t.place, "label " + name + " again (first at " + placeText(labels_[name].place) + ")",
              "give each label its own name");
      } else {
        labels_[name] = {channel, bytes().size(), t.place};
      }
      return i + 1;
    }
    if (s == "jump" || s == "end") {
      unfinishedEvent();  // an end or a jump is an event of its own
      if (s == "end") {
        emit(endByte, t.place);
        return i + 1;
      }
      if (i + 1 >= tokens_.size()) {
        fault(t.place, "jump needs a target", "write jump LABEL, or jump N for byte N (0 to 255)");
        return i + 1;
      }
      const Token& target = tokens_[i + 1];
      emit(jumpByte, t.place);
      // Holds the target's place until resolveJumps() fills it, so that the offsets of later
      // labels already count both bytes of the jump.
      emit(0, t.place);
      // The recorded position is that of the target byte just emitted, not of the jump byte before
      // it.
      jumps_.push_back({channel, bytes().size() - 1, target, t.place});
      return i + 2;
    }
    const bool digitsAfterFirst = s.size() >= 2 && std::all_of(s.begin() + 1, s.end(), [](char c) {
                                    return c >= '0' && c <= '9';
                                  });
    if (s.size() == 1 && s[0] >= 'A' && s[0] <= 'Z') {
      if (stage_ != Stage::start) {
        fault(t.place, "instrument " + s + " comes too late in its event",
              std::string(fieldOrder) + "; the instrument is an event's first field");
        return i + 1;
      }
      if (s[0] > 'N') {
        fault(t.place, "instrument " + s + " does not exist",
              "choose one of the 14 built-in instruments, A to N");
        return i + 1;
      }
      // Must come before stage_ changes, since beginEvent() takes the token's place only while the
      // stage is still start. The same holds for each field below.
      beginEvent(t);
      emit(static_cast<uint8_t>(s[0]), t.place);
      stage_ = Stage::instrument;
      return i + 1;
    }
    if (s[0] == 'o' && digitsAfterFirst) {
      if (!orderOk(t, Stage::octave, "octave")) return i + 1;
      // Digits too many for number() become 999, which is above the limit, so they are reported as
      // out of range like any other large value. Volumes do the same.
      const int v = number(s.substr(1)).value_or(999);
      if (v > 7) {
        fault(t.place, "octave " + s.substr(1) + " is out of range", "give an octave o0 to o7");
        return i + 1;
      }
      beginEvent(t);
      emit(static_cast<uint8_t>(v), t.place);
      stage_ = Stage::octave;
      return i + 1;
    }
    if (s[0] == 'v' && digitsAfterFirst) {
      if (!orderOk(t, Stage::volume, "volume")) return i + 1;
      const int v = number(s.substr(1)).value_or(999);
      if (v > 63) {
        fault(t.place, "volume " + s.substr(1) + " is out of range",
              "give a volume v0 (silent) to v63 (loudest)");
        return i + 1;
      }
      // With an octave first the small value is unambiguous: "o3 v5" gives the bytes 3, 5. After
      // an instrument alone it would still be taken for the octave.
      if (v < 8 && stage_ != Stage::octave) {
        // The sequencer takes a byte below 8 in the octave's place as an octave.
        fault(t.place,
              "volume " + s + " with no octave before it in its event is read as octave " +
                  std::to_string(v),
              "give the octave too (o3 " + s + "), or a volume of v8 or more");
        return i + 1;
      }
      beginEvent(t);
      emit(static_cast<uint8_t>(v), t.place);
      stage_ = Stage::volume;
      return i + 1;
    }
    // The letter's own character code is the stream byte. No stage needs testing, because an
    // earlier note still waiting for its duration was already dealt with at the top of step().
    if (s.size() == 1 && s[0] >= 'a' && s[0] <= 'l') {
      beginEvent(t);
      emit(static_cast<uint8_t>(s[0]), t.place);
      pitchPlace_ = t.place;
      stage_ = Stage::pitch;
      return i + 1;
    }
    // The rfind from position 0 is a prefix test, and the number starts after the five characters
    // of "rest=". With nothing after the sign, number() gives nothing and the token is refused.
    if (s == "rest" || s.rfind("rest=", 0) == 0) {
      int b = restByte;
      if (s != "rest") {
        const std::optional<int> v = number(s.substr(5));
        if (!v || *v < firstRestByte || *v > 255) {
          fault(t.place, "\"" + s + "\": a rest's byte is 109 to 255",
                "write rest (byte 122), or rest=N with N from 109 to 255");
          return i + 1;
        }
        b = *v;
      }
      beginEvent(t);
      emit(static_cast<uint8_t>(b), t.place);
      pitchPlace_ = t.place;
      stage_ = Stage::pitch;
      return i + 1;
    }
    // Comes after the other token kinds, and a plain number is valid only straight after a note or
    // rest. Numbers following "channel" and "jump" never get here, as those tokens take them
    // along.
    if (const std::optional<int> d = number(s)) {
      if (stage_ != Stage::pitch) {
        fault(t.place, "duration " + s + " with no note or rest before it",
              "write the note (a to l) or rest before its duration");
        return i + 1;
      }
      if (*d > maxDuration) {
        fault(t.place, "duration " + s + " is out of range",
              "give 0 to 510 ticks (0 plays as 1; 255 and more take two bytes); split a longer "
              "note into several");
        // The event counts as finished despite the fault, otherwise the next token would also
        // report a missing duration.
        stage_ = Stage::start;
        return i + 1;
      }
      // Short durations are stored as they are, longer ones as the marker byte and the amount
      // above 255: 300 becomes the marker and 45, and 510 the marker and 255.
      if (*d < extendedDuration) {
        emit(static_cast<uint8_t>(*d), t.place);
      } else {
        emit(extendedDuration, t.place);
        emit(static_cast<uint8_t>(*d - 255), t.place);
      }
      stage_ = Stage::start;
      return i + 1;
    }
    if ((s[0] == 'o' || s[0] == 'v') && s.size() == 1)
      fault(t.place, "\"" + s + "\" needs its number",
            s[0] == 'o' ? "write the octave as o0 to o7" : "write the volume as v0 to v63");
    else
      fault(t.place, "unknown token \"" + s + "\"",
            "a song is made of: channel N, LABEL:, instruments A to N, octaves o0 to o7, "
            "volumes v0 to v63, notes a to l, rest, durations 0 to 510, jump LABEL, end; "
            "# starts a comment");
    return i + 1;
  }

  // Keeps the place of the event's first token, whichever field that is, for the message about an
  // event with no note or rest.
  void beginEvent(const Token& t) {
    if (stage_ == Stage::start) eventPlace_ = t.place;
  }

  // Runs once all labels are known. A target that cannot be resolved leaves its byte at 0, which
  // does no harm because the fault recorded with it keeps ok() false and the streams from being
  // checked.
  void resolveJumps() {
    for (const Jump& j : jumps_) {
      const std::string& name = j.target.text;
      int offset = -1;
      // A byte number is checked here only against what one byte can hold. Whether it lies inside
      // the channel is left to checkSongStreams().
      if (const std::optional<int> n = number(name)) {
        if (*n > maxJumpTarget) {
          fault(j.target.place, "jump target " + name + " is out of range",
                "a jump reaches bytes 0 to 255 of its channel");
          continue;
        }
        offset = *n;
      } else if (!labels_.count(name)) {
        fault(j.target.place, "no label " + name,
              isLabelName(name) ? "mark the event to jump to with \"" + name + ":\" before it"
                                : "write jump LABEL, or jump N for byte N (0 to 255)");
        continue;
      } else {
        const Label& l = labels_.at(name);
        // The target byte counts from the start of the jump's own channel, so an offset from
        // another channel would mean a different event.
        if (l.channel != j.channel) {
          fault(j.target.place,
                "jump outside its channel: label " + name + " is in channel " +
                    std::to_string(l.channel) + ", the jump in channel " +
                    std::to_string(j.channel),
                "a jump reaches only its own channel: put a label in channel " +
                    std::to_string(j.channel) + " and jump to it");
          continue;
        }
        if (l.offset > maxJumpTarget) {
          fault(j.target.place,
                "label " + name + " is at byte " + std::to_string(l.offset) +
                    " of its channel, out of a jump's reach",
                "a jump reaches the first 256 bytes of its channel: put the loop's start nearer "
                "the channel's beginning");
          continue;
        }
        offset = static_cast<int>(l.offset);
      }
      // The range tests above make this cast lossless.
      out_.song.channels[static_cast<std::size_t>(j.channel)][j.byte] =
          static_cast<uint8_t>(offset);
    }
  }

  struct Label {
    int channel;
    std::size_t offset;
    SongPlace place;
  };
  struct Jump {
    int channel;
    std::size_t byte;  // the offset byte, filled once the labels are known
    Token target;
    SongPlace place;
  };

  std::vector<Token> tokens_;
  SongParse out_;
  Stage stage_ = Stage::start;
  // Where to point when an event lacks its note or rest, when a note or rest lacks its duration,
  // and when a channel is empty or too long.
  SongPlace eventPlace_, pitchPlace_, channelPlace_;
  std::map<std::string, Label> labels_;
  std::vector<Jump> jumps_;
};

}  // namespace

std::string placeText(const SongPlace& p) {
  return std::to_string(p.line) + ":" + std::to_string(p.column);
}

std::string hexByte(uint8_t b) {
  const char* digits = "0123456789ABCDEF";
  return std::string("0x") + digits[b >> 4] + digits[b & 15];
}

std::string SongDiagnostic::text(const std::string& file) const {
  std::string s = file;
  if (file.empty() && place.line > 0)
    s = "line " + std::to_string(place.line) + ", column " + std::to_string(place.column);
  else if (place.line > 0)
    s += ":" + placeText(place);
  s += ": ";
  if (warning) s += "warning: ";
  s += message;
  if (!fix.empty()) s += "; fix: " + fix;
  return s;
}

// Warnings do not count, so a song with only warnings is accepted.
bool SongParse::ok() const {
  return std::none_of(diagnostics.begin(), diagnostics.end(),
                      [](const SongDiagnostic& d) { return !d.warning; });
}

SongParse parseSongText(const std::string& text) {
  SongParse parsed = Parser(tokenize(text)).run();
  // The streams are checked only after a parse without faults, as otherwise they may lack fields
  // or hold unresolved jump targets. The checks can add faults of their own, so ok() has to be
  // asked again on the result.
  if (parsed.ok()) {
    const std::vector<SongDiagnostic> more = checkSongStreams(parsed.song);
    parsed.diagnostics.insert(parsed.diagnostics.end(), more.begin(), more.end());
  }
  return parsed;
}

// The reverse of parseSongText() for the stream bytes. It reads each channel straight through
// without following jumps, so events after an end or a jump are written too. Streams that the
// notation has no tokens for throw std::invalid_argument, and no text is returned.
std::string writeSongText(const std::vector<std::vector<uint8_t>>& channels,
                          const std::string& comment) {
  std::ostringstream text;
  text << "tarnbel-song 1\n";
  if (!comment.empty()) {
    // Each line of the comment gets its own #, so a comment of several lines cannot turn into
    // tokens.
    std::istringstream lines(comment);
    std::string line;
    while (std::getline(lines, line)) text << "# " << line << "\n";
  }
  if (channels.size() > static_cast<std::size_t>(maxChannels))
    throw std::invalid_argument(std::to_string(channels.size()) + " channels, at most 9");
  for (std::size_t ch = 0; ch < channels.size(); ++ch) {
    const std::vector<uint8_t>& s = channels[ch];
    const std::string name = "channel " + std::to_string(ch);
    // Only builds the exception; the caller throws it.
    auto broken = [&](std::size_t byte, const std::string& what) {
      return std::invalid_argument(name + ", byte " + std::to_string(byte) + ": " + what +
                                   ", which song text cannot hold");
    };
    // The start offset is kept so that jump targets can be matched to events afterwards. A
    // jumpTarget of -1 means the event is no jump.
    struct Event {
      std::size_t start;
      std::string tokens;
      int jumpTarget = -1;
    };
    std::vector<Event> events;
    std::size_t p = 0;
    while (p < s.size()) {
      Event e{p, "", -1};
      const uint8_t b0 = s[p];
      if (b0 == endByte) {
        e.tokens = "end";
        ++p;
      } else if (b0 == jumpByte) {
        if (p + 1 >= s.size()) throw broken(p, "a jump without its target");
        e.jumpTarget = s[p + 1];
        p += 2;
      } else {
        std::vector<std::string> t;
        // Steps to the next byte and returns it, or throws when the stream is over, so every field
        // after the first is read through it. It leaves p on the byte it returned.
        auto next = [&](const char* what) {
          if (++p >= s.size()) throw broken(p, std::string("the stream ends before ") + what);
          return s[p];
        };
        uint8_t b = b0;
        if (b >= 'A' && b <= 'Z') {
          if (b > 'N') throw broken(p, std::string("instrument ") + static_cast<char>(b));
          t.push_back(std::string(1, static_cast<char>(b)));
          b = next("the note");
        }
        bool hadOctave = false;
        if (b < 0x08) {
          t.push_back("o" + std::to_string(b));
          hadOctave = true;
          b = next("the note");
        }
        if (b < 0x40) {
          if (!hadOctave && b < 0x08) throw broken(p, "an unreadable volume");
          t.push_back("v" + std::to_string(b));
          b = next("the note");
        }
        if (b > 'l') {
          // The usual rest byte gets the short form, and others keep their value as rest=N, so
          // reading the text back gives the same byte.
          t.push_back(b == restByte ? std::string("rest") : "rest=" + std::to_string(b));
        } else if (b >= 'a') {
          t.push_back(std::string(1, static_cast<char>(b)));
        } else {
          throw broken(p, "byte " + hexByte(b) + " where the note or rest goes");
        }
        const uint8_t d = next("the duration");
        // Undoes the parser's split: the marker followed by 45 is written as 300.
        if (d == extendedDuration)
          t.push_back(std::to_string(255 + next("the duration")));
        else
          t.push_back(std::to_string(d));
        // p is still on the last byte of the duration, so this moves it to the next event.
        ++p;
        for (std::size_t k = 0; k < t.size(); ++k) e.tokens += (k ? " " : "") + t[k];
      }
      events.push_back(std::move(e));
    }
    // Labels where jumps land on an event's start; elsewhere the jump names the byte.
    std::vector<std::size_t> targets;
    // A jump into the middle of an event, or beyond the last one, gets no label and is written
    // with its byte number.
    for (const Event& e : events)
      if (e.jumpTarget >= 0 && std::any_of(events.begin(), events.end(), [&](const Event& o) {
            return o.start == static_cast<std::size_t>(e.jumpTarget);
          }))
        targets.push_back(static_cast<std::size_t>(e.jumpTarget));
    // unique() removes only neighbouring repeats, so the sort must come first. It also makes the
    // label numbers rise through the channel.
    std::sort(targets.begin(), targets.end());
    targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
    // A single target is called "loop", several "loop1", "loop2" and so on. Channels after the
    // first add a prefix, as in "c1loop2", because the parser refuses the same name twice in a
    // song. An empty result means the offset has no label.
    auto labelOf = [&](std::size_t offset) -> std::string {
      const auto it = std::find(targets.begin(), targets.end(), offset);
      if (it == targets.end()) return "";
      std::string label = "loop";
      if (targets.size() > 1) label += std::to_string(it - targets.begin() + 1);
      if (ch > 0) label = "c" + std::to_string(ch) + label;
      return label;
    };
    text << "\nchannel " << ch << "\n";
    for (const Event& e : events) {
      if (const std::string label = labelOf(e.start); !label.empty()) text << label << ":\n";
      text << "  ";
      if (e.jumpTarget >= 0) {
        const std::string label = labelOf(static_cast<std::size_t>(e.jumpTarget));
        text << "jump " << (label.empty() ? std::to_string(e.jumpTarget) : label);
      } else {
        text << e.tokens;
      }
      text << "\n";
    }
  }
  return text.str();
}

// The limits here are written out by hand, as they are in the parser's messages. A change to the
// channel count, the value ranges or the reach of a jump has to be made in this text too.
const char* const songNotationHelp =
    R"(A song file is text. It starts with the line "tarnbel-song 1"; # starts a comment that
runs to the end of its line; tokens are separated by blanks. Then come the channels, one to
nine, or none for a silent world:
  channel N     starts channel N (0 to 8, in order): OPL2 channel N plays what follows
Each token is one field of the channel's stream, in the order the sequencer reads them. An
event is [instrument] [octave] [volume] note-or-rest duration, or a jump, or an end:
  A to N        instrument: loads that built-in instrument (its levels at the next volume)
  o0 to o7      octave, for this and every later note of the channel
  v0 to v63     volume: v63 the loudest, v0 silent; it holds until the next volume or rest.
                v0 to v7 need an octave before them in their event (the sequencer reads a
                byte below 8 there as an octave)
  a to l        a note, twelve rising semitones (a is the octave's lowest)
  rest          a rest (byte 122); rest=N gives another rest byte, N from 109 to 255
  0 to 510      the duration in ticks, 100 a second; 0 plays as 1, 255 and more take two bytes
  LABEL:        marks the next event, for jumps
  jump LABEL    goes on at LABEL's event of the same channel (within its first 256 bytes);
                jump N goes on at byte N. The event there plays at once, from its instrument
                field on, so a jump's target is a note or rest event
  end           the channel stops (it stays silent; the others play on)
A channel must end with end or a jump: one that runs past its last byte stops the game with
runtime error 201. Example, a two-note loop:
  tarnbel-song 1
  channel 0
    I o3 v63 a 25   # instrument I, octave 3, loudest, note a for a quarter second
  loop:
    f 30
    jump loop)";

}  // namespace authoring
