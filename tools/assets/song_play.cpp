// The song player: a Machine, the music module and the timer service, nothing else.
#include "assets/song_play.h"

#include <optional>

#include "core/runtime_error.h"
#include "input/timer.h"
#include "music/music.h"
#include "platform/machine.h"

namespace assets {
namespace {

// Virtual time with no input: each halt goes straight to the next tick.
class SongHost : public platform::Host {
 public:
  explicit SongHost(hosts::SoundRecorder& recorder) : recorder_(recorder) {}
  void waitForTick(const platform::Machine&, uint64_t) override {}
  void collectInput(uint32_t, std::vector<platform::InputEvent>&) override {}
  bool joystickAttached() const override { return false; }
  void oplWrite(const platform::OplWrite& write) override {
    ++writes;
    recorder_.write(write);
  }
  std::size_t writes = 0;

 private:
  hosts::SoundRecorder& recorder_;
};

}  // namespace

SongPlayResult playSong(const std::vector<std::vector<uint8_t>>& channels, uint32_t ticks,
                        const hosts::SoundFilePaths& paths) {
  hosts::SoundRecorder recorder(paths, hosts::defaultOplEmulator);
  SongHost host(recorder);
  platform::Machine machine(host);
  music::Music music(machine);
  input::Timer timer(machine, [&music] { music.musicTick(); });
  SongPlayResult result;
  try {
    music.musicChannelCount = static_cast<uint8_t>(channels.size());
    for (std::size_t ch = 0; ch < channels.size() && ch < music::channelCount; ++ch)
      music.channelStream[ch] = channels[ch];
    music.initMusic();
    // The game's timer: vector 8 to the service, the PIT at about 100 Hz.
    timer.oldTimerVector = machine.vector(8);
    machine.setVector(8, machine.defineCode("timerService", [&timer] { timer.timerService(); }));
    machine.outb(0x43, 0x34);
    machine.outb(0x40, static_cast<uint8_t>(input::Timer::timerDivisor & 0xFF));
    machine.outb(0x40, static_cast<uint8_t>(input::Timer::timerDivisor >> 8));
    while (machine.ticks() < ticks) machine.halt();
    music.silenceMusic();
  } catch (const core::Termination& t) {
    result.runtimeError = t.exitCode;
  }
  result.ticks = machine.ticks();
  result.oplWrites = host.writes;
  const std::vector<files::OutputError> failed = recorder.finish(machine.nowClocks());
  if (!failed.empty()) throw failed.front();
  return result;
}

}  // namespace assets
