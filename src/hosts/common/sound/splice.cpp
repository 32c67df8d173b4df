// Splicing a block of samples where the sound repeats itself best, with a crossfade.
#include "hosts/common/sound/splice.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace hosts {
namespace {

// What the sound is compared over to find where it repeats: longer than the period of a
// low note at the device's rate.
constexpr std::size_t matchSamples = 512;
// How far past what is owed a splice may go to land on a whole period of the tone: the
// period of 80 Hz at 48 kHz. The caller owes the rest the other way.
constexpr std::size_t overshootSamples = 600;

int16_t mix(int16_t from, int16_t to, std::size_t step) {
  const int32_t w = static_cast<int32_t>(step + 1);
  const auto f = static_cast<int32_t>(spliceFadeSamples + 1);
  return static_cast<int16_t>((from * (f - w) + to * w) / f);
}

// The shift in [lo, hi] at which `block` from `at + shift` is most like `block` from `at`,
// over `length` samples: for a tone, a whole number of its periods, so that the splice keeps
// its phase and so its pitch. The one nearest `want` among equals.
std::size_t bestShift(const std::vector<int16_t>& block, std::size_t at, std::size_t length,
                      std::size_t lo, std::size_t hi, std::size_t want) {
  std::size_t best = want;
  double bestScore = -1e300;
  for (std::size_t shift = lo; shift <= hi; ++shift) {
    double dot = 0, energy = 1;
    for (std::size_t j = 0; j < length; ++j) {
      const double a = block[at + j], b = block[at + shift + j];
      dot += a * b;
      energy += b * b;
    }
    const double score = dot / std::sqrt(energy);
    if (score > bestScore ||
        (score == bestScore && (shift > want ? shift - want : want - shift) <
                                   (best > want ? best - want : want - best))) {
      bestScore = score;
      best = shift;
    }
  }
  return best;
}

}  // namespace

int64_t spliceSamples(std::vector<int16_t>& block, int64_t change) {
  constexpr std::size_t fade = spliceFadeSamples;
  const std::size_t size = block.size();
  if (change > 0) {
    const auto want = static_cast<std::size_t>(change);
    if (size < want + 2 * fade) {
      block.insert(block.begin(), want, int16_t{0});
      return change;
    }
    // The sound from `fade` on again after `fade + n`, where it best matches, n within half
    // to twice what is owed.
    const std::size_t length = std::min(matchSamples, size - 2 * fade);
    const std::size_t hi = std::min(
        {want + std::max(want / 4, overshootSamples), size - 2 * fade, size - fade - length});
    const std::size_t n =
        hi < want
            ? want
            : bestShift(block, fade, length, std::max<std::size_t>(want - want / 4, 1), hi, want);
    std::vector<int16_t> out(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(fade + n));
    out.reserve(size + n);
    for (std::size_t j = 0; j < fade; ++j)
      out.push_back(mix(block[fade + n + j], block[fade + j], j));
    out.insert(out.end(), block.begin() + static_cast<std::ptrdiff_t>(2 * fade), block.end());
    block = std::move(out);
    return static_cast<int64_t>(n);
  }
  if (change < 0) {
    const auto want = static_cast<std::size_t>(-change);
    if (size < want + fade) {
      const std::size_t cut = std::min(want, size);
      block.erase(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(cut));
      return -static_cast<int64_t>(cut);
    }
    const std::size_t length = std::min(matchSamples, size - want);
    const std::size_t hi = std::min(want + std::max(want / 4, overshootSamples), size - length);
    const std::size_t n =
        hi < want
            ? want
            : bestShift(block, 0, length, std::max<std::size_t>(want - want / 4, 1), hi, want);
    for (std::size_t j = 0; j < fade; ++j) block[n + j] = mix(block[j], block[n + j], j);
    block.erase(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
    return -static_cast<int64_t>(n);
  }
  return 0;
}

}  // namespace hosts
