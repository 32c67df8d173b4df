// The single-producer, single-consumer queue of synthesiser writes and the stream clock.
#include "hosts/common/opl_stream.h"

#include <algorithm>

#include "hosts/common/opl_timing.h"

namespace hosts {

// Carries timed register writes from a producer to the renderer through a ring. push turns each
// write's clocks into an output sample and queues it. When the ring is full, the write is held per
// register, and pump moves held writes on, oldest first. fill renders up to each write's sample,
// then applies it. enqueue moves tail_ and fill moves head_, so the two sides need no lock.
uint64_t OplStream::sampleFor(uint64_t clocks) const {
  return sampleAt(clocks + latencyClocks_ + skippedClocks_, renderer_.sampleRateHz());
}

bool OplStream::enqueue(const Queued& q) {
  const std::size_t tail = tail_.load(std::memory_order_relaxed);
  const std::size_t next = (tail + 1) % queueCapacity;
  // One slot stays empty, because equal indices already mean an empty ring.
  if (next == head_.load(std::memory_order_acquire)) return false;
  queue_[tail] = q;
  // Released only after the slot is filled, so that fill's acquiring load never sees a
  // half-written entry.
  tail_.store(next, std::memory_order_release);
  return true;
}

void OplStream::push(const platform::OplWrite& write) {
  const Queued q{sampleFor(write.clocks), write.reg, write.value};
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
  // The newest value replaces the held one and goes to the back of the order.
  h.write = q;
  h.order = heldOrder_++;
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
  for (;;) {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) break;
    const Queued& q = queue_[head];
    // A write due at `end` belongs to the next call: from 1000 with a count of 256, sample 1256
    // waits.
    if (q.sample >= end) break;
    if (q.sample > rendered) {
      const std::size_t n = static_cast<std::size_t>(q.sample - rendered);
      renderer_.render(samples + done, n);
      done += n;
      rendered += n;
    } else if (q.sample < rendered) {
      lateWrites_.fetch_add(1, std::memory_order_relaxed);
    }
    renderer_.write(q.reg, q.value);
    // The slot is given up last, since `q` still refers to it until here.
    head_.store((head + 1) % queueCapacity, std::memory_order_release);
  }
  renderer_.render(samples + done, count - done);
  samplesRendered_.store(end, std::memory_order_relaxed);
}

}  // namespace hosts
