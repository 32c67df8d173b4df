// The actors' checks: scripts, labels, starts, sprite blocks and routes.
#include "assets/actor_check.h"

#include <map>
#include <stdexcept>

#include "actors/actor.h"
#include "core/runtime_error.h"
#include "graphics/level.h"
#include "graphics/text.h"

namespace assets {
namespace {

using graphics::mapColumns;
using graphics::mapRows;
using graphics::roomColumns;
using graphics::roomRows;

// Checks the actors of a world and turns what is wrong into entries of a CheckReport.
// checkWorldActors drives the work row by row: it measures the speech, has readScript split the
// script into issues and texts, tests the start and the sprites, and last lets firstRouteStop walk
// the script on the map. The order matters, because the walk relies on a script read without fault
// and a start inside the map and clear of walls. The last row is the boomerang, which leaves the
// loop once its script has been looked at. Script characters are counted from 1 throughout.
constexpr int labelWidthLimit = 208;  // the room view: 5 to 212
constexpr int spriteBlock = 12;

// A double quote is put between single quotes, since inside double quotes it would read as an
// empty text with a stray mark after it.
std::string quoted(char c) {
  if (c == '"') return "'\"'";
  return std::string("\"") + c + "\"";
}

// What a letter that walks nowhere most likely meant: its walk letter for an upper-case one.
std::string letterAdvice(char c, const std::string& before) {
  const char walk = static_cast<char>(c - 'A' + 'a');
  if (std::string("UDLR").find(c) != std::string::npos)
    return "did you mean `" + before + walk + "`?";
  return "the walk letters are u, d, l and r (and - a plain pause)";
}

bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isWalkLetter(char c) {
  return c == 'u' || c == 'd' || c == 'l' || c == 'r';
}

std::string cellText(int col, int row) {
  return "cell (" + std::to_string(col) + ", " + std::to_string(row) + ")";
}

}  // namespace

// The plain actor case breaks out to the last return, so a value outside the three cases is named
// "Actor" as well.
const char* actorTypeName(actors::ActorType type) {
  switch (type) {
    case actors::ActorType::playerActor:
      return "PlayerActor";
    case actors::ActorType::wallFollowerActor:
      return "WallFollowerActor";
    case actors::ActorType::actor:
      break;
  }
  return "Actor";
}

// Warnings do not count: a script with nothing but warnings still reads as ok, and so goes on to
// the walk.
bool ScriptReading::ok() const {
  for (const ScriptIssue& i : issues)
    if (!i.warning) return false;
  return true;
}

ScriptReading readScript(const std::string& script) {
  ScriptReading r;
  const int n = static_cast<int>(script.size());
  auto at = [&](int character) { return script[static_cast<std::size_t>(character - 1)]; };
  int pos = 1;
  // After a quote taken as a companion, the text's letters run as commands: that warning
  // tells them all, so they get none of their own until the next quote.
  bool quoteRun = false;
  while (pos <= n) {
    const actors::CommandStart start = actors::commandStart(static_cast<uint8_t>(at(pos)));
    if (start == actors::CommandStart::number) {
      const int first = pos;
      int value = 0;
      bool over = false;
      while (pos <= n && actors::isScriptDigit(static_cast<uint8_t>(at(pos)))) {
        if (over) {  // told once, at the digit that passed 255
          ++pos;
          continue;
        }
        value = value * 10 + (at(pos) - '0');
        if (value > 255) {
          r.issues.push_back({pos,
                              "the number from character " + std::to_string(first) + " reaches " +
                                  std::to_string(value) + " at character " + std::to_string(pos) +
                                  ", over 255: the game stops with runtime error 201",
                              false});
          over = true;
        }
        ++pos;
      }
      if (pos > n) {
        r.issues.push_back({first,
                            "the number at character " + std::to_string(first) +
                                " ends the script with no companion after it",
                            false});
        break;
      }
      const char companion = at(pos);
      if (isLetter(companion) && !isWalkLetter(companion)) {
        const std::string number = script.substr(static_cast<std::size_t>(first - 1),
                                                 static_cast<std::size_t>(pos - first));
        r.issues.push_back({pos,
                            "`" + number + companion + "` waits " + number +
                                (value == 1 ? " frame" : " frames") + ", its companion `" +
                                companion + "` walking nowhere; " + letterAdvice(companion, number),
                            true});
      }
      quoteRun = quoteRun || at(pos) == '"';
      if (at(pos) == '"')
        r.issues.push_back(
            {pos,
             "the double quote at character " + std::to_string(pos) +
                 " is the companion of the number before it, not a text: the characters after "
                 "it run as commands",
             true});
      ++pos;  // the companion
    } else if (start == actors::CommandStart::text) {
      quoteRun = false;
      const int open = pos;
      std::string text;
      ++pos;
      while (pos <= n && at(pos) != '"') text += at(pos++);
      if (pos > n) {
        r.issues.push_back(
            {open, "the text opened at character " + std::to_string(open) + " is never closed",
             false});
        break;
      }
      r.texts.push_back({open, text});
      ++pos;
    } else {
      const char c = at(pos);
      if (isLetter(c) && !isWalkLetter(c) && !quoteRun)
        r.issues.push_back(
            {pos, std::string("`") + c + "` waits one frame; " + letterAdvice(c, ""), true});
      ++pos;
    }
  }
  return r;
}

// Rows count from 0 in the code and from 1 in messages, so row 0 is "actor 1".
std::string actorName(std::size_t row, const driver::WorldActor& actor) {
  std::string s = "actor " + std::to_string(row + 1);
  if (!actor.name.empty()) s += " \"" + actor.name + "\"";
  return s;
}

// Runs two copies of the actor in step and compares them after each frame. No wall test of its own
// is needed to notice the stop: a difference in position is the sign, and the probes afterwards
// only find out which cell to name. An empty result means the passes were completed, the frame
// limit was reached or the game's fatal error ended the walk; the caller cannot tell these apart.
std::optional<RouteStop> firstRouteStop(const driver::WorldActor& start,
                                        const std::vector<uint8_t>& map, int passes) {
  // The actor on the map, and its twin on a map without walls: until the first wall stops
  // it, the two walk alike, so the first frame they part is where it stopped.
  static const std::vector<uint8_t> open(graphics::mapBytes, 1);
  auto make = [&] {
    actors::Actor a(start.spriteBase, start.roomCol, start.roomRow, start.x, start.y);
    a.speech.assign(start.speech);
    a.speechColor = start.speechColor;
    a.script.assign(start.script);
    return a;
  };
  actors::Actor real = make(), twin = make();
  auto world = [](const uint8_t* cells) {
    actors::World w;
    w.levelMap = cells;
    w.random = [](uint16_t) -> uint16_t { return 0; };  // a scripted actor draws none
    return w;
  };
  // Each copy thinks in a World of its own, so nothing one of them changes there can disturb the
  // other.
  actors::World onMap = world(map.data()), onOpen = world(open.data());
  // For one pass the limit is 262144 frames, just above 255 x 256 x 4 = 261120. It ends the loop
  // for a script whose position never drops back.
  int pass = 1;
  // A pass is at most 255 commands of at most 256 thinks of at most 4 frames each.
  const uint32_t limit = static_cast<uint32_t>(passes) * 256u * 1024u;
  try {
    for (uint32_t frame = 1; frame <= limit; ++frame) {
      const actors::Actor before = real;
      real.think(onMap);
      twin.think(onOpen);
      // A script position lower than in the frame before means the script has started over. With
      // passes = 1 the first such drop ends the walk, before that frame's positions are compared.
      if (real.scriptPos < before.scriptPos && ++pass > passes) return std::nullopt;
      if (real.roomCol == twin.roomCol && real.roomRow == twin.roomRow && real.x == twin.x &&
          real.y == twin.y)
        continue;
      // Vertical moves come first: the axis the twin moved on and the actor did not.
      RouteStop stop;
      stop.frame = frame;
      stop.pass = pass;
      // This is the position after the frame's think, so it can be 0 as far as the caller is
      // concerned; checkWorldActors guards its lookup for that.
      stop.character = real.scriptPos;
      // Assumes a blocked sideways move: the vertical step is already done, so the probe uses the
      // actor's present y with the x the twin reached.
      int probeX = twin.x, probeY = real.y;
      // Blocked vertically, the probe keeps the old x, as the sideways step had not been made yet.
      // From (40, 50) with the twin at (44, 54) and the actor's y still 50, the box is probed at
      // (40, 54), heading "down".
      if (twin.y != before.y && real.y == before.y) {
        probeX = before.x;
        probeY = twin.y;
        stop.heading = twin.y > before.y ? "down" : "up";
      } else {
        stop.heading = twin.x > before.x ? "right" : "left";
      }
      const actors::ProbeCells cells = actors::probeCells(probeX, probeY);
      // The first wall of the four probes, in the order the move looks at them.
      const std::pair<int, int> probes[] = {{cells.colLeft, cells.rowTop},
                                            {cells.colRight, cells.rowTop},
                                            {cells.colLeft, cells.rowBottom},
                                            {cells.colRight, cells.rowBottom}};
      // The top left probe is the fallback, so the stop names a cell even if none of the four
      // turns out to be a wall.
      stop.wallCol = real.roomCol + cells.colLeft;
      stop.wallRow = real.roomRow + cells.rowTop;
      for (const auto& [col, row] : probes)
        if (onMap.isWall(real.roomCol + col, real.roomRow + row)) {
          stop.wallCol = real.roomCol + col;
          stop.wallRow = real.roomRow + row;
          break;
        }
      // x is cut down to its column, but y is rounded by adding half a box, so an actor at least
      // half a box below a row line counts as standing in the next row.
      stop.actorCol = real.roomCol + real.x / actors::boxPixels;
      stop.actorRow = real.roomRow + (real.y + actors::boxPixels / 2) / actors::boxPixels;
      return stop;
    }
  } catch (const core::Termination&) {
    // Where the game would end with a fatal error: the route stops there.
  }
  return std::nullopt;
}

std::vector<ActorPlace> actorPlaces(const driver::WorldFile& world,
                                    const std::vector<std::string>& where) {
  std::vector<ActorPlace> places;
  // Written as i + 1 < size so that the last row, the boomerang, is left out and an empty list
  // gives no places without the unsigned size wrapping.
  for (std::size_t i = 0; i + 1 < world.actors.size(); ++i) {
    const driver::WorldActor& a = world.actors[i];
    // `where` may be shorter than the actor list or hold empty strings; both simply give no
    // prefix.
    const std::string place = i < where.size() && !where[i].empty() ? where[i] + ": " : "";
    places.push_back({place + actorName(i, a), a.roomCol, a.roomRow, a.x, a.y});
  }
  return places;
}

void checkWorldActors(const driver::WorldFile& world, const std::vector<std::string>& where,
                      const std::vector<uint8_t>* map, std::optional<std::size_t> spriteCount,
                      CheckReport& report) {
  graphics::Text text(nullptr);
  std::map<std::pair<int, int>, std::size_t> cells;  // start cell -> the first actor there
  const std::size_t boomerang = world.actors.size() - 1;
  for (std::size_t i = 0; i < world.actors.size(); ++i) {
    const driver::WorldActor& a = world.actors[i];
    const std::string who =
        (i < where.size() && !where[i].empty() ? where[i] + ": " : std::string()) + actorName(i, a);
    const bool isBoomerang = i == boomerang;
    // The label the actor starts with, and every text its script gives it.
    auto label = [&](const std::string& s, const std::string& what) {
      const int w = text.textWidth(core::ShortString(s));
      if (w > labelWidthLimit)
        report.add(FaultKind::labelWidth, who + ": " + what + " \"" + s + "\" is " +
                                              std::to_string(w) +
                                              " pixels wide and cannot fit a label of at most " +
                                              std::to_string(labelWidthLimit));
      // Tiled saves text as UTF-8: a letter beyond ASCII is two or more bytes, and the game
      // draws each byte as a glyph of its own.
      const auto wide = std::find_if(s.begin(), s.end(),
                                     [](char c) { return static_cast<unsigned char>(c) > 127; });
      if (wide != s.end())
        report.warn(who + ": " + what + " \"" + s + "\" holds a character beyond ASCII (byte " +
                    std::to_string(wide - s.begin() + 1) +
                    "): the game draws each of its bytes as a glyph of its own font");
    };
    if (!isBoomerang) label(a.speech, "its speech");
    const bool scripted = a.type == actors::ActorType::actor && !isBoomerang;
    bool scriptOk = true;
    if (!a.script.empty()) {
      if (!scripted) {
        report.warn(who + ": has a script, but " +
                    (isBoomerang ? std::string("the boomerang never thinks")
                                 : std::string("a ") + actorTypeName(a.type) +
                                       " does not play one (only an Actor does)"));
      } else {
        const ScriptReading reading = readScript(a.script);
        scriptOk = reading.ok();
        for (const ScriptIssue& issue : reading.issues) {
          const std::string t =
              who + ": script character " + std::to_string(issue.character) + ": " + issue.message;
          if (issue.warning)
            report.warn(t);
          else
            report.add(FaultKind::actorScript, t);
        }
        for (const ScriptText& t : reading.texts)
          label(t.text, "the text at script character " + std::to_string(t.character));
      }
    }
    if (isBoomerang) continue;
    const bool inMap = a.roomCol >= 0 && a.roomRow >= 0 && a.roomCol % roomColumns == 0 &&
                       a.roomRow % roomRows == 0 && a.roomCol + roomColumns <= mapColumns &&
                       a.roomRow + roomRows <= mapRows && a.x >= 0 && a.x <= actors::roomMaxX &&
                       a.y >= 0 && a.y <= actors::roomMaxY;
    if (!inMap) {
      report.add(FaultKind::actorOutsideMap,
                 who + ": starts outside the map (its room's top-left cell (" +
                     std::to_string(a.roomCol) + ", " + std::to_string(a.roomRow) + "), at (" +
                     std::to_string(a.x) + ", " + std::to_string(a.y) +
                     ")); put its point on a cell of the 260 x 220 map");
      continue;
    }
    const std::pair<int, int> cell{a.roomCol + a.x / actors::boxPixels,
                                   a.roomRow + a.y / actors::boxPixels};
    if (const auto [it, fresh] = cells.emplace(cell, i); !fresh)
      report.add(FaultKind::actorsShareCell,
                 who + ": starts in " + cellText(cell.first, cell.second) + ", where " +
                     actorName(it->second, world.actors[it->second]) + " starts too");
    if (spriteCount) {
      const long last = static_cast<long>(a.spriteBase) + spriteBlock - 1;
      if (a.spriteBase < 0 || last >= static_cast<long>(*spriteCount))
        report.add(FaultKind::spriteBlock,
                   who + ": its sprites " + std::to_string(a.spriteBase) + " to " +
                       std::to_string(last) + " are not all in the library, which holds " +
                       (*spriteCount == 0 ? std::string("none")
                                          : "0 to " + std::to_string(*spriteCount - 1)));
    }
    if (!map || !scripted || a.script.empty() || !scriptOk) continue;
    // The start must be free of walls for the walk to mean anything; that is told above.
    const actors::ProbeCells probe = actors::probeCells(a.x, a.y);
    bool onWall = false;
    for (int row : {probe.rowTop, probe.rowBottom})
      for (int col : {probe.colLeft, probe.colRight})
        onWall |= isWall(
            (*map)[static_cast<std::size_t>(a.roomRow + row) * mapColumns + a.roomCol + col]);
    if (onWall) continue;
    // The first pass: a script whose passes do not bring the actor back to its start (the
    // demo's does not) drifts until a wall stops it, which is how it finds its beat.
    const std::optional<RouteStop> stop = firstRouteStop(a, *map, 1);
    if (!stop) continue;
    const char c = a.script[static_cast<std::size_t>(std::max(stop->character, 1) - 1)];
    std::string t = who + ": its walk runs into a wall at script character " +
                    std::to_string(stop->character) + " (" + quoted(c) + "), heading " +
                    stop->heading + " from " + cellText(stop->actorCol, stop->actorRow) + " in " +
                    roomName(stop->actorCol, stop->actorRow) + ": " +
                    cellText(stop->wallCol, stop->wallRow) + " is a wall (frame " +
                    std::to_string(stop->frame);
    report.add(FaultKind::actorRoute, t + ")");
  }
}

}  // namespace assets
