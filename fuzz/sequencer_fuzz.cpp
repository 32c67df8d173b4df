// Fuzzes the sequencer: any stream, on one to nine channels, for a few thousand ticks. A stream
// that breaks the format must end with the fatal range error, never a read outside it; the
// stream is copied into a buffer of exactly its size, so AddressSanitizer sees any overread.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "music/music.h"
#include "platform/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const uint8_t channels = static_cast<uint8_t>(1 + data[0] % 9);
  const std::vector<uint8_t> stream(data + 1, data + size);
  hosts::HeadlessHost host;
  platform::Machine machine(host);
  music::Music music(machine);
  music.musicChannelCount = channels;
  for (uint8_t ch = 0; ch < channels; ++ch) music.channelStream[ch] = stream;
  const int code = machine.runtime().run([&] {
    music.initMusic();
    for (int tick = 0; tick < 3000; ++tick) {
      music.musicTick();
      for (uint8_t ch = 0; ch < channels; ++ch) {
        if (music.channelPosition[ch] > stream.size()) __builtin_trap();
        if (music.channelWait[ch] < 0 || music.channelWait[ch] > 510) __builtin_trap();
      }
    }
  });
  if (code != 0 && code != 201) __builtin_trap();
  return 0;
}
