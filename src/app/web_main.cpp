// The page's entry points: the page's host and a session on it, stepped by the page's own loop,
// and what the page tells the running game.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "app/explained_run.h"
#include "app/saves.h"
#include "app/session.h"
#include "app/start_cell.h"
#include "app/watch_run.h"
#include "graphics/level.h"
#include "hosts/common/input/catch_up_host.h"
#include "hosts/common/input/recording.h"
#include "hosts/common/input/set_one_keys.h"
#include "hosts/common/picture/viewport.h"
#include "hosts/common/time/machine_time.h"
#include "hosts/web/web_host.h"
#include "platform/machine.h"

// clang-format off
EM_JS(void, tarnbel_page_output, (const char* text, int length), {
  Module.page.output(UTF8ToString(text, length));
});
EM_JS(void, tarnbel_page_frame_shown, (uint32_t frame), { Module.page.frameShown(frame); });
EM_JS(void, tarnbel_page_paused, (), { Module.page.paused(); });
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

// The page gets its event loop back at least this often even when the machine is behind, so
// it can still draw, take keys and make sound.
constexpr double maxRunWithoutYieldMs = 50.0;

// The game running now, between the page's calls.
struct Game {
  hosts::WebHost host;
  PageOutput output;
  std::ostream console{&output};
  std::ostringstream recording;  // the input so far, for the page's download
  uint32_t pauseFrame = 0;
  bool paused = false;
  int refusedCode = 0;  // a start the world refuses: the game ends with it before it plays
  std::string world;    // the key of the world's files, which its saves name
  std::optional<hosts::CatchUpHost> catchUp;  // in front of the host, taking up a game again
  std::optional<app::ExplainedRun> run;
};
std::unique_ptr<Game> game;
std::string recordingCopy;
std::string lastSave;         // the save of the game that ended last, "" when it ended otherwise
bool lastWorldEnded = false;  // the game that ended last reached its world's ending
std::string saveCopy;

// What a page's save is called in what the game says of it.
constexpr const char* pageSaveName = "the page's save";

// The save of a game of `world` whose input (a recording's text) reached `ticks`: what came
// before a quit; "" when that is no input at all, a game nobody played, which the page neither
// keeps nor lets replace a save of one that was.
std::string pageSave(const std::string& world, const std::string& input, uint32_t ticks) {
  std::istringstream in(input);
  try {
    const app::KeptInput kept =
        app::inputBeforeQuit(hosts::parseRecording(in, "the session's input"), ticks);
    return kept.input.events.empty() ? std::string()
                                     : app::formatSave(world, kept.tick, kept.input);
  } catch (const hosts::RecordingError&) {
    return {};  // the session's own recording, unreadable: a fault of ours, and no save
  }
}

}  // namespace

extern "C" {

// Sets up a game of the world in /world, which the page's loop then plays with tarnbel_step.
// With `pauseFrame` not 0, the machine holds after that frame until tarnbel_resume, so that
// the frame can be looked at. With `startCol` and `startRow` not negative (?start=COL,ROW),
// the hero starts on that cell; a wall or a cell off the map is said in the console, and the
// game ends with 2, as the desktop's --start does.
//
// With `resumeTick` not negative, the game takes up a game the page played before (a world
// given again, or Backspace): its input, the recording in /resume.txt, is replayed at full
// speed before play goes on live, to the tick after `resumeTick` and every input taken, or
// with `resumeFlags` & 1 (a step back) to stepBackTicks earlier, the keys then held let go.
// With `resumeFlags` & 2 (the game taken up was held) the machine holds after the frame
// that went on live, until tarnbel_resume.
// With `resumeFlags` & 4, /resume.txt is a save the page kept (Continue): the game goes on from
// it as --continue does, from its start and to after its tick, when it was made on this world;
// else the console says why and the game starts anew. `resumeTick` is then not read.
EMSCRIPTEN_KEEPALIVE void tarnbel_start(uint32_t pauseFrame, int32_t startCol, int32_t startRow,
                                        int32_t resumeTick, int32_t resumeFlags) {
  const bool stepBack = (resumeFlags & 1) != 0;
  game = std::make_unique<Game>();
  Game& g = *game;
  g.pauseFrame = pauseFrame;
  lastSave.clear();
  lastWorldEnded = false;
  app::SessionOptions options;
  // The world's folder looked at once: the start's check, the warnings and the machine.
  options.data = app::findDataFiles("/world");
  g.world = app::worldHash(app::dataFilesOf(options.data));
  platform::Host* front = &g.host;
  std::optional<hosts::StartCell> savedStart;
  if (resumeTick >= 0 && (resumeFlags & 4) != 0) {
    std::ifstream in("/resume.txt", std::ios::binary);
    if (std::optional<app::Save> save = app::saveOfWorld(in, pageSaveName, g.world, g.console)) {
      savedStart = save->input.start;
      const uint32_t liveTick = app::liveTickOf(*save);
      front = &g.catchUp.emplace(g.host, std::move(save->input), liveTick);
    }
    g.console.flush();
  } else if (resumeTick >= 0) {
    try {
      hosts::Recording before = hosts::loadRecording("/resume.txt");
      const auto now = static_cast<uint32_t>(resumeTick);
      uint32_t liveTick = 0;
      if (stepBack) {
        liveTick = now >= app::stepBackTicks ? now - app::stepBackTicks + 1 : 0;
      } else {
        liveTick = now + 1;
        if (!before.events.empty()) liveTick = std::max(liveTick, before.events.back().tick + 1);
      }
      front = &g.catchUp.emplace(g.host, std::move(before), liveTick, stepBack);
    } catch (const std::exception& e) {
      // The page's own recording: a fault of ours. The game starts afresh.
      g.console << "tarnbel: internal error: " << e.what() << "\n";
      g.console.flush();
    }
  }
  if (g.catchUp && (resumeFlags & 4) != 0) {
    // A save goes on from where its session began, whatever ?start asks.
    options.heroStart = savedStart;
  } else if (startCol >= 0 && startRow >= 0) {
    const hosts::StartCell cell{static_cast<uint16_t>(std::min(startCol, 65535)),
                                static_cast<uint16_t>(std::min(startRow, 65535))};
    const std::vector<uint8_t>& level = options.data.levelStart;
    if (const std::optional<std::string> fault = app::startFault(level, cell)) {
      g.console << "tarnbel: ?start=" << cell.col << "," << cell.row << ": " << *fault << "\n";
      g.console.flush();
      g.refusedCode = 2;
      return;
    }
    options.heroStart = cell;
  }
  options.recordTo = &g.recording;
  options.framePresented = [](uint32_t frame) { tarnbel_page_frame_shown(frame); };
  // What the world's files look like and what the end means, in the desktop's words, for the
  // page to show beside the program's own output, which goes to the page's console with the
  // reason of a stopped machine.
  g.run.emplace(*front, std::move(options),
                app::ExitContext{.dataPlace = std::string("the page's world")}, g.console,
                g.console, [](const std::string& line, bool ending) {
                  tarnbel_page_explain(line.c_str(), ending ? 1 : 0);
                });
  if (!g.catchUp) return;
  bool going = true;
  while (going && !g.catchUp->live()) going = g.run->stepFrame();
  // A run that ended on the way is told by the next step.
  if (going && (resumeFlags & 2) != 0) {
    g.paused = true;
    tarnbel_page_paused();
  }
}

// Machine time so far, in ticks: where a game taken up again goes on from.
EMSCRIPTEN_KEEPALIVE int32_t tarnbel_ticks() {
  if (!game || !game->run) return 0;
  return static_cast<int32_t>(game->run->session().ticks());
}

// Plays the frames due by page time `nowMs` (performance.now()), from the page's animation
// frame or timer: -1 while the game goes on, its exit code once it has ended.
EMSCRIPTEN_KEEPALIVE int tarnbel_step(double nowMs) {
  if (!game) return 0;
  Game& g = *game;
  if (g.refusedCode != 0) {
    const int code = g.refusedCode;
    recordingCopy.clear();
    game.reset();
    return code;
  }
  bool going = true;
  const double startMs = nowMs;
  while (!g.paused) {
    // A frame starts once the page's clock has reached the machine's time; the ticks of its
    // wait follow at once, in a burst, their input fresher than it would be at their times.
    const platform::Machine* machine = g.run->session().machine();
    if (machine && g.host.dueMs(*machine, machine->nowClocks(), nowMs) > nowMs) break;
    going = g.run->stepFrame();
    if (!going) break;
    if (g.run->session().result().framesPresented == g.pauseFrame) {
      g.paused = true;
      tarnbel_page_paused();
    }
    nowMs = hosts::pageNowMs();
    if (nowMs - startMs >= maxRunWithoutYieldMs) break;
  }
  if (going) {
    g.host.syncSound(*g.run->session().machine());
    return -1;
  }
  const app::SessionResult& result = g.run->session().result();
  recordingCopy = g.recording.str();
  // A game that ended well is kept as the desktop keeps it: what came before the quit; one the
  // game refused or ended with an error would only end so again, and one that reached its
  // world's ending would only replay to it.
  lastWorldEnded = result.worldEnded;
  if (result.programEnded && result.programCode == 0 && !result.worldEnded)
    lastSave = pageSave(g.world, recordingCopy, g.run->session().ticks());
  const int code = result.code;
  game.reset();
  return code;
}

// The page time at which the game's next frame is due, for a page without animation frames.
EMSCRIPTEN_KEEPALIVE double tarnbel_next_due_ms() {
  const double now = hosts::pageNowMs();
  if (!game || !game->run || !game->run->session().machine()) return now;
  const platform::Machine& machine = *game->run->session().machine();
  return game->host.dueMs(machine, machine.nowClocks(), now);
}

// Plays on after the frame tarnbel_start was asked to hold at.
EMSCRIPTEN_KEEPALIVE void tarnbel_resume() {
  if (game) game->paused = false;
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
  if (game) game->host.keys().keyChanged(static_cast<std::size_t>(index), down != 0);
}
EMSCRIPTEN_KEEPALIVE void tarnbel_release_keys() {
  if (game) game->host.keys().releaseHeldKeys();
}
EMSCRIPTEN_KEEPALIVE void tarnbel_quit() {
  if (game) game->host.keys().requestQuit();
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

// The key of the world in /world (its files' hash, as the desktop's saves and an exported
// page name it), valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* tarnbel_world_key() {
  static std::string key;
  key = app::worldHash(app::dataFilesOf(app::findDataFiles("/world")));
  return key.c_str();
}

// The save of the game running now (its input so far, less a quit, and its tick), or of the
// game that ended last when it ended well; "" when there is none, it holds no input or the game
// reached its world's ending. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* tarnbel_save() {
  if (game && game->run && game->run->session().result().worldEnded)
    saveCopy.clear();
  else if (game && game->run)
    saveCopy = pageSave(game->world, game->recording.str(), game->run->session().ticks());
  else
    saveCopy = game ? std::string() : lastSave;
  return saveCopy.c_str();
}

// 1 when the game running now, or else the one that ended last, has reached its world's
// ending: its save is then none, and the page removes the one it kept of the world.
EMSCRIPTEN_KEEPALIVE int tarnbel_world_ended() {
  if (game && game->run) return game->run->session().result().worldEnded ? 1 : 0;
  return !game && lastWorldEnded ? 1 : 0;
}

// The input so far as a recording (the replay format of every host), valid until the next
// call.
EMSCRIPTEN_KEEPALIVE const char* tarnbel_recording() {
  if (game) recordingCopy = game->recording.str();
  return recordingCopy.c_str();
}

}  // extern "C"
