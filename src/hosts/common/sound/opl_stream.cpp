// The single-producer, single-consumer queue of synthesiser writes and the stream clock.
#include "hosts/common/sound/opl_stream.h"

#include <algorithm>
#include <cstdlib>

#include "hosts/common/time/machine_time.h"

namespace hosts {

uint64_t OplStream::sampleFor(uint64_t clocks) const {
  // The latency in whole samples, so that a write's sample is its stamp's plus a constant: a
  // file of the chip's samples then has each write where a file rendered alone has it.
  const int64_t placed = static_cast<int64_t>(clocks) + offsetClocks_;
  return sampleAt(static_cast<uint64_t>(std::max<int64_t>(placed, 0)), renderer_.sampleRateHz()) +
         latencySamples_;
}

void OplStream::skip(uint64_t clocks) {
  if (tap_)
    owedClocks_ += static_cast<int64_t>(clocks);
  else
    offsetClocks_ += static_cast<int64_t>(clocks);
}

void OplStream::share(SampleTap tap) {
  tap_ = std::move(tap);
}

void OplStream::unshare(int64_t unmadeClocks) {
  tap_ = nullptr;
  offsetClocks_ += owedClocks_ + unmadeClocks;
  feedClocks_ -= unmadeClocks;
  owedClocks_ = 0;
}

int64_t OplStream::takeOwedClocks() {
  const int64_t owed = owedClocks_;
  owedClocks_ = 0;
  feedClocks_ += owed;
  return owed;
}

void OplStream::keepLatency(uint64_t nowClocks, uint64_t playedSamples) {
  const uint64_t rate = renderer_.sampleRateHz();
  // The machine time of the device's position.
  const uint64_t head = clocksAtSample(playedSamples, rate);
  const int64_t lead = static_cast<int64_t>(nowClocks + latencyClocks_) + offsetClocks_ +
                       feedClocks_ + owedClocks_ - static_cast<int64_t>(head);
  if (!started_) {
    started_ = true;
    windowStartClocks_ = nowClocks;
  }
  windowLowestLead_ = std::min(windowLowestLead_, lead);
  if (nowClocks - windowStartClocks_ < windowClocks) return;
  // Over a window of several device buffers the lowest lead is where the device's buffering
  // leaves new writes; the first second's is the reference.
  if (!haveReference_) {
    referenceLead_ = std::min(referenceLead_, windowLowestLead_);
    haveReference_ = nowClocks >= pitClockHz;
  } else if (const int64_t drift = windowLowestLead_ - referenceLead_;
             std::abs(drift) > (tap_ ? sharedDriftLimitClocks : driftLimitClocks)) {
    if (tap_)
      owedClocks_ -= drift;
    else
      offsetClocks_ -= drift;
    driftClocks_ -= drift;
  }
  windowStartClocks_ = nowClocks;
  windowLowestLead_ = INT64_MAX;
}

bool OplStream::enqueue(const Queued& q) {
  const std::size_t tail = tail_.load(std::memory_order_relaxed);
  const std::size_t next = (tail + 1) % queueCapacity;
  if (next == head_.load(std::memory_order_acquire)) return false;
  queue_[tail] = q;
  tail_.store(next, std::memory_order_release);
  return true;
}

void OplStream::push(const platform::OplWrite& write) {
  // Never before the write ahead of it: a drift correction that places writes earlier starts
  // with the ones to come, and the queue stays in sample order.
  lastSample_ = std::max(lastSample_, sampleFor(write.clocks));
  const Queued q{lastSample_, write.reg, write.value};
  pushed_[write.reg] = write.value;
  closestLead_ = std::min(closestLead_,
                          static_cast<int64_t>(q.sample) - static_cast<int64_t>(samplesRendered()));
  if (heldCount_ > 0) pump();
  // Once anything is held, later writes queue behind it, so that no register's older value
  // can overtake a newer one.
  if (heldCount_ == 0 && enqueue(q)) return;
  Held& h = held_[write.reg];
  if (h.present) {
    ++mergedWrites_;
  } else {
    h.present = true;
    ++heldCount_;
  }
  h.write = q;
  h.order = heldOrder_++;
}

void OplStream::takeUp(const platform::OplRegisters& registers, uint64_t nowClocks) {
  // The key-on registers last, so that a note keyed on starts with its channel set up.
  for (const uint8_t reg : platform::oplTakeUpOrder())
    if (registers[reg] != pushed_[reg])
      push({.clocks = nowClocks, .reg = reg, .value = registers[reg]});
}

void OplStream::pump() {
  if (heldCount_ == 0) return;
  std::array<Held*, 256> order{};
  std::size_t n = 0;
  for (Held& h : held_)
    if (h.present) order[n++] = &h;
  std::sort(order.begin(), order.begin() + n,
            [](const Held* a, const Held* b) { return a->order < b->order; });
  for (std::size_t i = 0; i < n; ++i) {
    if (!enqueue(order[i]->write)) return;
    order[i]->present = false;
    --heldCount_;
  }
}

void OplStream::fill(int16_t* samples, std::size_t count) {
  uint64_t rendered = samplesRendered_.load(std::memory_order_relaxed);
  const uint64_t end = rendered + count;
  std::size_t done = 0;
  // The chip renders from machine time 0 for a tap; no write falls in the latency before.
  if (tap_ && rendered < latencySamples_) {
    done = static_cast<std::size_t>(std::min<uint64_t>(latencySamples_ - rendered, count));
    std::fill(samples, samples + done, int16_t{0});
    rendered += done;
  }
  const auto render = [&](std::size_t n) {
    renderer_.render(samples + done, n);
    if (tap_) tap_(samples + done, n);
    done += n;
    rendered += n;
  };
  for (;;) {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) break;
    const Queued& q = queue_[head];
    if (q.sample >= end) break;
    if (q.sample > rendered) {
      render(static_cast<std::size_t>(q.sample - rendered));
    } else if (q.sample < rendered) {
      lateWrites_.fetch_add(1, std::memory_order_relaxed);
    }
    renderer_.write(q.reg, q.value);
    head_.store((head + 1) % queueCapacity, std::memory_order_release);
  }
  render(count - done);
  samplesRendered_.store(end, std::memory_order_relaxed);
}

}  // namespace hosts
