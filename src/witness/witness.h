// The finish check's witness: the search's way to an ending walked by the hero on the real
// engine, headless, as the key presses of a recording that anyone can replay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "authoring/world_pack.h"
#include "driver/world_logic.h"
#include "platform/dos.h"

namespace witness {

struct WitnessLimits {
  // Frames the hero may take to make one happening occur before the witness gives up.
  uint32_t framesPerStep = 6000;
};

struct WitnessResult {
  bool proven = false;  // the program showed the world's closing text and ended with exit 0
  std::string why;      // when not proven, why, as a sentence
  // The input as `tarnbel --replay` reads it, from power-on to the program's end (or to where
  // the witness gave up).
  std::string recording;
  uint32_t ticks = 0;   // machine time at the end, in timer ticks
  uint32_t frames = 0;  // frames presented
  // How often the hero was not where the plan said after a move (a wall that changed, the
  // engine's timing) and the way was planned again from where he stood.
  uint32_t replans = 0;
};

// The data folder the game reads `packed` from, as it plays a world from its sources.
std::shared_ptr<const platform::MemoryFolder> dataFilesOf(const authoring::PackedWorld& packed);

// Plays the world of `files` (EDITOR.DAT, WORLD.DAT and, if the world has one, SPRITELIB.DAT)
// with the hero walking, one happening after the other, to each of `happenings` (the finish
// check's steps after the start's) on the shortest way the map allows as it is at that
// moment, then to the ending. `firstStep` is the number the walkthrough gives the first of
// them, for the reasons (a walkthrough whose start runs events counts that as its step 1).
// Never throws for a world the engine refuses or a plan that
// fails: the result says why.
WitnessResult playWitness(std::shared_ptr<const platform::MemoryFolder> files,
                          const std::vector<driver::Trigger>& happenings,
                          const WitnessLimits& limits = {}, std::size_t firstStep = 1);

}  // namespace witness
