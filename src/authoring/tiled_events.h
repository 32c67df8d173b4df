// A world's logic from its Tiled map: the map's flags, counters and on-start, the actors'
// on-touch and on-hit, and the triggers layer's rectangles with their on-enter.
#pragma once

#include <string>
#include <vector>

#include "authoring/tiled_actors.h"
#include "authoring/world_check.h"
#include "driver/world_file.h"

namespace authoring {

// The logic the map describes, for the world file's rows `actors` (`where` each row's
// "line N" in the map, as worldActors gives it). Empty when the map has none. A property that
// does not parse, a name given twice, a start out of range or a trigger outside the map is a
// fault of kind eventNotation in `report`, at the property's line and the text's line and
// column.
// `songs` are the map's extra songs, read, by their names: `song NAME` plays one, `song world`
// the world's own. `cells`, the map's cells when it is 260 x 220, lets the moves be judged.
driver::WorldLogic mapLogic(const TiledWorld& world, const std::vector<driver::WorldActor>& actors,
                            const std::vector<std::string>& where,
                            const std::vector<std::pair<std::string, driver::WorldSong>>& songs,
                            CheckReport& report, const std::vector<uint8_t>* cells = nullptr);

}  // namespace authoring
