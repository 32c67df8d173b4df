// The actors' checks: scripts, labels, starts, sprite blocks and routes.
#include "authoring/actor_check.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <set>
#include <stdexcept>
#include <string_view>
#include <tuple>

#include "actors/actor.h"
#include "actors/start_table.h"
#include "core/runtime_error.h"
#include "core/short_string.h"
#include "graphics/level.h"
#include "graphics/text.h"

namespace authoring {
namespace {

using graphics::mapColumns;
using graphics::mapRows;
using graphics::roomColumns;
using graphics::roomRows;

constexpr int spriteBlock = 12;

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

const ActorKind* findActorKind(const std::string& name) {
  for (const ActorKind& k : actorKinds) {
    const std::string_view n = k.name;
    if (n.size() == name.size() && std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) ==
                 std::tolower(static_cast<unsigned char>(b));
        }))
      return &k;
  }
  return nullptr;
}

std::string actorKindChoices(const char* beforeLast) {
  std::string choices;
  for (std::size_t i = 0; i < actorKinds.size(); ++i) {
    const ActorKind& k = actorKinds[i];
    choices += (i == 0 ? "" : i + 1 == actorKinds.size() ? beforeLast : ", ");
    choices += std::string(k.name) + (*k.role ? std::string(" (") + k.role + ")" : "");
  }
  return choices;
}

const char* actorTypeName(actors::ActorType type) {
  return actors::actorTypeOf(type).name;
}

bool ScriptReading::ok() const {
  for (const ScriptIssue& i : issues)
    if (!i.warning) return false;
  return true;
}

ScriptReading readScript(const std::string& script) {
  ScriptReading r;
  auto at = [&](std::size_t character) { return script[character - 1]; };
  std::size_t pos = 1;
  // After a quote taken as a companion, the text's letters run as commands: that warning
  // tells them all, so they get none of their own until the next quote.
  bool quoteRun = false;
  while (pos <= script.size()) {
    const actors::ScriptStep step = actors::readScriptStep(script, pos);
    const int first = static_cast<int>(step.first);
    if (step.kind == actors::StepKind::number) {
      if (step.overAt != 0)  // told once, at the digit that passed 255
        r.issues.push_back({static_cast<int>(step.overAt),
                            "the number from character " + std::to_string(first) + " reaches " +
                                std::to_string(step.value) + " at character " +
                                std::to_string(step.overAt) +
                                ", over 255: the game stops with runtime error 201",
                            false});
      if (step.companion == 0) {
        r.issues.push_back({first,
                            "the number at character " + std::to_string(first) +
                                " ends the script with no companion after it",
                            false});
        break;
      }
      const int companionAt = static_cast<int>(step.companion);
      const char companion = at(step.companion);
      if (isLetter(companion) && !isWalkLetter(companion)) {
        const std::string number = script.substr(step.first - 1, step.companion - step.first);
        r.issues.push_back({companionAt,
                            "`" + number + companion + "` waits " + number +
                                (step.value == 1 ? " frame" : " frames") + ", its companion `" +
                                companion + "` walking nowhere; " + letterAdvice(companion, number),
                            true});
      }
      quoteRun = quoteRun || companion == '"';
      if (actors::walkSteps(static_cast<uint8_t>(companion)).steps != 0 && step.overAt == 0) {
        const bool last = step.companion == script.size();
        r.walks.push_back({first, companionAt - first + 1, companion,
                           last ? 1 : static_cast<int>(step.value) + 1, last});
      }
      if (companion == '"')
        r.issues.push_back(
            {companionAt,
             "the double quote at character " + std::to_string(companionAt) +
                 " is the companion of the number before it, not a text: the characters after "
                 "it run as commands",
             true});
    } else if (step.kind == actors::StepKind::text) {
      quoteRun = false;
      if (!step.closed) {
        r.issues.push_back(
            {first, "the text opened at character " + std::to_string(first) + " is never closed",
             false});
        break;
      }
      r.texts.push_back({first, std::string(step.text)});
    } else if (step.kind == actors::StepKind::other) {
      const char c = at(pos);
      if (isLetter(c) && !quoteRun)
        r.issues.push_back(
            {first, std::string("`") + c + "` waits one frame; " + letterAdvice(c, ""), true});
    } else {  // a walk letter on its own
      r.walks.push_back({first, 1, at(pos), 1, pos == script.size()});
    }
    pos = step.last + 1;
  }
  return r;
}

ScriptDrift scriptDrift(const ScriptReading& reading) {
  ScriptDrift d;
  for (const ScriptWalk& w : reading.walks) {
    const actors::WalkSteps steps = actors::walkSteps(static_cast<uint8_t>(w.letter));
    const int sign = steps.steps > 0 ? 1 : -1;
    (steps.horizontal ? d.tilesX : d.tilesY) += sign * w.tiles;
  }
  return d;
}

std::string actorName(std::size_t row, const driver::WorldActor& actor) {
  std::string s = "actor " + std::to_string(row + 1);
  if (!actor.name.empty()) s += " \"" + actor.name + "\"";
  return s;
}

namespace {

// Where a frame's move was refused: `before` is the actor as the frame began, `twin` where it
// stands after the same frame on a map without walls, `real` on the map.
RouteStop stopAt(const actors::Actor& before, const actors::Actor& real, const actors::Actor& twin,
                 const actors::World& onMap, uint32_t frame, int pass) {
  RouteStop stop;
  stop.frame = frame;
  stop.pass = pass;
  stop.character = real.scriptPos;
  // Vertical moves come first: the axis the twin moved on and the actor did not.
  int probeX = twin.x, probeY = real.y;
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
  stop.wallCol = real.roomCol + cells.colLeft;
  stop.wallRow = real.roomRow + cells.rowTop;
  for (const auto& [col, row] : probes)
    if (onMap.isWall(real.roomCol + col, real.roomRow + row)) {
      stop.wallCol = real.roomCol + col;
      stop.wallRow = real.roomRow + row;
      break;
    }
  stop.actorCol = real.roomCol + real.x / actors::boxPixels;
  stop.actorRow = real.roomRow + (real.y + actors::boxPixels / 2) / actors::boxPixels;
  return stop;
}

}  // namespace

Route followRoute(const driver::WorldActor& start, const std::vector<uint8_t>& map,
                  const RouteFrame& onFrame) {
  // Each frame the actor thinks on the map and a copy of it, as it began the frame, on a map
  // without walls: the two part only where a wall refused a move.
  static const std::vector<uint8_t> open(graphics::mapBytes, 1);
  actors::Actor real(start.spriteBase, start.roomCol, start.roomRow, start.x, start.y);
  real.speech.assign(start.speech);
  real.speechColor = start.speechColor;
  real.script.assign(start.script);
  auto world = [](const uint8_t* cells) {
    actors::World w;
    w.levelMap = cells;
    w.random = [](uint16_t) -> uint16_t { return 0; };  // a scripted actor draws none
    return w;
  };
  actors::World onMap = world(map.data()), onOpen = world(open.data());
  // What decides a pass: where it starts and the pause it starts in (the last command's, which
  // runs before the first character). Speech, facing and the walking frame move nothing.
  using PassStart = std::tuple<int16_t, int16_t, int16_t, int16_t, uint8_t, uint8_t>;
  auto passStart = [](const actors::Actor& a) {
    return PassStart{a.roomCol, a.roomRow, a.x, a.y, a.scriptPos, a.scriptWait};
  };
  std::set<PassStart> started{passStart(real)};
  Route route;
  try {
    for (uint32_t frame = 1; frame <= routeFrameLimit; ++frame) {
      // The think that finds the script at its end, idle, starts it over: a new pass.
      if (real.stepsX == 0 && real.stepsY == 0 && real.scriptPos == real.script.length()) {
        if (!started.insert(passStart(real)).second) {
          route.repeats = true;
          break;
        }
        if (route.passes == routePassLimit) break;
        ++route.passes;
      }
      const actors::Actor before = real;
      actors::Actor twin = real;
      real.think(onMap);
      twin.think(onOpen);
      route.frames = frame;
      const bool blocked = real.roomCol != twin.roomCol || real.roomRow != twin.roomRow ||
                           real.x != twin.x || real.y != twin.y;
      if (blocked && !route.stop)
        route.stop = stopAt(before, real, twin, onMap, frame, route.passes);
      if (onFrame) onFrame(real, route.passes, blocked);
      if (real.roomCol != start.roomCol || real.roomRow != start.roomRow) {
        route.exit = RouteExit{frame, route.passes, real.scriptPos, real.roomCol, real.roomRow};
        break;
      }
    }
  } catch (const core::Termination&) {
    // Where the game would end with a fatal error: the route stops there.
  }
  return route;
}

namespace {

// A start the map's checks accept: the box inside a room of the map, and on no wall.
bool startsOnFloor(const driver::WorldActor& a, const std::vector<uint8_t>& map) {
  const bool inMap = a.roomCol >= 0 && a.roomRow >= 0 && a.roomCol % roomColumns == 0 &&
                     a.roomRow % roomRows == 0 && a.roomCol + roomColumns <= mapColumns &&
                     a.roomRow + roomRows <= mapRows && a.x >= 0 && a.x <= actors::roomMaxX &&
                     a.y >= 0 && a.y <= actors::roomMaxY;
  if (!inMap) return false;
  const actors::ProbeCells probe = actors::probeCells(a.x, a.y);
  for (int row : {probe.rowTop, probe.rowBottom})
    for (int col : {probe.colLeft, probe.colRight})
      if (isWall(map[static_cast<std::size_t>(a.roomRow + row) * mapColumns + a.roomCol + col]))
        return false;
  return true;
}

// "only an Actor does": the types that play a script.
std::string scriptPlayers() {
  std::string players;
  for (const actors::ActorTypeRow& row : actors::actorTypes)
    if (row.playsScript)
      players += (players.empty() ? "only " : " or ") +
                 std::string(std::string_view("AEIOU").find(row.name[0]) == std::string_view::npos
                                 ? "a "
                                 : "an ") +
                 row.name;
  return players + (players.find(" or ") == std::string::npos ? " does" : " do");
}

}  // namespace

bool hasRoute(const driver::WorldFile& world, std::size_t row, const std::vector<uint8_t>& map) {
  const driver::WorldActor& a = world.actors.at(row);
  return row + 1 < world.actors.size() && actors::actorTypeOf(a.type).playsScript &&
         !a.script.empty() && readScript(a.script).ok() && startsOnFloor(a, map);
}

int reachableCells(const driver::WorldActor& actor, const std::vector<uint8_t>& map, int limit) {
  const actors::ProbeCells probe = actors::probeCells(actor.x, actor.y);
  std::vector<bool> seen(map.size(), false);
  std::vector<int> todo;
  int count = 0;
  auto visit = [&](int col, int row) {
    if (col < 0 || row < 0 || col >= mapColumns || row >= mapRows) return;
    const std::size_t i = static_cast<std::size_t>(row) * mapColumns + col;
    if (seen[i] || isWall(map[i])) return;
    seen[i] = true;
    ++count;
    todo.push_back(static_cast<int>(i));
  };
  for (int row : {probe.rowTop, probe.rowBottom})
    for (int col : {probe.colLeft, probe.colRight}) visit(actor.roomCol + col, actor.roomRow + row);
  while (!todo.empty() && count < limit) {
    const int i = todo.back();
    todo.pop_back();
    const int col = i % mapColumns, row = i / mapColumns;
    visit(col - 1, row);
    visit(col + 1, row);
    visit(col, row - 1);
    visit(col, row + 1);
  }
  return std::min(count, limit);
}

std::vector<ActorPlace> actorPlaces(const driver::WorldFile& world,
                                    const std::vector<std::string>& where) {
  std::vector<ActorPlace> places;
  for (std::size_t i = 0; i + 1 < world.actors.size(); ++i) {
    const driver::WorldActor& a = world.actors[i];
    const std::string place = i < where.size() && !where[i].empty() ? where[i] + ": " : "";
    places.push_back({place + actorName(i, a), a.roomCol, a.roomRow, a.x, a.y});
  }
  return places;
}

namespace {

std::string tilesText(int n, const char* way) {
  return std::to_string(n) + (n == 1 ? " tile " : " tiles ") + way;
}

// "4 tiles right and 1 tile down".
std::string driftText(const ScriptDrift& d) {
  std::string s;
  if (d.tilesX != 0) s = tilesText(std::abs(d.tilesX), d.tilesX > 0 ? "right" : "left");
  if (d.tilesY != 0)
    s += (s.empty() ? "" : " and ") + tilesText(std::abs(d.tilesY), d.tilesY > 0 ? "down" : "up");
  return s;
}

// "6 right, 4 left and 1 down": what a pass's walks add up to on each heading.
std::string walksText(const ScriptReading& reading) {
  int tiles[4] = {};  // right, left, down, up
  for (const ScriptWalk& w : reading.walks)
    tiles[std::string_view("rldu").find(w.letter)] += w.tiles;
  const char* ways[4] = {"right", "left", "down", "up"};
  std::vector<std::string> parts;
  for (int i = 0; i < 4; ++i)
    if (tiles[i] > 0) parts.push_back(std::to_string(tiles[i]) + " " + ways[i]);
  std::string s;
  for (std::size_t i = 0; i < parts.size(); ++i)
    s += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
  return s;
}

// The route check of one scripted actor whose script reads without fault, from a start on
// floor: a walk into a wall in any pass is a fault; a route that does not bring the actor back
// to its start, or takes it out of its room, a warning, as is a route the bound cut short.
void checkRoute(const std::string& who, const driver::WorldActor& a, const ScriptReading& reading,
                const std::vector<uint8_t>& map, CheckReport& report) {
  const Route route = followRoute(a, map);
  // The demo's own script is the design's: its passes go two tiles right and one down, and
  // from the second the walls of its room stop it where the design has it find its beat. Only
  // its first pass, and whether it stays in its room, are a builder's to answer for.
  const bool designs = a.script == actors::builtinScript;
  if (const std::optional<RouteStop>& stop = route.stop; stop && (stop->pass == 1 || !designs)) {
    const char c = a.script[static_cast<std::size_t>(std::max(stop->character, 1) - 1)];
    report.add(FaultKind::actorRoute,
               who + ": its walk runs into a wall at script character " +
                   std::to_string(stop->character) + " (" + quoted(c) + "), heading " +
                   stop->heading + " from " + cellText(stop->actorCol, stop->actorRow) + " in " +
                   roomName(stop->actorCol, stop->actorRow) + ": " +
                   cellText(stop->wallCol, stop->wallRow) + " is a wall (frame " +
                   std::to_string(stop->frame) + ", pass " + std::to_string(stop->pass) + ")");
  }
  const ScriptDrift drift = designs ? ScriptDrift{} : scriptDrift(reading);
  std::string text;
  if (!drift.none()) {
    text = who + ": does not come back to its start: each pass takes it " + driftText(drift);
    const ScriptWalk* last = nullptr;
    for (const ScriptWalk& w : reading.walks)
      if (w.endsScript && w.length > 1) last = &w;
    if (last) {
      const std::string command = a.script.substr(static_cast<std::size_t>(last->character - 1),
                                                  static_cast<std::size_t>(last->length));
      ScriptReading fixed = reading;
      for (ScriptWalk& w : fixed.walks)
        if (w.endsScript) w.tiles = std::stoi(command) + 1;
      text += std::string(scriptDrift(fixed).none() ? ", because its" : "; its") +
              " last command, \"" + command + "\" at character " + std::to_string(last->character) +
              ", walks 1 tile, not " + std::to_string(std::stoi(command) + 1) +
              ": it ends the script, so the rest of its pause runs as the script starts over, " +
              "where nothing walks; end the script with a pause (\"" + command + "1-\")";
      if (!scriptDrift(fixed).none()) text += ", and make its walks add up: " + walksText(reading);
    } else {
      text += ", as its walks add up to " + walksText(reading);
    }
  }
  if (const std::optional<RouteExit>& exit = route.exit) {
    const char c = a.script[static_cast<std::size_t>(std::max(exit->character, 1) - 1)];
    text += std::string(text.empty() ? who + ": its route" : "; it") + " leaves " +
            roomName(a.roomCol, a.roomRow) + " for " + roomName(exit->roomCol, exit->roomRow) +
            " at script character " + std::to_string(exit->character) + " (" + quoted(c) +
            ") in pass " + std::to_string(exit->pass) + " (frame " + std::to_string(exit->frame) +
            "), and is drawn only while the hero is there";
  }
  if (!text.empty()) report.warn(text);
  if (!route.repeats && !route.exit)
    report.warn(who + ": its route was followed for " + std::to_string(route.passes) + " passes (" +
                std::to_string(route.frames) +
                " frames) without coming round to one it had started before; the passes after "
                "are not checked");
}

}  // namespace

int labelWidth(std::string_view text) {
  // A label holds at most 255 characters, as the game keeps it.
  return graphics::Text(nullptr).textWidth(core::ShortString(text));
}

void checkLabel(std::string_view text, const std::string& who, const std::string& what,
                CheckReport& report) {
  const std::string s(text);
  const int w = labelWidth(text);
  if (w > maxLabelWidth)
    report.add(FaultKind::labelWidth, who + what + " \"" + s + "\" is " + std::to_string(w) +
                                          " pixels wide and cannot fit a label of at most " +
                                          std::to_string(maxLabelWidth));
  // Tiled saves text as UTF-8: a letter beyond ASCII is two or more bytes, and the game draws
  // each byte as a glyph of its own.
  const auto wide =
      std::find_if(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) > 127; });
  if (wide != s.end())
    report.warn(who + what + " \"" + s + "\" holds a character beyond ASCII (byte " +
                std::to_string(wide - s.begin() + 1) +
                "): the game draws each of its bytes as a glyph of its own font");
}

void checkWorldActors(const driver::WorldFile& world, const std::vector<std::string>& where,
                      const std::vector<uint8_t>* map, std::optional<std::size_t> spriteCount,
                      CheckReport& report) {
  std::map<std::pair<int, int>, std::size_t> cells;  // start cell -> the first actor there
  const std::size_t boomerang = world.actors.size() - 1;
  for (std::size_t i = 0; i < world.actors.size(); ++i) {
    const driver::WorldActor& a = world.actors[i];
    const std::string who =
        (i < where.size() && !where[i].empty() ? where[i] + ": " : std::string()) + actorName(i, a);
    const bool isBoomerang = i == boomerang;
    // The label the actor starts with, and every text its script gives it.
    auto label = [&](const std::string& s, const std::string& what) {
      checkLabel(s, who + ": ", what, report);
    };
    if (!isBoomerang) label(a.speech, "its speech");
    const bool scripted = actors::actorTypeOf(a.type).playsScript && !isBoomerang;
    bool scriptOk = true;
    ScriptReading reading;
    if (!a.script.empty()) {
      if (!scripted) {
        report.warn(who + ": has a script, but " +
                    (isBoomerang ? std::string("the boomerang never thinks")
                                 : std::string("a ") + actorTypeName(a.type) +
                                       " does not play one (" + scriptPlayers() + ")"));
      } else {
        reading = readScript(a.script);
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
    // The start must be free of walls for the walk to mean anything; that is told above.
    if (!map || !scripted || !scriptOk || !startsOnFloor(a, *map)) continue;
    if (a.script.empty()) {
      const int pocket = reachableCells(a, *map, wandererPocketCells);
      if (pocket < wandererPocketCells)
        report.warn(who + ": has no script, so it wanders, but walls close it into " +
                    std::to_string(pocket) + (pocket == 1 ? " cell" : " cells") + " from " +
                    cellText(cell.first, cell.second) + ": it can barely move (open its pocket, " +
                    "or give it a script)");
      continue;
    }
    checkRoute(who, a, reading, *map, report);
  }
}

}  // namespace authoring
