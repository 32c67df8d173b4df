// The page's entry points: the page's host and a session on it, and what the page tells the
// running game.
#include <emscripten.h>

#include <cstdint>
#include <iostream>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>

#include "app/explained_run.h"
#include "app/session.h"
#include "hosts/common/input/set_one_keys.h"
#include "hosts/common/picture/viewport.h"
#include "hosts/common/time/machine_time.h"
#include "hosts/web/web_host.h"

// clang-format off
EM_JS(void, tarnbel_page_output, (const char* text, int length), {
  Module.page.output(UTF8ToString(text, length));
});
EM_JS(void, tarnbel_page_frame_shown, (uint32_t frame), { Module.page.frameShown(frame); });
EM_JS(void, tarnbel_page_explain, (const char* line, int ending), {
  Module.page.explain(UTF8ToString(line), ending !== 0);
});
// clang-format on

namespace {

// Standard output of the machine, to the page's console as it comes.
class PageOutput : public std::streambuf {
 protected:
  int_type overflow(int_type c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    tarnbel_page_output(&ch, 1);
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    tarnbel_page_output(s, static_cast<int>(n));
    return n;
  }
};

// The game running now, for the calls the page makes between its ticks.
hosts::WebHost* runningHost = nullptr;
const std::ostringstream* runningRecording = nullptr;
std::string recordingCopy;

}  // namespace

extern "C" {

// Plays the world in /world until it ends and returns the exit code. With `pauseFrame` not 0,
// the machine holds after that frame until the page resumes it, so that the frame can be
// looked at.
EMSCRIPTEN_KEEPALIVE int tarnbel_run(uint32_t pauseFrame) {
  hosts::WebHost host;
  PageOutput output;
  std::ostream pageConsole(&output);
  std::ostringstream recording;
  runningHost = &host;
  runningRecording = &recording;
  app::SessionOptions options;
  options.dataFolder = "/world";
  options.recordTo = &recording;
  options.framePresented = [&](uint32_t frame) {
    tarnbel_page_frame_shown(frame);
    if (frame == pauseFrame) host.pauseAtNextWait();
  };
  // What the world's files look like and what the end means, in the desktop's words, for the
  // page to show beside the program's own output, which goes to the page's console with the
  // reason of a stopped machine.
  const int code =
      app::runExplained(host, std::move(options), {.dataPlace = std::string("the page's world")},
                        pageConsole, pageConsole,
                        [](const std::string& line, bool ending) {
                          tarnbel_page_explain(line.c_str(), ending ? 1 : 0);
                        })
          .code;
  recordingCopy = recording.str();
  runningHost = nullptr;
  runningRecording = nullptr;
  return code;
}

// Machine time for the page's clock and sound: PIT clocks a second, the chip's sample rate.
EMSCRIPTEN_KEEPALIVE uint32_t tarnbel_pit_clock_hz() {
  return hosts::pitClockHz;
}
EMSCRIPTEN_KEEPALIVE uint32_t tarnbel_opl_chip_rate_hz() {
  return hosts::oplChipRateHz;
}

// The hosts' key table, for the page to find a KeyboardEvent.code's place in it.
EMSCRIPTEN_KEEPALIVE int tarnbel_key_count() {
  return static_cast<int>(hosts::keyCount());
}
EMSCRIPTEN_KEEPALIVE const char* tarnbel_key_web_code(int index) {
  static std::string code;
  code = std::string(hosts::keyAt(static_cast<std::size_t>(index)).webCode);
  return code.c_str();
}

EMSCRIPTEN_KEEPALIVE void tarnbel_key(int index, int down) {
  if (runningHost) runningHost->keys().keyChanged(static_cast<std::size_t>(index), down != 0);
}
EMSCRIPTEN_KEEPALIVE void tarnbel_release_keys() {
  if (runningHost) runningHost->keys().releaseHeldKeys();
}
EMSCRIPTEN_KEEPALIVE void tarnbel_quit() {
  if (runningHost) runningHost->keys().requestQuit();
}

// Where the frame goes in a drawable of `width` x `height` screen pixels, as in the desktop's
// window: x, y, width and height, valid until the next call.
EMSCRIPTEN_KEEPALIVE const int* tarnbel_frame_viewport(int width, int height, int aspect) {
  static int rect[4];
  const hosts::Rect r = hosts::frameViewport(width, height, aspect != 0);
  rect[0] = r.x;
  rect[1] = r.y;
  rect[2] = r.w;
  rect[3] = r.h;
  return rect;
}

// The input so far as a recording (the replay format of every host), valid until the next
// call.
EMSCRIPTEN_KEEPALIVE const char* tarnbel_recording() {
  if (runningRecording) recordingCopy = runningRecording->str();
  return recordingCopy.c_str();
}

}  // extern "C"
