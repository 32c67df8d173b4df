// What reaches the desktop's sound device, on SDL's disk driver, which writes every sample the
// device plays to a file.
#include "hosts/sdl/sdl_audio.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "hosts/common/time/machine_time.h"
#include "support/sound.h"
#include "support/test_level.h"

namespace hosts {
namespace {

// Loud from the first sample, at the rate it is made with.
class LoudRenderer : public OplRenderer {
 public:
  explicit LoudRenderer(uint32_t rateHz) : rateHz_(rateHz) {}
  uint32_t sampleRateHz() const override { return rateHz_; }
  void write(uint8_t /*reg*/, uint8_t /*value*/) override {}
  void render(int16_t* samples, std::size_t count) override {
    std::fill(samples, samples + count, int16_t{8000});
  }

 private:
  uint32_t rateHz_;
};

// The device is made for the renderer its rate asks for, with soxr only where that renderer
// makes another rate; it plays what the main flow renders, never running short; and stop() (the
// program's end) silences the device from its next buffer, not after the tune's latency: what is
// still queued never sounds.
TEST(SdlAudio, PlaysTheRendererMadeForTheDeviceAndStopSilencesItAtOnce) {
  testing_support::TempDir dir;
  const std::string raw = (dir.path() / "device.raw").string();
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  using namespace std::chrono_literals;
  for (const bool atDeviceRate : {true, false}) {
    SCOPED_TRACE(atDeviceRate ? "made at the device's rate" : "made at the chip's rate");
    uint32_t asked = 0;
    SdlAudio audio(
        [&](uint32_t deviceRateHz) {
          asked = deviceRateHz;
          return std::make_unique<LoudRenderer>(atDeviceRate ? deviceRateHz : oplChipRateHz);
        },
        100);
    ASSERT_TRUE(audio.open());
    EXPECT_EQ(asked, 48000u);
    EXPECT_EQ(audio.deviceRateHz(), 48000);
    EXPECT_EQ(audio.resampling(), !atDeviceRate);
    // The main flow renders once a frame, as the host does, up to machine time now.
    const auto begun = std::chrono::steady_clock::now();
    auto nowClocks = [&] {
      return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                       std::chrono::steady_clock::now() - begun)
                                       .count()) *
             pitClockHz / 1000000;
    };
    audio.render(0);
    audio.start();
    while (std::chrono::steady_clock::now() - begun < 400ms) {
      std::this_thread::sleep_for(40ms);
      audio.render(nowClocks());
    }
    audio.stop();
    EXPECT_EQ(audio.ring().underrunSamples(), 0u) << "the ring kept ahead of the device";
    std::this_thread::sleep_for(400ms);
    ASSERT_TRUE(audio.close(500ms));
    SDL_QuitSubSystem(SDL_INIT_AUDIO);

    const std::vector<int16_t> heard = testing_support::readRawSamples(raw);
    const auto lastLoud =
        std::find_if(heard.rbegin(), heard.rend(), [](int16_t s) { return s > 4000; });
    ASSERT_NE(lastLoud, heard.rend()) << "the device played the renderer";
    const auto silentAfter = static_cast<std::size_t>(lastLoud - heard.rbegin());
    // 400 ms of silence after the stop, but for the buffer the device was playing then and
    // the disk driver's own pace.
    const int buffer = audio.deviceBufferSamples();
    EXPECT_GE(silentAfter, std::size_t(48000 * 4 / 10 - 2 * buffer)) << heard.size();
    EXPECT_GE(heard.size() - silentAfter, std::size_t(buffer)) << "loud for a buffer at least";
  }
}

}  // namespace
}  // namespace hosts
