// The checks that find a stream the sequencer would stop on, or play plainly not as meant.
#pragma once

#include <vector>

#include "assets/song_text.h"

namespace assets {

// What the sequencer would do wrong with the streams, found by reading them as it does from
// each channel's start and from every jump's target: an instrument after N, a byte that is no
// note or rest in the pitch place, a read past the stream's end, a jump past it; and warnings
// for what plays but plainly not as meant (a note before any octave is silent, a note after a
// rest with no volume is silent, an instrument change without a volume keeps the old levels).
// `places` may be empty (bytes from a world file): diagnostics then name channel and byte.
std::vector<SongDiagnostic> checkSongStreams(const SongStreams& song);

}  // namespace assets
