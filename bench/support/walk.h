// A walk drawn from a seed: an arrow key held for a random while, sometimes none, the
// boomerang thrown now and then, so the hero crosses rooms and the labels meet the edges.
#pragma once

#include <cstdint>

#include "hosts/common/input/recording.h"

namespace bench {

// The walk's key events before tick `ticks`, in tick order.
hosts::Recording walk(uint32_t ticks, uint32_t seed);

}  // namespace bench
