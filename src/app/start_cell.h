// The hero's start on a chosen cell (--start, the page's ?start=): whether the map allows it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hosts/common/input/recording.h"

namespace app {

// Why the hero may not start on `cell` of the level file `level`, for the caller to put after
// how the cell was asked for ("--start 3,4: "): off the 260 x 220 map, or a wall (with its
// tile); nothing when he may, and nothing too for a level too short to hold the
// map, which the game itself refuses.
std::optional<std::string> startFault(const std::vector<uint8_t>& level, hosts::StartCell cell);

}  // namespace app
