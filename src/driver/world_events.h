// A version 2 world's logic as the game plays it: the state, the triggers seen each frame and
// the actions run in the file's order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "actors/actor.h"
#include "actors/actor_table.h"
#include "actors/world.h"
#include "driver/world_file.h"
#include "graphics/level.h"
#include "graphics/video.h"
#include "music/music.h"

namespace driver {

// The cell the hero stands on: the map cell under the centre of his box.
struct MapCell {
  int16_t col = -1;
  int16_t row = -1;
  friend bool operator==(const MapCell&, const MapCell&) = default;
};
MapCell cellUnder(const actors::Actor& actor);

// Two actors touch when they stand in the same room and their 16 x 16 boxes overlap by a
// pixel at least: |dx| < 16 and |dy| < 16. Actors never collide with each other, so the hero
// touches another by walking into it.
bool boxesTouch(const actors::Actor& a, const actors::Actor& b);

// What the events act on: the driver's modules, valid while runFrame runs.
struct EventEngine {
  actors::ActorTable& actorTable;
  actors::World& world;
  graphics::Level& level;
  graphics::Video& video;
  music::Music& music;
};

class WorldEvents {
 public:
  // `file` is a version 2 world; it must outlive this object (the songs play from it).
  explicit WorldEvents(const WorldFile& file);

  // Once a frame, after the actors have thought: advances the timed conversations, takes
  // the frame's triggers (the start in the first frame; touches, hits and entries that
  // began since the last call), then tries the events in the file's order, each that fires
  // and whose condition holds running its actions in order. Every trigger is taken before the
  // first event runs. An ending stops everything after it.
  void runFrame(EventEngine& engine);

  WorldState state;
  // The closing text, once an ending has run.
  std::optional<std::string> ending;

 private:
  void runAction(EventEngine& engine, size_t event, size_t action);
  void say(actors::Actor& actor, const std::string& line);
  void playSong(music::Music& music, uint8_t song);

  // A conversation that moves on by time.
  struct Talk {
    const Action* action = nullptr;  // none: the actor is not in one
    uint8_t next = 0;                // the line shown when the time runs out
    uint8_t framesLeft = 0;
  };

  const WorldFile& file_;
  bool started_ = false;
  std::array<bool, actors::ActorTable::capacity + 1> touching_{};
  std::array<bool, actors::ActorTable::capacity + 1> hitting_{};
  std::array<bool, actors::ActorTable::capacity + 1> touchBegan_{};
  std::array<bool, actors::ActorTable::capacity + 1> hitBegan_{};
  MapCell lastCell_ = {};
  MapCell lastRoom_ = {};
  std::array<Talk, actors::ActorTable::capacity + 1> talks_{};
  int activeTalks_ = 0;
  // The next line of each conversation that moves on by its event: [event][action].
  std::vector<std::vector<uint8_t>> nextLine_;
};

}  // namespace driver
