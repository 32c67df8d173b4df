// OPL2 register access, instruments, channel levels, and the module's start and stop.
#include <algorithm>

#include "core/fatal_sites.h"
#include "core/runtime_error.h"
#include "music/music.h"
#include "platform/machine.h"

namespace music {

uint8_t Music::checkedChannel(uint8_t channel) {
  if (channel >= channelCount)
    core::raiseRuntimeError(core::RuntimeError::rangeCheck, core::fatalSite::musicChannel);
  return channel;
}

void Music::oplWrite(uint8_t reg, uint8_t value) {
  // No status polling: the reads are the delays the chip needs after each half of the write.
  machine_.outb(platform::Opl::addressPort, reg);
  for (int i = 0; i < 6; ++i) machine_.inb(platform::Opl::addressPort);
  machine_.outb(platform::Opl::dataPort, value);
  for (int i = 0; i < 36; ++i) machine_.inb(platform::Opl::dataPort);
}

void Music::loadInstrument(uint8_t channel, uint8_t letter) {
  const uint8_t op = operatorOffsets[checkedChannel(channel)];
  if (letter < 'A' || letter >= 'A' + instrumentTable.size())
    core::raiseRuntimeError(core::RuntimeError::rangeCheck, core::fatalSite::musicInstrument);
  const Instrument& rec = instrumentTable[letter - 'A'];
  channelLevelBytes[channel] = {rec.modLevel, rec.carLevel};
  channelAdditive[channel] = rec.feedbackConnection & 1;
  // The levels are not written: the channel keeps sounding at its old ones until the next
  // volume or rest sets them from the new instrument's bytes.
  oplWrite(0x20 + op, rec.modChar);
  oplWrite(0x60 + op, rec.modAttackDecay);
  oplWrite(0x80 + op, rec.modSustainRelease);
  oplWrite(0xE0 + op, rec.modWave);
  oplWrite(0x23 + op, rec.carChar);
  oplWrite(0x63 + op, rec.carAttackDecay);
  oplWrite(0x83 + op, rec.carSustainRelease);
  oplWrite(0xE3 + op, rec.carWave);
  oplWrite(0xC0 + channel, rec.feedbackConnection);
}

void Music::setChannelLevel(uint8_t channel, uint8_t level) {
  const uint8_t op = operatorOffsets[checkedChannel(channel)];
  const auto [m, c] = channelLevelBytes[channel];
  // In FM the modulator's level is part of the timbre; only an additive channel's modulator
  // is heard, and so only then is its loudness changed.
  oplWrite(0x40 + op, channelAdditive[channel] == 1 ? static_cast<uint8_t>((m & 0xC0) | level) : m);
  oplWrite(0x43 + op, static_cast<uint8_t>((c & 0xC0) | level));
}

void Music::initMusic() {
  oplWrite(0x08, 0x00);  // composite sine mode off, note select 0
  oplWrite(0x01, 0x20);  // waveform select on, so that the 0xE0 registers count
  oplWrite(0xBD, 0xDF);  // deep tremolo and vibrato, rhythm mode off
  channelPosition.fill(0);
  channelWait.fill(0);
  // Key blocks and instrument memory are left as they are: a note before a channel's first
  // octave field gets no key-on bit.
  musicEnabled = musicChannelCount > 0 ? 1 : 0;
}

void Music::silenceMusic() {
  musicEnabled = 0;  // from here on a tick returns before touching the chip
  // At most the chip's nine channels: a count past them has already been reported by the
  // tick, and the exit handler this runs in must go on to restore the machine.
  const int inUse = std::min<int>(musicChannelCount, channelCount);
  for (int ch = 0; ch < inUse; ++ch) {
    setChannelLevel(static_cast<uint8_t>(ch), 63);
    oplWrite(static_cast<uint8_t>(0xB0 + ch), 0x00);  // key off, block and F-number high 0
  }
}

}  // namespace music
