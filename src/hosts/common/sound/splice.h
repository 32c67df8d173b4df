// A stretch of sound made a little longer or shorter, for a device whose clock drifts from the
// machine's while its samples come from a chip that must stay on machine time.
#pragma once

#include <cstdint>
#include <vector>

namespace hosts {

// How long the splice's crossfade is, in samples.
inline constexpr std::size_t spliceFadeSamples = 64;

// Makes `block` `change` samples longer (positive) or shorter (negative) and returns how much
// of that it made. Where the block is long enough (|change| plus two fades to lengthen, plus
// one to shorten), the sound after the splice is the sound about `change` samples earlier or
// later, crossfaded into it: the shift, from three quarters of `change` to a quarter more or
// the longest period of a low note more, is where the sound best matches itself, so that a
// tone keeps its phase and no step sounds. A block too short to lengthen that way gets
// `change` samples of silence before it (a stall, which the device has already played as
// silence); one too short to shorten loses at most its own length from its start. The caller
// keeps what was not made for the next block.
int64_t spliceSamples(std::vector<int16_t>& block, int64_t change);

}  // namespace hosts
