// A world's actors and music in its Tiled map: the "actors" object layer of point objects,
// one per actor, and the map's "song" and "sprites" file properties.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "authoring/world_check.h"
#include "driver/world_file.h"

namespace authoring {

// The name of the object layer that holds the actors.
inline constexpr const char* actorLayerName = "actors";

// One object of the actors layer as the map holds it.
struct TiledActor {
  int line = 0;  // of its <object> in the .tmx
  int id = 0;
  std::string name;
  std::string shape;    // "point", or what else it is ("rectangle", "tile", "ellipse", ...)
  double x = 0, y = 0;  // in map pixels
  std::map<std::string, std::string> properties;
  // Its type is its class (the object's own type or class, with no "type" property): Tiled
  // then leaves out the members it has not changed, and each takes its class's default.
  bool typeIsClass = false;
};

// The name of the object layer of rectangles that trigger events when the hero enters them.
inline constexpr const char* triggerLayerName = "triggers";

// One rectangle of the triggers layer, in map pixels, with its event's text.
struct TiledTrigger {
  int line = 0;
  int id = 0;
  double x = 0, y = 0, width = 0, height = 0;
  std::string onEnter = {};  // the "on-enter" property
};

// A map property's text and the line it is on.
struct TiledText {
  std::string text;
  int line = 0;
};

// What a map says of its world beside its tiles.
struct TiledWorld {
  bool hasActorLayer = false;
  int actorLayerLine = 0;
  // Set when the map has no layer named "actors" and the actors were read from the layer
  // that is plainly meant as one: an object layer named so in another case ("Actors"), or the
  // map's only object layer when its objects are points and some have a type (Tiled's
  // "Object Layer 1" drawn as the actors). The layer's name, for the fault that it is misnamed.
  std::string misnamedActorLayer;
  bool misnamedInCase = false;  // "Actors", rather than a lone layer of typed points
  // Warnings about the map's paths (a backslash read as a folder separator), each with its line.
  std::vector<std::string> pathWarnings;
  std::vector<TiledActor> actors;
  // Object, image and group layers other than the actors', which nothing reads: name, line.
  std::vector<std::pair<std::string, int>> otherLayers;
  // The world's logic: the map's "flags", "counters" and "on-start" properties, and the
  // triggers layer.
  TiledText flags, counters, onStart;
  // The map's "songs" property: NAME=FILE, apart by spaces, the files resolved; its line.
  std::vector<std::pair<std::string, std::filesystem::path>> songs;
  int songsLine = 0;
  std::vector<TiledTrigger> triggers;
  std::filesystem::path song;     // the "song" file property, resolved; empty when none
  std::filesystem::path sprites;  // the "sprites" file property, resolved; empty when none
  std::string title;  // the "title" property, the world's name on an exported page; may be empty
};

// Reads the actors layer and the world's map properties of a .tmx that readTmx has read.
// Without a layer named "actors", a layer plainly meant as one (see misnamedActorLayer) is read
// in its place.
// Throws AssetError for a file that is no well-formed map.
TiledWorld readTiledWorld(const std::filesystem::path& tmx);

// The actors of a map as the world file's rows: the hero first, then the others in the
// layer's order, the boomerang last (the built-in one unless the layer has one). Every value
// a row cannot take, and every object that is no actor, is a fault in `report` at its line;
// properties nothing reads are warnings. `where` gets each row's "FILE:LINE" for messages.
std::vector<driver::WorldActor> worldActors(const TiledWorld& world, CheckReport& report,
                                            std::vector<std::string>& where);

// The boomerang of the built-in world, which a layer without one gets.
driver::WorldActor builtinBoomerang();

// The actors layer of `actors` as Tiled writes it, ids from `firstId`, each point of the class
// of its kind with every member set; the boomerang is left out when it is the built-in one.
// `more`, when it has a row's index, gives that row's further string properties (its events).
std::string actorLayerXml(
    const std::vector<driver::WorldActor>& actors, int layerId, int firstId,
    const std::vector<std::vector<std::pair<std::string, std::string>>>& more = {});

// The name of the Tiled project written beside a world's map.
inline constexpr const char* tiledProjectName = "world.tiled-project";

// A Tiled project for a world's sources: its folder, and each kind of actor as a class points
// can take, with the members sprites (int), colour (int), speech (string) and script (string,
// for an Actor) at the values the tool takes when a point leaves them unset, so that Tiled
// offers the kinds in its class dropdown and shows each member to fill in.
std::string tiledProjectText();

}  // namespace authoring
