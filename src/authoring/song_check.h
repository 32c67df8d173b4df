// The checks that find a stream the sequencer would stop on, or play plainly not as meant.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "authoring/song_text.h"

namespace authoring {

// What the sequencer would do wrong with the streams, found by reading them as it does from
// each channel's start and from every jump's target: an instrument after N, a byte that is no
// note or rest in the pitch place, a read past the stream's end, a jump past it; and warnings
// for what plays but plainly not as meant (a note before any octave is silent, a note after a
// rest with no volume is silent, an instrument change without a volume keeps the old levels).
// `places` may be empty (bytes from a world file): diagnostics then name channel and byte.
std::vector<SongDiagnostic> checkSongStreams(const SongStreams& song);

// How long a song plays before it repeats or falls silent: the ticks of its longest channel's
// first pass, to its end or to the first event it plays a second time (a jump back), and
// whether any channel goes on for ever. Each event lasts its duration, at least one tick, as
// the sequencer plays it; a stream the checks fault is measured as far as it reads.
struct SongLength {
  uint64_t ticks = 0;
  bool repeats = false;
};
SongLength songLength(const std::vector<std::vector<uint8_t>>& channels);

// "82 bytes, 12.5 s, then it repeats": the song's stream bytes and its length in seconds of the
// game's ticks (the PIT's input clock over the timer's divisor, a little over 100 a second).
std::string songSizeText(const std::vector<std::vector<uint8_t>>& channels);

}  // namespace authoring
