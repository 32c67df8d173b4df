// The program driver.
#include "driver/program.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "actors/drawing.h"
#include "actors/start_table.h"
#include "core/bytes.h"
#include "core/fatal_sites.h"
#include "graphics/frame.h"

namespace driver {
namespace {

// The machine places the handlers the program defines in the driver's code segment.
static_assert(core::codeSegment::driver == platform::Machine::programCodeSegment);
// A frame spans ticksPerFrame ticks: the frames drawn whole again before the picture is seen
// are at least two.
static_assert(graphics::Video::seenLeadTicks >= 2 * ticksPerFrame);

}  // namespace

Program::Program(platform::Machine& machine, ProgramOptions options)
    : video(machine),
      level(machine),
      sprites(machine),
      text(machine.vga().memory()),
      music(machine),
      timer(machine, [this] { music.musicTick(); }),
      keyboard(machine),
      joystick(machine),
      timerServiceAddress(machine.defineCode("timerService", [this] { timer.timerService(); })),
      keyboardHandlerAddress(
          machine.defineCode("keyboardHandler", [this] { keyboard.keyboardHandler(); })),
      exitHandlerAddress(machine.defineCode("exitHandler", [this] { exitHandler(); })),
      machine_(machine),
      options_(std::move(options)) {}

int Program::run() {
  return machine_.runtime().run([this] {
    engineInit();
    startUp();
    frameLoop();
    machine_.runtime().halt(0);
  });
}

void Program::engineInit() {
  platform::Runtime& runtime = machine_.runtime();
  level.levelMap = runtime.allocate(graphics::mapBytes, core::fatalSite::levelMapAllocation);
  level.tileBlock =
      runtime.allocate(graphics::tileBlockBytes, core::fatalSite::tileBlockAllocation);
  video.backgroundBuffer =
      runtime.allocate(graphics::frameBytes, core::fatalSite::backgroundAllocation);
  video.backBuffer = runtime.allocate(graphics::frameBytes, core::fatalSite::backBufferAllocation);
  music.musicChannelCount = 1;
  music.channelStream[0] = music::builtinSong;
  music.initMusic();  // Enables the music; nothing sounds until the timer steps it.
}

void Program::loadLevel() {
  level.load(levelFileName, video.levelPalette.data());
}

void Program::loadWorld() {
  platform::Dos& dos = machine_.dos();
  // Opened as the sprite library is, for reading only.
  const auto opened = dos.open(worldFileName, platform::DosAccess::read);
  if (opened.error == platform::DosError::fileNotFound) return;  // the demo's own world
  auto refuse = [this](std::string why) { refuseWorld(std::move(why)); };
  auto dosFault = [](const char* what, platform::DosError error) {
    return std::string("it could not be ") + what + " (DOS error " +
           std::to_string(static_cast<unsigned>(error)) + ")";
  };
  if (!opened.ok()) refuse(dosFault("opened", opened.error));
  const uint16_t handle = opened.value;
  const auto size = dos.fileSize(handle);
  if (!size.ok()) {
    dos.close(handle);
    refuse(dosFault("measured", size.error));
  }
  auto tooLarge = [&size](size_t most) {
    return "it is " + std::to_string(size.value) + " bytes, more than a world file can be (" +
           std::to_string(most) + ")";
  };
  if (size.value > maxWorldReadBytes) {
    dos.close(handle);
    refuse(tooLarge(maxWorldReadBytes));
  }
  std::vector<uint8_t> bytes(size.value);
  // DOS reads at most 65535 bytes at a time.
  for (size_t done = 0; done < bytes.size();) {
    const auto count = static_cast<uint16_t>(std::min<size_t>(bytes.size() - done, 0xFFFF));
    const auto got = dos.read(handle, bytes.data() + done, count);
    if (!got.ok() || got.value == 0) {
      dos.close(handle);
      refuse(got.ok() ? "it ended after " + std::to_string(done) + " of its " +
                            std::to_string(bytes.size()) + " bytes"
                      : dosFault("read", got.error));
    }
    done += got.value;
  }
  dos.close(handle);  // A failure to close changes nothing.
  // Only version 2 may be larger than the version 1 layout allows; a version 1 file over
  // that is refused as it always was.
  if (bytes.size() > maxWorldFileBytes && core::peek16(bytes.data() + 8) != worldLogicVersion)
    refuse(tooLarge(maxWorldFileBytes));
  try {
    worldFile = parseWorldFile(bytes);
  } catch (const WorldFileError& e) {
    refuse("at byte " + std::to_string(e.offset) + ": " + e.what());
  }
  // The world's song replaces the built-in one before the timer first steps the music; the
  // positions and waits initMusic cleared are still clear.
  music.musicChannelCount = static_cast<uint8_t>(worldFile->channels.size());
  music.channelStream.fill({});
  for (size_t ch = 0; ch < worldFile->channels.size(); ++ch)
    music.channelStream[ch] = worldFile->channels[ch];
  music.musicEnabled = music.musicChannelCount > 0 ? 1 : 0;
}

void Program::refuseWorld(std::string why) {
  worldFault = std::move(why);
  machine_.runtime().halt(worldRefusedExitCode);
}

void Program::startUp() {
  loadLevel();
  sprites.loadSpriteLibrary(spriteFileName);  // Success or not, start-up goes on.
  loadWorld();
  sprites.setSpriteOrigin(video.backBuffer, graphics::roomViewOrigin);
  joystick.calibrateJoystick();
  installHandlers();
  video.enterGraphicsMode();
  video.setBuiltinPalette();
  createActors();
  text.textPaper = 255;  // Paper pixels leave the picture as it is.
  text.textSurface = video.backBuffer;
  world.frame.drawCount = static_cast<uint8_t>(actorTable.count() - 1);  // the boomerang waits
  world.frame.currentRoomCol = -1;
}

void Program::createActors() {
  if (worldFile) {
    actors::createStartActors(actorTable, worldFile->actors);
  } else {
    actors::createStartActors(actorTable);
  }
  if (heroStart) {
    // As if the world had put him there: the room of the cell, his box on the cell.
    actors::Actor& hero = actorTable[1];
    const auto [col, row] = *heroStart;
    hero.roomCol = static_cast<int16_t>(col - col % graphics::roomColumns);
    hero.roomRow = static_cast<int16_t>(row - row % graphics::roomRows);
    hero.x = static_cast<int16_t>(col % graphics::roomColumns * actors::boxPixels);
    hero.y = static_cast<int16_t>(row % graphics::roomRows * actors::boxPixels);
  }
  // What the actors see of the engine from here on; the controls follow every frame.
  platform::Runtime& runtime = machine_.runtime();
  world.levelMap = level.levelMap;
  world.boomerangIndex = actorTable.count();
  world.boomerang = &actorTable[actorTable.count()];
  world.random = [&runtime](uint16_t bound) { return runtime.random(bound); };
  world.sprites = &sprites;
  world.text = &text;
  world.labels = &labels;
  if (worldFile && worldFile->version == worldLogicVersion) events.emplace(*worldFile);
}

actors::Controls Program::readControls() const {
  return {
      .keyTable = keyboard.keyTable,
      .joystickUp = joystick.joystickUp(),
      .joystickDown = joystick.joystickDown(),
      .joystickLeft = joystick.joystickLeft(),
      .joystickRight = joystick.joystickRight(),
      .joystickButton1 = joystick.joystickButton1(),
  };
}

void Program::installHandlers() {
  level.fillCellOffsets();
  keyboard.keyTable.clear();
  platform::Runtime& runtime = machine_.runtime();
  savedExitSlot = runtime.exitSlot;
  runtime.exitSlot = exitHandlerAddress;
  platform::Dos& dos = machine_.dos();
  timer.oldTimerVector = dos.getVector(8);
  dos.setVector(8, timerServiceAddress);
  // Channel 0, low then high byte, mode 2, binary: 11931 clocks, about 100.007 Hz.
  machine_.outb(platform::Pit::controlPort, 0x34);
  machine_.outb(platform::Pit::channel0Port, input::Timer::timerDivisor & 0xFF);
  machine_.outb(platform::Pit::channel0Port, input::Timer::timerDivisor >> 8);
  keyboard.oldKeyboardVector = dos.getVector(9);
  dos.setVector(9, keyboardHandlerAddress);
}

void Program::frameLoop() {
  for (;;) {
    frameStep();
    // The CPU halts until the next interrupt; a tick falling between the test and the reset
    // is lost, as it always was.
    while (!frameTicksPassed()) machine_.halt();
    if (!endFrame()) break;
  }
}

void Program::frameStep() {
  ++frame;
  if (events && events->ending) {
    endingFrame();
    return;
  }
  const actors::Actor& hero = actorTable[1];
  actors::FrameState& state = world.frame;
  if (state.currentRoomCol != hero.roomCol || state.currentRoomRow != hero.roomRow) {
    // The hero never leaves the map, so the room is always one drawRoom can paint.
    state.currentRoomCol = hero.roomCol;
    state.currentRoomRow = hero.roomRow;
    level.drawRoom(static_cast<uint16_t>(state.currentRoomCol),
                   static_cast<uint16_t>(state.currentRoomRow), video.backgroundBuffer);
  }
  video.restoreBackground();
  actors::drawActors(actorTable, world);
  video.presentFrame();
  if (options_.framePresented) options_.framePresented(frame);
  joystick.readJoystick();
  // Nothing changes the keys or the stick while the actors think: interrupts come only
  // while the loop waits for the frame's ticks.
  world.controls = readControls();
  // The boomerang, the last actor, never thinks: the hero's think flies it.
  for (uint8_t i = 1; i < actorTable.count(); ++i)
    if (!world.hidden[i]) actorTable[i].think(world);
  if (events) runEvents();
}

void Program::runEvents() {
  // After every think and before the wait, so that the events see the frame's moves and a
  // recording replays them exactly.
  EventEngine engine{actorTable, world, level, video, music};
  events->runFrame(engine);
}

void Program::endingFrame() {
  if (!endingDrawn_) {
    endingDrawn_ = true;
    const std::string& closingText = *events->ending;
    std::fill_n(video.backBuffer, graphics::frameBytes, uint8_t{0});
    // One line per '\n', each centred, the block centred on the screen.
    std::vector<core::ShortString> lines;
    for (size_t from = 0;;) {
      const size_t to = closingText.find('\n', from);
      lines.emplace_back(std::string_view(closingText).substr(from, to - from));
      if (to == std::string::npos) break;
      from = to + 1;
    }
    const int top = (graphics::frameHeight - static_cast<int>(lines.size()) * endingLineRows) / 2;
    text.textInk = 15;
    for (size_t i = 0; i < lines.size(); ++i) {
      const int left = (graphics::frameWidth - text.textWidth(lines[i])) / 2;
      text.drawText(static_cast<uint16_t>(std::max(0, left)),
                    static_cast<uint16_t>(std::max(0, top + static_cast<int>(i) * endingLineRows)),
                    lines[i]);
    }
  }
  video.presentFrame();
  if (options_.framePresented) options_.framePresented(frame);
}

bool Program::endFrame() {
  if (endingDrawn_) endingHeldTicks_ += timer.frameTicks;
  timer.frameTicks = 0;
  if (keyboard.keyTable.isDown(input::scan::escape)) return false;
  if (joystick.joystickButton2()) return false;
  if (endingDrawn_ && endingHeldTicks_ >= endingHoldTicks) return false;
  return frame != options_.lastFrame;
}

void Program::exitHandler() {
  music.silenceMusic();
  machine_.runtime().exitSlot = savedExitSlot;
  machine_.outb(platform::Pit::controlPort, 0x34);
  machine_.outb(platform::Pit::channel0Port, 0x00);
  machine_.outb(platform::Pit::channel0Port, 0x00);
  platform::Dos& dos = machine_.dos();
  dos.setVector(8, timer.oldTimerVector);
  dos.setVector(9, keyboard.oldKeyboardVector);
  machine_.int10(0x0003);
  dos.printString(farewellMessage);
}

}  // namespace driver
