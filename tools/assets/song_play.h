// Playing a song without the game: the music module on a machine of its own, its writes to
// the synthesiser into the sound files a run of the game writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/common/sound/sound_files.h"

namespace assets {

struct SongPlayResult {
  uint32_t ticks = 0;         // the ticks played
  std::size_t oplWrites = 0;  // register writes the music made
  uint16_t runtimeError = 0;  // non-zero: the sequencer stopped on a fault at `ticks`
};

// Plays `channels` for `ticks` timer ticks as the game does: the streams on the channels,
// initMusic, then the 100 Hz timer service stepping the sequencer, and silenceMusic at the
// end; every write goes to the files of `paths` (the WAV on the default emulator). A fault of
// the stream ends the play at that tick with runtimeError set, the files still completed.
// Throws files::OutputError when a file cannot be written.
SongPlayResult playSong(const std::vector<std::vector<uint8_t>>& channels, uint32_t ticks,
                        const hosts::SoundFilePaths& paths);

}  // namespace assets
