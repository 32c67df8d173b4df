// The music module: OPL2 voices and the tick-driven sequencer.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace music {

class Music {
 public:
  explicit Music(platform::Machine& machine) : machine_(machine) {}

  uint8_t musicChannelCount = 0;
  const uint8_t* channelStream[1] = {nullptr};
  bool musicEnabled = false;

  // The synthesiser and the sequencer are not built yet: these are the calls the driver and
  // the timer make, and they do nothing until the music lands.
  void initMusic() { musicEnabled = musicChannelCount != 0; }
  void silenceMusic() { musicEnabled = false; }
  void musicTick() {}

 private:
  [[maybe_unused]] platform::Machine& machine_;
};

// The built-in tune; empty until the sequencer exists.
extern const uint8_t builtinSong[1];

}  // namespace music
