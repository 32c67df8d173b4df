// The sequencer: each tick, every channel in use waits or reads its next event.
#include "core/fatal_sites.h"
#include "core/runtime_error.h"
#include "music/music.h"

namespace music {

uint8_t Music::streamByte(uint8_t channel, uint16_t position) const {
  const std::span<const uint8_t> stream = channelStream[channel];
  if (position >= stream.size())
    core::raiseRuntimeError(core::RuntimeError::rangeCheck, core::fatalSite::musicStream);
  return stream[position];
}

void Music::musicTick() {
  if (musicBusy || !musicEnabled) return;
  musicBusy = 1;
  for (uint8_t ch = 0; ch < musicChannelCount; ++ch) {
    checkedChannel(ch);
    bool ended = false;
    if (channelWait[ch] == 0) ended = readEvent(ch);
    // An end of stream leaves its wait at 1 for this tick, so the end byte is read again on
    // every second tick.
    if (!ended && channelWait[ch] > 0) --channelWait[ch];
  }
  musicBusy = 0;
}

bool Music::readEvent(uint8_t ch) {
  uint16_t p = channelPosition[ch];
  auto next = [&] {
    const uint8_t b = streamByte(ch, p);
    p = static_cast<uint16_t>(p + 1);
    return b;
  };
  uint8_t b = next();
  // Every event starts with a key-off, even an end of stream, so that a repeated note is
  // struck again.
  oplWrite(static_cast<uint8_t>(0xB0 + ch), 0x00);
  if (b == endByte) {
    // The position stays on the end byte: the channel never advances again.
    ++channelWait[ch];
    return true;
  }
  if (b == jumpByte) {
    // The byte at the target is this event's next field: never an end or another jump.
    p = next();
    b = next();
  }
  if (b >= 'A' && b <= 'Z') {
    loadInstrument(ch, b);
    b = next();
  }
  if (b < 0x08) {
    channelKeyBlock[ch] = static_cast<uint8_t>(0x20 | (b << 2));
    b = next();
  }
  if (b < 0x40) {
    setChannelLevel(ch, static_cast<uint8_t>(63 - b));
    b = next();
  }
  if (b > 'l') {
    // A rest: no release left ringing, the channel drops to silence at once.
    setChannelLevel(ch, 63);
  } else {
    if (b < 'a')
      core::raiseRuntimeError(core::RuntimeError::rangeCheck, core::fatalSite::musicNote);
    const uint16_t f = noteFNumbers[b - 'a'];
    oplWrite(static_cast<uint8_t>(0xA0 + ch), static_cast<uint8_t>(f & 0xFF));
    oplWrite(static_cast<uint8_t>(0xB0 + ch), static_cast<uint8_t>(channelKeyBlock[ch] | (f >> 8)));
  }
  const uint8_t d = next();
  channelWait[ch] = static_cast<int16_t>(d < extendedDuration ? d : 255 + next());
  channelPosition[ch] = p;
  return false;
}

}  // namespace music
