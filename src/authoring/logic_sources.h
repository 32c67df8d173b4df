// A version 2 world's logic as its Tiled sources hold it, for unpack-level: the map's flags,
// counters, songs and on-start, the actors' on-touch and on-hit, the triggers layer and the
// extra songs' files, written so that pack-world reads the same logic back.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "driver/world_file.h"

namespace authoring {

// A rectangle of the triggers layer: the map cells it covers and its on-enter event.
struct TriggerSource {
  int16_t col0 = 0, row0 = 0, col1 = 0, row1 = 0;
  std::string onEnter;
};

struct LogicSources {
  // The map's string properties that have something to say: flags, counters, songs, on-start.
  std::vector<std::pair<std::string, std::string>> mapProperties;
  // By actor row (0 the hero): the row's on-touch and on-hit, where it has them.
  std::vector<std::vector<std::pair<std::string, std::string>>> actorProperties;
  std::vector<TriggerSource> triggers;
  // The extra songs in their order, each a file beside the map and its song.
  std::vector<std::pair<std::string, driver::WorldSong>> songFiles;
  // What the sources cannot hold as the file has it, each a sentence of its own: an event
  // with no place in them, or whose text the notation cannot hold (not written), a name
  // written as another, events that packing again tries in another order.
  std::vector<std::string> warnings;
};

// The sources of `world`'s logic (none for a world without). Every event the file holds is
// written where the map's reader takes it from and in its order (the start's on-start, then
// each actor's touch and hit in the rows' order, then the triggers), so that a world packed
// from sources comes back the same; a world made otherwise comes back as near as the sources
// allow, with warnings that say where it differs.
LogicSources logicSources(const driver::WorldFile& world);

// The triggers layer as Tiled writes it: each rectangle over its cells with its on-enter,
// object ids from `firstId`.
std::string triggerLayerXml(const std::vector<TriggerSource>& triggers, int layerId, int firstId);

}  // namespace authoring
