// The sample ring: two indices, each written by one side only.
#include "hosts/common/sound/sample_ring.h"

#include <algorithm>

namespace hosts {

// Equal indices mean empty. Once tail has wrapped below head, the size is added back: size 8, head
// 6, tail 2 gives 2 + 8 - 6 = 4.
std::size_t SampleRing::buffered() const {
  const std::size_t head = head_.load(std::memory_order_acquire);
  const std::size_t tail = tail_.load(std::memory_order_acquire);
  return tail >= head ? tail - head : tail + samples_.size() - head;
}

std::size_t SampleRing::write(const int16_t* samples, std::size_t count) {
  const std::size_t size = samples_.size();
  // Acquiring head pairs with the release in read(), so freed slots have been copied out before
  // they are overwritten; tail is this side's own and needs no ordering.
  const std::size_t head = head_.load(std::memory_order_acquire);
  std::size_t tail = tail_.load(std::memory_order_relaxed);
  // One slot stays empty, or a full ring would look empty. Size 8, head 2, tail 6 leaves (2 + 8 -
  // 6 - 1) % 8 = 3.
  const std::size_t room = (head + size - tail - 1) % size;
  const std::size_t n = std::min(count, room);
  const std::size_t first = std::min(n, size - tail);
  std::copy(samples, samples + first, samples_.begin() + static_cast<std::ptrdiff_t>(tail));
  std::copy(samples + first, samples + n, samples_.begin());
  tail = (tail + n) % size;
  // Published after the copies, so a reader that sees this tail also sees the samples before it.
  tail_.store(tail, std::memory_order_release);
  dropped_ += count - n;
  return n;
}

std::size_t SampleRing::read(int16_t* out, std::size_t count) {
  const std::size_t size = samples_.size();
  std::size_t head = head_.load(std::memory_order_relaxed);
  const std::size_t tail = tail_.load(std::memory_order_acquire);
  const std::size_t available = tail >= head ? tail - head : tail + size - head;
  const std::size_t n = std::min(count, available);
  const std::size_t first = std::min(n, size - head);
  const auto at = samples_.begin() + static_cast<std::ptrdiff_t>(head);
  std::copy(at, at + static_cast<std::ptrdiff_t>(first), out);
  std::copy(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(n - first),
            out + first);
  std::fill(out + n, out + count, int16_t{0});
  // Stored only after copying out, since write() may reuse the slots at once.
  head_.store((head + n) % size, std::memory_order_release);
  if (n < count) underrun_.fetch_add(count - n, std::memory_order_relaxed);
  played_.fetch_add(count, std::memory_order_release);
  return n;
}

}  // namespace hosts
