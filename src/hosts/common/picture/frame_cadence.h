// When a host with a real clock may sleep through ticks. Waking for every tick of a 100 Hz
// timer costs more CPU than everything the game does between: the host learns the ticks
// after which the picture changes and their spacing, sleeps until the next tick expected to
// bring a frame, and takes the ticks before it in a burst on waking. Those ticks come late,
// but nothing of them is seen or heard before the frame: the frame itself is drawn on time,
// and input collected in the burst is fresher than a tick-by-tick wait would have given it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <numeric>

namespace hosts {

class FrameCadence {
 public:
  // Frames further apart than this are not waited for in one sleep.
  static constexpr uint32_t longestPeriod = 8;

  // The picture was seen to change after tick `tick` (the last tick taken when it was
  // looked at). Ticks come in order; a second change seen after the same tick is ignored.
  void changedAfter(uint32_t tick) {
    if (seen_ && tick <= last_) return;
    if (seen_) {
      spacings_[next_] = tick - last_;
      next_ = (next_ + 1) % spacings_.size();
      if (kept_ < spacings_.size()) ++kept_;
      // Frames skipped because nothing moved leave spacings that are multiples of the
      // period, so the period is what all the recent spacings share.
      uint32_t shared = 0;
      for (std::size_t i = 0; i < kept_; ++i) shared = std::gcd(shared, spacings_[i]);
      period_ = shared <= longestPeriod ? shared : 1;
    }
    seen_ = true;
    last_ = tick;
  }

  // The tick a host about to wait for tick `next` sleeps until: the first tick from `next`
  // on expected to bring a change, or `next` itself while no spacing is known.
  uint32_t wakeTick(uint32_t next) const {
    if (!seen_ || period_ <= 1 || next <= last_) return next;
    const uint32_t past = (next - last_) % period_;
    return past == 0 ? next : next + (period_ - past);
  }

  // The spacing learnt, in ticks: 1 while none is known or the changes keep none.
  uint32_t period() const { return period_; }

 private:
  // The last spacings seen, so that a change of pace is learnt again within a few frames.
  std::array<uint32_t, 8> spacings_{};
  std::size_t next_ = 0;
  std::size_t kept_ = 0;
  uint32_t period_ = 1;
  uint32_t last_ = 0;
  bool seen_ = false;
};

}  // namespace hosts
