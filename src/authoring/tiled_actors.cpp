// The actors layer and the world's properties of a Tiled map, read and written.
#include "authoring/tiled_actors.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <pugixml.hpp>
#include <sstream>

#include "actors/actor.h"
#include "actors/player_actor.h"
#include "authoring/actor_check.h"
#include "authoring/asset_files.h"
#include "authoring/tiled.h"
#include "files/names.h"
#include "graphics/level.h"

namespace authoring {
namespace {

// Each byte goes to std::tolower as unsigned char, since a negative char would be undefined there.
// It works byte by byte, so letters of more than one byte are not folded in the default locale.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// worldActors warns of a property that is neither here nor one of on-touch and on-hit. Its warning
// text spells the same names out, so a property added here belongs in that text too.
const char* const knownProperties[] = {"type", "sprites", "speech", "colour", "script"};

// A coordinate as the map gives it, whole where it is whole.
std::string pointText(double v) {
  // The bound of 1e9 keeps the cast in range even where long has 32 bits. So 40.0 reads "40" and
  // not "40.000000", while 40.5, nan and infinity go to the stream below.
  if (std::isfinite(v) && std::abs(v) < 1e9 && v == std::floor(v))
    return std::to_string(static_cast<long>(v));
  std::ostringstream s;
  // The stream's default precision is six significant digits, so 123.456789 prints as "123.457";
  // this text is for messages, not for computing.
  s << v;
  return s.str();
}

// Tiled marks a shape by an empty child element and a tile object by its gid attribute. A
// rectangle has neither, so it is what remains when every other test fails.
std::string shapeOf(const pugi::xml_node& o) {
  return o.child("point")      ? "point"
         : o.child("ellipse")  ? "ellipse"
         : o.child("polygon")  ? "polygon"
         : o.child("polyline") ? "polyline"
         : o.child("text")     ? "text"
         : o.attribute("gid")  ? "tile"
                               : "rectangle";
}

// A layer of point objects, some with a type (as a property, a class or a pre-1.9 type).
bool looksLikeActors(const pugi::xml_node& layer) {
  bool any = false, typed = false;
  for (const pugi::xml_node& o : layer.children("object")) {
    // One object that is not a point rules out the whole layer, however many typed points it
    // holds.
    if (shapeOf(o) != "point") return false;
    any = true;
    // pugixml gives an empty string for a missing attribute, so reading the first character works
    // whether or not the attribute exists, and tells set from unset or empty.
    typed = typed || *o.attribute("type").value() || *o.attribute("class").value();
    for (const pugi::xml_node& p : o.child("properties").children("property"))
      typed = typed || std::string(p.attribute("name").value()) == "type";
  }
  return any && typed;
}

// "a rectangle", "an ellipse".
std::string withArticle(const std::string& word) {
  // The empty test comes first because word[0] is looked up right after it. The article is chosen
  // by the first letter, which suits the shape names it is given.
  const bool vowel = !word.empty() && std::string("aeiou").find(word[0]) != std::string::npos;
  return (vowel ? "an " : "a ") + word;
}

}  // namespace

TiledWorld readTiledWorld(const std::filesystem::path& tmx) {
  // load_buffer parses a copy, so these bytes stay as they were read and must outlive the calls to
  // lineOf, which counts line breaks in them.
  const std::vector<uint8_t> bytes = readFileBytes(tmx, maxTiledFileBytes);
  pugi::xml_document doc;
  if (!doc.load_buffer(bytes.data(), bytes.size()) || !doc.child("map"))
    throw AssetError(tmx.string() + ": not a Tiled map");
  auto lineOf = [&](const pugi::xml_node& node) {
    const auto offset = static_cast<std::size_t>(std::max<std::ptrdiff_t>(node.offset_debug(), 0));
    return 1 +
           static_cast<int>(std::count(
               bytes.begin(),
               bytes.begin() + static_cast<std::ptrdiff_t>(std::min(offset, bytes.size())), '\n'));
  };
  const pugi::xml_node map = doc.child("map");
  TiledWorld world;
  for (const pugi::xml_node& p : map.child("properties").children("property")) {
    const std::string name = p.attribute("name").value();
    // A value attribute wins even when it is empty; the element's own text is used just where the
    // attribute is absent.
    const std::string value = p.attribute("value") ? p.attribute("value").value() : p.child_value();
    if (name == "title") {
      world.title = value;
      continue;
    }
    if (name == "songs") {
      world.songsLine = lineOf(p);
      // Entries are split at white space and each at its first "=". "town=music/a.song cave" gives
      // "town" with that file, resolved against the map's folder, and "cave" with an empty path. A
      // file name holding a space would be cut in two.
      std::istringstream words(value);
      for (std::string word; words >> word;) {
        const size_t eq = word.find('=');
        // A word with no file is kept with none, for the check to name.
        const std::string file = eq == std::string::npos ? "" : word.substr(eq + 1);
        world.songs.emplace_back(
            word.substr(0, eq),
            file.empty() ? std::filesystem::path()
                         : tmx.parent_path() / mapRelativePath(file, "the map's songs property",
                                                               world.pathWarnings));
      }
      continue;
    }
    // The chosen member gets the text and its line in one assignment, so a later message can point
    // at the property.
    if (name == "flags" || name == "counters" || name == "on-start") {
      (name == "flags"      ? world.flags
       : name == "counters" ? world.counters
                            : world.onStart) = {value, lineOf(p)};
      continue;
    }
    // An empty song or sprites counts as unset; joined to the map's folder it would otherwise
    // become a path to the folder itself. Names not handled in this loop are passed over without a
    // warning.
    if (value.empty() || (name != "song" && name != "sprites")) continue;
    const std::filesystem::path file =
        tmx.parent_path() /
        mapRelativePath(value, "the map's " + name + " property", world.pathWarnings);
    (name == "song" ? world.song : world.sprites) = file;
  }
  // The layer the actors are read from: the one named "actors", else one plainly meant so.
  std::vector<pugi::xml_node> objectLayers;
  // These are the map's direct children, so an object layer nested in a group is not a candidate
  // for the actors.
  for (const pugi::xml_node& layer : map.children("objectgroup")) objectLayers.push_back(layer);
  // Gives the first layer whose name passes the test, or a null node, which reads as false in the
  // conditions below.
  auto named = [&](auto&& test) {
    const auto it = std::find_if(objectLayers.begin(), objectLayers.end(), [&](const auto& l) {
      return test(std::string(l.attribute("name").value()));
    });
    return it == objectLayers.end() ? pugi::xml_node() : *it;
  };
  pugi::xml_node actorLayer = named([](const std::string& n) { return n == actorLayerName; });
  // The search loosens in steps: the exact name, then the name in any case, then a lone object
  // layer that looks like actors. With two or more object layers the last step is not tried, as
  // there would be a choice to guess at.
  if (!actorLayer) {
    actorLayer = named([](const std::string& n) { return lower(n) == actorLayerName; });
    world.misnamedInCase = bool(actorLayer);
    if (!actorLayer && objectLayers.size() == 1 && looksLikeActors(objectLayers[0]))
      actorLayer = objectLayers[0];
    // Set just when a looser step found the layer, so a non-empty name here means that actors were
    // read from a layer with the wrong name.
    if (actorLayer) world.misnamedActorLayer = actorLayer.attribute("name").value();
  }
  for (const pugi::xml_node& layer : map.children()) {
    const std::string kind = layer.name();
    // Tile layers, tilesets and properties are also children of the map and are skipped here.
    if (kind != "objectgroup" && kind != "imagelayer" && kind != "group") continue;
    // The actor layer is tested first, so a lone layer taken as the actors is read as such even if
    // it bears the trigger layer's name. When no actor layer was found the node is null, and every
    // layer differs from it.
    if (layer != actorLayer && kind == "objectgroup" &&
        std::string(layer.attribute("name").value()) == triggerLayerName) {
      for (const pugi::xml_node& o : layer.children("object")) {
        // A missing attribute reads as 0, so a point in this layer becomes a trigger of no width
        // and height. Nothing is judged here; the values are kept as found.
        TiledTrigger t{.line = lineOf(o),
                       .id = o.attribute("id").as_int(),
                       .x = o.attribute("x").as_double(),
                       .y = o.attribute("y").as_double(),
                       .width = o.attribute("width").as_double(),
                       .height = o.attribute("height").as_double()};
        for (const pugi::xml_node& p : o.child("properties").children("property"))
          if (std::string(p.attribute("name").value()) == "on-enter")
            t.onEnter = p.attribute("value") ? p.attribute("value").value() : p.child_value();
        world.triggers.push_back(std::move(t));
      }
      continue;
    }
    if (layer != actorLayer) {
      // The layer's name and line are kept but not its contents; for a group that includes the
      // layers inside it.
      world.otherLayers.emplace_back(layer.attribute("name").value(), lineOf(layer));
      continue;
    }
    world.hasActorLayer = true;
    world.actorLayerLine = lineOf(layer);
    for (const pugi::xml_node& o : layer.children("object")) {
      TiledActor a;
      a.line = lineOf(o);
      a.id = o.attribute("id").as_int();
      a.name = o.attribute("name").value();
      a.x = o.attribute("x").as_double();
      a.y = o.attribute("y").as_double();
      a.shape = shapeOf(o);
      // The class (type, before Tiled 1.9 and again from 1.10) stands in for a type property.
      for (const char* attribute : {"type", "class"})
        if (*o.attribute(attribute).value()) a.properties["type"] = o.attribute(attribute).value();
      // True so far if the type came from an attribute. A type property in the loop below replaces
      // the value and clears the flag, and worldActors then requires a sprites property instead of
      // taking the kind's default.
      a.typeIsClass = a.properties.count("type") > 0;
      for (const pugi::xml_node& p : o.child("properties").children("property")) {
        // A text of several lines is the element's own text.
        const std::string value =
            p.attribute("value") ? p.attribute("value").value() : p.child_value();
        const std::string name = p.attribute("name").value();
        if (name == "type") a.typeIsClass = false;
        a.properties[name] = value;
      }
      world.actors.push_back(std::move(a));
    }
  }
  return world;
}

// Relies on the built-in world ending with its boomerang, the same order worldActors returns. The
// result is a copy that callers may change.
driver::WorldActor builtinBoomerang() {
  return driver::builtinWorld().actors.back();
}

// Turns points into rows ordered hero, other actors, boomerang, with `where` holding each row's
// line at the same index. A faulty point is reported and left out while the loop goes on, so one
// run tells the faults of all points. Rows come back even after faults, so the report decides
// whether they are the whole world.
std::vector<driver::WorldActor> worldActors(const TiledWorld& world, CheckReport& report,
                                            std::vector<std::string>& where) {
  std::vector<driver::WorldActor> heroes, others, boomerangs;
  std::vector<std::string> heroWhere, otherWhere, boomerangWhere;
  for (const TiledActor& t : world.actors) {
    const std::string at = "line " + std::to_string(t.line);
    const std::string who =
        at + ": object " + std::to_string(t.id) + (t.name.empty() ? "" : " \"" + t.name + "\"");
    if (t.shape != "point") {
      report.add(FaultKind::actorLayer, who + " is " + withArticle(t.shape) +
                                            "; an actor is a point object (Insert Point), "
                                            "placed on the cell it starts in");
      continue;
    }
    // An unknown property is a warning and no fault: the point still becomes an actor.
    for (const auto& [name, value] : t.properties)
      if (std::find(std::begin(knownProperties), std::end(knownProperties), name) ==
              std::end(knownProperties) &&
          name != "on-touch" && name != "on-hit")
        report.warn(who + ": property \"" + name +
                    "\" is not read (an actor has type, sprites, speech, colour, script, on-touch "
                    "and on-hit)");
    driver::WorldActor a;
    a.name = t.name;
    const auto type = t.properties.find("type");
    const ActorKind* kind = type == t.properties.end() ? nullptr : findActorKind(type->second);
    if (!kind) {
      report.add(FaultKind::actorType,
                 who +
                     (type == t.properties.end()
                          ? std::string(" has no type")
                          : " has type \"" + type->second + "\", which is no actor type") +
                     ": give it the property type, one of " + actorKindChoices(", "));
      continue;
    }
    // The kind with no actor type is the boomerang. It starts as a copy of the built-in one, so
    // whatever the point leaves unset and is not filled in below stays as built in.
    const bool boomerang = !kind->type;
    if (boomerang) {
      a = builtinBoomerang();
      a.name = t.name;
    } else {
      a.type = *kind->type;
    }
    // Reads a whole number within low and high. A missing property gives the fallback, or a fault
    // when there is none; an empty result means the fault is already reported. The whole text must
    // be used up, so "12a", " 12", "+12" and "" are refused, as is a number too large for int.
    auto number = [&](const char* property, int low, int high,
                      std::optional<int> fallback) -> std::optional<int> {
      const auto it = t.properties.find(property);
      if (it == t.properties.end()) {
        if (!fallback)
          report.add(FaultKind::actorProperty, who + " has no " + property +
                                                   " property: give it a "
                                                   "whole number from " +
                                                   std::to_string(low) + " to " +
                                                   std::to_string(high));
        return fallback;
      }
      int v = 0;
      const std::string& s = it->second;
      const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
      if (ec != std::errc() || end != s.data() + s.size() || v < low || v > high) {
        report.add(FaultKind::actorProperty,
                   who + ": " + property + " \"" + s + "\" is not a whole number from " +
                       std::to_string(low) + " to " + std::to_string(high));
        return std::nullopt;
      }
      return v;
    };
    // A member of the point's class that the point leaves unset is the class's.
    const std::optional<int> sprites =
        number("sprites", 0, 32767,
               boomerang || t.typeIsClass ? std::optional<int>(kind->sprites) : std::nullopt);
    const std::optional<int> colour = number("colour", 0, 255, defaultSpeechColour);
    // Both numbers are read before this test, so a point with two bad values gets both faults.
    // Colour has a fallback, so it is empty here just for a bad value.
    if (!sprites || !colour) continue;
    a.spriteBase = static_cast<int16_t>(*sprites);
    a.speechColor = static_cast<uint8_t>(*colour);
    // A text that is too long clears this flag instead of leaving the loop, so the position is
    // still checked and reported; the point is dropped after that.
    bool fits = true;
    // Both names begin with "s", so the second letter tells them apart below: "p" for speech, "c"
    // for script.
    for (const char* property : {"speech", "script"}) {
      const auto it = t.properties.find(property);
      if (it == t.properties.end()) continue;
      if (it->second.size() > driver::maxWorldString) {
        // A speech too long is a label too wide; a script too long is a value too large.
        report.add(property[1] == 'p' ? FaultKind::labelWidth : FaultKind::actorProperty,
                   who + ": its " + property + " is " + std::to_string(it->second.size()) +
                       " characters long, more than the 255 an actor holds");
        fits = false;
      }
      (property[1] == 'p' ? a.speech : a.script) = it->second;
    }
    if (a.name.size() > driver::maxWorldString) {
      report.add(FaultKind::actorProperty, who + ": its name is longer than 255 characters");
      fits = false;
    }
    // The cell under the point is the start.
    const double col = std::floor(t.x / actors::boxPixels),
                 row = std::floor(t.y / actors::boxPixels);
    // Written so that a point at no number (nan) is outside too.
    if (!(col >= 0 && row >= 0 && col < graphics::mapColumns && row < graphics::mapRows)) {
      report.add(FaultKind::actorOutsideMap,
                 who + ": its point (" + pointText(t.x) + ", " + pointText(t.y) +
                     ") lies outside the map; put it on a cell of the 260 x 220 map");
      continue;
    }
    // The casts come after the range test because converting nan or a double beyond int's range is
    // undefined.
    const int c = static_cast<int>(col), r = static_cast<int>(row);
    // Dividing and multiplying back rounds the cell down to the first column and row of its room;
    // x and y hold the rest in pixels. They are multiples of boxPixels, so where in its cell the
    // point lay is dropped. actorLayerXml reverses this sum to get the cell back.
    a.roomCol = static_cast<int16_t>(c / graphics::roomColumns * graphics::roomColumns);
    a.roomRow = static_cast<int16_t>(r / graphics::roomRows * graphics::roomRows);
    a.x = static_cast<int16_t>((c - a.roomCol) * actors::boxPixels);
    a.y = static_cast<int16_t>((r - a.roomRow) * actors::boxPixels);
    if (!fits) continue;
    (boomerang                                  ? boomerangs
     : a.type == actors::ActorType::playerActor ? heroes
                                                : others)
        .push_back(a);
    (boomerang                                  ? boomerangWhere
     : a.type == actors::ActorType::playerActor ? heroWhere
                                                : otherWhere)
        .push_back(at);
  }
  const std::string layer =
      "line " + std::to_string(world.actorLayerLine) + ": the " + actorLayerName + " layer";
  // Roles are counted over the points that passed every check above, so a hero dropped for a bad
  // value is also reported as missing here.
  if (heroes.empty())
    report.add(FaultKind::actorRoles,
               layer + " has no hero: give one point the property type PlayerActor");
  // Counting starts at 1: the first hero stands, and each further one gets a fault with its own
  // line.
  for (std::size_t i = 1; i < heroes.size(); ++i)
    report.add(FaultKind::actorRoles,
               heroWhere[i] + ": a second PlayerActor; a world has one hero (make it an Actor)");
  for (std::size_t i = 1; i < boomerangs.size(); ++i)
    report.add(FaultKind::actorRoles,
               boomerangWhere[i] + ": a second Boomerang; the hero throws one (remove it)");
  std::vector<driver::WorldActor> rows;
  where.clear();
  // Just the first hero and the first boomerang become rows; surplus ones are reported but not
  // returned.
  if (!heroes.empty()) {
    rows.push_back(heroes[0]);
    where.push_back(heroWhere[0]);
  }
  rows.insert(rows.end(), others.begin(), others.end());
  where.insert(where.end(), otherWhere.begin(), otherWhere.end());
  // The boomerang is the last row even when the map has none. Its `where` is then empty, since no
  // line of the map describes it.
  rows.push_back(boomerangs.empty() ? builtinBoomerang() : boomerangs[0]);
  where.push_back(boomerangs.empty() ? "" : boomerangWhere[0]);
  // The count includes the boomerang: 65 rows read as "64 actors and the boomerang", with one to
  // remove. The rows are not cut to the limit.
  if (rows.size() > driver::maxWorldActors)
    report.add(FaultKind::actorRoles,
               layer + " holds " + std::to_string(rows.size() - 1) +
                   " actors and the boomerang; a world holds at most 64 in all (remove " +
                   std::to_string(rows.size() - driver::maxWorldActors) + ")");
  return rows;
}

// Writes what readTiledWorld and worldActors read back. The last actor must be the boomerang, as
// in worldActors' rows, and more[i] holds extra properties for actors[i].
std::string actorLayerXml(
    const std::vector<driver::WorldActor>& actors, int layerId, int firstId,
    const std::vector<std::vector<std::pair<std::string, std::string>>>& more) {
  std::ostringstream s;
  s << " <objectgroup id=\"" << layerId << "\" name=\"" << actorLayerName << "\">\n";
  int id = firstId;
  const driver::WorldActor boomerang = builtinBoomerang();
  for (std::size_t i = 0; i < actors.size(); ++i) {
    const driver::WorldActor& a = actors[i];
    // The boomerang is known by its place and not by its type, and it takes its type name from the
    // last entry of actorKinds, which must therefore stay the boomerang's.
    const bool isBoomerang = i + 1 == actors.size();
    // A boomerang equal to the built-in one is left out, because worldActors adds it again when
    // the layer has none.
    if (isBoomerang && a == boomerang) continue;
    // The room's first cell plus the whole cells in the pixel offset give the cell on the map;
    // pixels beyond a whole cell are lost.
    const int col = a.roomCol + a.x / actors::boxPixels, row = a.roomRow + a.y / actors::boxPixels;
    // The point in the middle of its cell, where it plainly lies in that cell.
    const char* type =
        isBoomerang ? actorKinds[std::size(actorKinds) - 1].name : actorTypeName(a.type);
    // The id advances for written objects alone, so ids run on from firstId without a gap. Half a
    // box is added to each coordinate, and the reader's rounding down gives the same cell again.
    s << "  <object id=\"" << id++ << "\" name=\"" << xmlEscape(a.name) << "\" x=\""
      << col * actors::boxPixels + actors::boxPixels / 2 << "\" y=\""
      << row * actors::boxPixels + actors::boxPixels / 2 << "\" type=\"" << type
      << "\">\n   <properties>\n";
    s << "    <property name=\"sprites\" type=\"int\" value=\"" << a.spriteBase << "\"/>\n";
    // Without the cast the stream would write the colour as a character, since it is an 8-bit
    // value.
    s << "    <property name=\"colour\" type=\"int\" value=\"" << static_cast<int>(a.speechColor)
      << "\"/>\n";
    if (!a.speech.empty()) s << propertyXml("speech", a.speech, "    ");
    if (!a.script.empty()) s << propertyXml("script", a.script, "    ");
    // `more` may be shorter than `actors`; the actors past its end get no extra properties.
    if (i < more.size())
      for (const auto& [name, text] : more[i]) s << propertyXml(name, text, "    ");
    s << "   </properties>\n   <point/>\n  </object>\n";
  }
  s << " </objectgroup>\n";
  return s.str();
}

std::string tiledProjectText() {
  // Member defaults are the values worldActors takes for a member a point leaves unset.
  std::ostringstream s;
  s << "{\n    \"automappingRulesFile\": \"\",\n    \"commands\": [],\n"
    << "    \"extensionsPath\": \"extensions\",\n    \"folders\": [\n        \".\"\n    ],\n"
    << "    \"properties\": [],\n    \"propertyTypes\": [\n";
  // The ids are the kinds' places in actorKinds counted from 1, so reordering that table renumbers
  // the classes in the project.
  for (std::size_t id = 1; id <= std::size(actorKinds); ++id) {
    const ActorKind& k = actorKinds[id - 1];
    // The value is JSON text ready to be written: a number as its digits, a string with its own
    // quotes. An empty string is therefore two quote characters and not an empty value.
    struct Member {
      const char* name;
      const char* type;
      std::string value;
    };
    // In the order Tiled keeps them, by name.
    std::vector<Member> members = {{"colour", "int", std::to_string(defaultSpeechColour)}};
    // Kinds that do not play get no script member. It must go in between colour and speech to keep
    // the order by name.
    if (k.plays) members.push_back({"script", "string", "\"\""});
    members.push_back({"speech", "string", "\"\""});
    members.push_back({"sprites", "int", std::to_string(k.sprites)});
    // The comma is written before each class but the first, and between members after each but the
    // last, since JSON allows no trailing comma.
    s << (id == 1 ? "" : ",\n") << "        {\n            \"color\": \"" << k.tiledColour
      << "\",\n            \"drawFill\": true,\n            \"id\": " << id
      << ",\n            \"members\": [\n";
    for (std::size_t i = 0; i < members.size(); ++i)
      s << "                {\n                    \"name\": \"" << members[i].name
        << "\",\n                    \"type\": \"" << members[i].type
        << "\",\n                    \"value\": " << members[i].value << "\n                }"
        << (i + 1 == members.size() ? "\n" : ",\n");
    s << "            ],\n            \"name\": \"" << k.name
      << "\",\n            \"type\": \"class\",\n            \"useAs\": [\n"
      << "                \"object\"\n            ]\n        }";
  }
  s << "\n    ]\n}\n";
  return s.str();
}

}  // namespace authoring
