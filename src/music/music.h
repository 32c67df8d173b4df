// The music module: OPL2 register access, the built-in instruments, channel levels and
// silencing, and the tick-driven sequencer that plays byte streams on the channels.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace platform {
class Machine;
}

namespace music {

// The OPL2's nine melodic channels.
inline constexpr int channelCount = 9;

// The stream bytes that are no field of a note event: a channel's end, a jump (the next byte is
// where in the stream it goes on), and a duration of 255 ticks or more (the next byte adds).
inline constexpr uint8_t endByte = 0x00;
inline constexpr uint8_t jumpByte = 0x5C;
inline constexpr uint8_t extendedDuration = 0xFF;

// Modulator operator offset of each channel; the carrier's is always 3 more.
inline constexpr std::array<uint8_t, channelCount> operatorOffsets = {0x00, 0x01, 0x02, 0x08, 0x09,
                                                                      0x0A, 0x10, 0x11, 0x12};

// An instrument: eleven raw register values, in this order.
struct Instrument {
  uint8_t modChar;             // 0x20 + op: tremolo, vibrato, sustain, KSR, multiplier
  uint8_t carChar;             // 0x23 + op
  uint8_t modLevel;            // 0x40 + op: key-scale level and total level; not written on load
  uint8_t carLevel;            // 0x43 + op: only its key-scale bits are ever used
  uint8_t modAttackDecay;      // 0x60 + op
  uint8_t carAttackDecay;      // 0x63 + op
  uint8_t modSustainRelease;   // 0x80 + op
  uint8_t carSustainRelease;   // 0x83 + op
  uint8_t modWave;             // 0xE0 + op
  uint8_t carWave;             // 0xE3 + op
  uint8_t feedbackConnection;  // 0xC0 + channel: feedback, and bit 0 set for additive
};

// The 14 built-in instruments, 'A' to 'N'.
extern const std::array<Instrument, 14> instrumentTable;

// F-numbers of the note letters 'a' to 'l', twelve rising semitones.
extern const std::array<uint16_t, 12> noteFNumbers;

// The tune played on channel 0, looping for ever.
extern const std::array<uint8_t, 82> builtinSong;

class Music {
 public:
  explicit Music(platform::Machine& machine) : machine_(machine) {}
  Music(const Music&) = delete;
  Music& operator=(const Music&) = delete;

  // Set by the program before initMusic and not changed afterwards. A stream is program data:
  // the sequencer trusts its format, and a byte that breaks it (or a read past its end) is
  // the fatal range error, never a read outside it.
  uint8_t musicChannelCount = 0;
  std::array<std::span<const uint8_t>, channelCount> channelStream{};

  uint8_t musicEnabled = 0;
  uint8_t musicBusy = 0;
  std::array<uint16_t, channelCount> channelPosition{};
  std::array<int16_t, channelCount> channelWait{};
  std::array<uint8_t, channelCount> channelKeyBlock{};                   // key-on bit | block << 2
  std::array<std::array<uint8_t, 2>, channelCount> channelLevelBytes{};  // modulator, carrier
  std::array<uint8_t, channelCount> channelAdditive{};

  // One register write with the delays the chip needs: address, six reads of the address
  // port, data, 36 reads of the data port. Never interleaved with another: the program calls
  // it before the timer runs, inside the timer interrupt, and after the music is disabled.
  void oplWrite(uint8_t reg, uint8_t value);
  // The instrument's timbre into the channel; its levels only at the next setChannelLevel.
  void loadInstrument(uint8_t channel, uint8_t letter);
  // level 0 is the loudest, 63 the quietest. An FM channel keeps its modulator's own level.
  void setChannelLevel(uint8_t channel, uint8_t level);

  // Before the timer service is installed, after musicChannelCount and channelStream.
  void initMusic();
  // At exit, while the timer service still runs: disables the sequencer, then mutes and keys
  // off each channel in use.
  void silenceMusic();
  // Once per timer tick, with interrupts disabled.
  void musicTick();

 private:
  // True when the event was an end of stream.
  bool readEvent(uint8_t channel);
  uint8_t streamByte(uint8_t channel, uint16_t position) const;
  static uint8_t checkedChannel(uint8_t channel);

  platform::Machine& machine_;
};

}  // namespace music
