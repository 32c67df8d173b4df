// The finish check's witness: the engine stepped a frame at a time with the hero's keys
// chosen between frames, each happening walked to on the map as it then is, and the keys
// written as a recording.
#include "witness/witness.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "actors/actor.h"
#include "actors/player_actor.h"
#include "authoring/world_check.h"
#include "driver/program.h"
#include "driver/world_events.h"
#include "hosts/common/input/recording_host.h"
#include "hosts/common/input/set_one_keys.h"
#include "hosts/common/input/tap_hold.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "witness/witness_plan.h"

namespace witness {
namespace {

using driver::TriggerKind;
using graphics::roomColumns;
using graphics::roomRows;

// The keys the witness presses, by USB usage as the hosts name them: the arrows in the order
// of Arrow, then Ctrl.
enum class Key { right, left, down, up, ctrl };
constexpr int keyKinds = 5;
constexpr uint16_t usageOf[keyKinds] = {0x4F, 0x50, 0x51, 0x52, 0xE0};

// The host under the recording: the keys the witness holds, pressed and released at the
// first tick after it chose them, through the rule every session's input passes.
class PlanHost : public platform::Host {
 public:
  void waitForTick(const platform::Machine& /*machine*/, uint64_t /*dueClocks*/) override {}
  void collectInput(uint32_t tick, std::vector<platform::InputEvent>& events) override {
    const std::size_t first = events.size();
    for (platform::InputEvent e : pending_) {
      e.tick = tick;
      events.push_back(e);
    }
    pending_.clear();
    taps_.pass(events, first);
  }
  bool joystickAttached() const override { return false; }
  void oplWrite(const platform::OplWrite& /*write*/) override {}
  void framePresented() { taps_.framePresented(); }

  // Holds exactly the keys of `want` from the next tick on.
  void hold(const std::array<bool, keyKinds>& want) {
    for (int k = 0; k < keyKinds; ++k) {
      if (want[static_cast<std::size_t>(k)] == down_[static_cast<std::size_t>(k)]) continue;
      down_[static_cast<std::size_t>(k)] = want[static_cast<std::size_t>(k)];
      const hosts::KeyBytes b =
          hosts::setOneBytes(hosts::keyIndexOfUsage(usageOf[k]), want[static_cast<std::size_t>(k)]);
      for (uint8_t i = 0; i < b.count; ++i)
        pending_.push_back({.kind = platform::InputEvent::Kind::key, .byte = b.bytes[i]});
    }
  }

 private:
  std::array<bool, keyKinds> down_{};
  std::vector<platform::InputEvent> pending_;
  hosts::TapHold taps_;
};

struct Cell {
  int col, row;
};

Cell heroCell(const actors::Actor& a) {
  const driver::MapCell c = driver::cellUnder(a);
  return {c.col, c.row};
}

std::string cellWords(Cell c) {
  return authoring::cellPair(c.col, c.row);
}

std::string happeningWords(const driver::Trigger& t) {
  switch (t.kind) {
    case TriggerKind::touch:
      return "touching actor " + std::to_string(t.actor);
    case TriggerKind::hit:
      return "the boomerang hitting actor " + std::to_string(t.actor);
    case TriggerKind::enterCells:
      return "entering the cells " + cellWords({t.col0, t.row0}) + " to " +
             cellWords({t.col1, t.row1});
    case TriggerKind::enterRoom:
      return "entering the room at cell " + cellWords({t.col0, t.row0});
    case TriggerKind::start:
      break;
  }
  return "the start";
}

// One run: the engine, the plan for the happening in hand, and what the hero did.
class Walk {
 public:
  Walk(std::shared_ptr<const platform::MemoryFolder> files,
       const std::vector<driver::Trigger>& happenings, const WitnessLimits& limits,
       std::size_t firstStep)
      : happenings_(happenings),
        limits_(limits),
        firstStep_(firstStep),
        recorder_(host_, recording_),
        machine_(recorder_, platform::MachineConfig{.standardOutput = &out_,
                                                    .memoryFolder = std::move(files)}) {}

  WitnessResult play();

 private:
  // Chooses the keys of the next frame, after this one has been played.
  void decide();
  // Whether the happening in hand holds in this frame's state: the hero in its cells or
  // room, his box on the actor's, the boomerang's on it.
  bool inside(const driver::Trigger& t) const;
  bool spotWanted(const driver::Trigger& t, Spot s) const;
  bool moves(const driver::Trigger& t) const;
  void nextStep();
  void fail(std::string why) {
    if (why_.empty()) why_ = std::move(why);
  }

  const std::vector<driver::Trigger>& happenings_;
  WitnessLimits limits_;
  std::size_t firstStep_;
  std::ostringstream recording_, out_;
  PlanHost host_;
  hosts::RecordingHost recorder_;
  platform::Machine machine_;
  std::optional<driver::Program> program_;

  std::size_t step_ = 0;
  bool leaving_ = false;  // the hero is in the happening's place already and must leave first
  bool wasInside_ = false;
  bool wasShown_ = false;  // the actor of the happening in hand, in the frame before
  uint32_t stepFrames_ = 0;
  std::vector<Move> plan_;        // the moves still to make for the happening in hand
  std::size_t planned_ = 0;       // the next of them
  std::optional<Spot> expected_;  // where the last move should have put the hero
  uint32_t replans_ = 0;
  std::string skipped_;  // the first step whose actor was hidden before its turn
  std::string why_;
};

// The facing from which a boomerang thrown by `me` flies at `a`: on one line with it, two
// boxes off at least, so that the hero does not touch it on his way there.
std::optional<int16_t> facingTowards(const actors::Actor& me, const actors::Actor& a) {
  const int dx = a.x - me.x, dy = a.y - me.y;
  const bool row = std::abs(dy) < actors::boxPixels, column = std::abs(dx) < actors::boxPixels;
  if (row == column) return std::nullopt;
  if ((row ? std::abs(dx) : std::abs(dy)) < 2 * actors::boxPixels) return std::nullopt;
  if (row) return dx > 0 ? actors::direction::right : actors::direction::left;
  return dy > 0 ? actors::direction::down : actors::direction::up;
}

const actors::Actor& heroOf(const driver::Program& p) {
  return p.actorTable[1];
}

bool Walk::inside(const driver::Trigger& t) const {
  const driver::Program& p = *program_;
  const actors::Actor& hero = heroOf(p);
  switch (t.kind) {
    case TriggerKind::touch:
      return driver::boxesTouch(hero, p.actorTable[t.actor]);
    case TriggerKind::hit:
      return p.world.frame.drawCount == p.world.boomerangIndex &&
             driver::boxesTouch(*p.world.boomerang, p.actorTable[t.actor]);
    case TriggerKind::enterCells: {
      const Cell c = heroCell(hero);
      return c.col >= t.col0 && c.col <= t.col1 && c.row >= t.row0 && c.row <= t.row1;
    }
    case TriggerKind::enterRoom:
      return hero.roomCol == t.col0 && hero.roomRow == t.row0;
    case TriggerKind::start:
      break;
  }
  return false;
}

// A place the hero walks to for `t`: in its cells or room, his box on the actor's, or in its
// room on a line with the actor from which the boomerang, thrown that way, reaches it with
// floor all the way.
bool Walk::spotWanted(const driver::Trigger& t, Spot s) const {
  const driver::Program& p = *program_;
  const actors::Actor me = actorAt(s);
  switch (t.kind) {
    case TriggerKind::touch:
      return driver::boxesTouch(me, p.actorTable[t.actor]);
    case TriggerKind::hit: {
      const actors::Actor& a = p.actorTable[t.actor];
      if (me.roomCol != a.roomCol || me.roomRow != a.roomRow) return false;
      const std::optional<int16_t> facing = facingTowards(me, a);
      if (!facing) return false;
      actors::Actor boomerang = me;
      const actors::Delta v = actors::facingDelta(*facing, actors::boomerangSpeed);
      // As far as it can fly in its room; it turns back at the first wall.
      for (int i = 0; i < graphics::roomColumns * actors::boxPixels / actors::boomerangSpeed; ++i) {
        if (!boomerang.tryMove(p.world, v.dx, v.dy)) return false;
        if (boomerang.roomCol != me.roomCol || boomerang.roomRow != me.roomRow) return false;
        if (driver::boxesTouch(boomerang, a)) return true;
      }
      return false;
    }
    case TriggerKind::enterCells: {
      const Cell c = heroCell(me);
      return c.col >= t.col0 && c.col <= t.col1 && c.row >= t.row0 && c.row <= t.row1;
    }
    case TriggerKind::enterRoom:
      return s.roomCol == t.col0 && s.roomRow == t.row0;
    case TriggerKind::start:
      break;
  }
  return false;
}

// Whether an event of `t` moves the hero: its happening then shows as a jump, not a place.
bool Walk::moves(const driver::Trigger& t) const {
  for (const driver::WorldEvent& e : program_->worldFile->logic.events)
    if (e.trigger == t)
      for (const driver::Action& a : e.actions)
        if (a.kind == driver::ActionKind::moveHero) return true;
  return false;
}

void Walk::nextStep() {
  ++step_;
  stepFrames_ = 0;
  plan_.clear();
  planned_ = 0;
  expected_.reset();
  if (step_ < happenings_.size()) {
    wasInside_ = inside(happenings_[step_]);
    const driver::Trigger& t = happenings_[step_];
    wasShown_ = (t.kind == TriggerKind::touch || t.kind == TriggerKind::hit) &&
                !program_->world.hidden[t.actor];
    leaving_ = wasInside_ && happenings_[step_].kind != TriggerKind::hit;
  }
}

void Walk::decide() {
  driver::Program& p = *program_;
  std::array<bool, keyKinds> keys{};
  const actors::Actor& hero = heroOf(p);
  if (p.events && p.events->ending) {
    host_.hold(keys);
    return;
  }
  if (step_ >= happenings_.size()) {
    // Every happening made, and no ending: the search's plan does not hold in the game.
    if (happenings_.empty() || stepFrames_ > 0)
      fail("the hero made every happening of the walkthrough occur, and the game did not end" +
           skipped_);
    ++stepFrames_;
    host_.hold(keys);
    return;
  }
  const driver::Trigger& t = happenings_[step_];
  const bool now = inside(t);
  // An event of the happening that moves the hero shows as a jump from where the last move
  // should have put him, not as him being in its place.
  const bool jumped =
      expected_ && moves(t) && !(spotOf(hero) == *expected_) &&
      (hero.roomCol != expected_->roomCol || hero.roomRow != expected_->roomRow ||
       std::abs(hero.x - expected_->x) + std::abs(hero.y - expected_->y) > actors::stepPixels);
  // The happening's own events may hide its actor in the frame it happens: what counts is
  // that it was shown before.
  const bool actorTrigger = t.kind == TriggerKind::touch || t.kind == TriggerKind::hit;
  const bool shownBefore = !actorTrigger || wasShown_;
  if (actorTrigger) wasShown_ = !p.world.hidden[t.actor];
  if (!leaving_ && shownBefore && ((now && !wasInside_) || jumped)) {
    nextStep();
    decide();
    return;
  }
  wasInside_ = now;
  if (leaving_ && !now) leaving_ = false;
  if (++stepFrames_ > limits_.framesPerStep) {
    fail("the hero did not manage " + happeningWords(t) + " (step " +
         std::to_string(step_ + firstStep_) + " of the walkthrough) within " +
         std::to_string(limits_.framesPerStep) + " frames");
    return;
  }
  if (actorTrigger && p.world.hidden[t.actor]) {
    // Hidden already: most often the hero touched it on his way to an earlier step and its
    // events have run. The game then goes on without the step; if it does not end, the
    // reason names the step.
    if (skipped_.empty())
      skipped_ = "; actor " + std::to_string(t.actor) + " was hidden when the hero was to make " +
                 happeningWords(t) + " happen (step " + std::to_string(step_ + firstStep_) +
                 " of the walkthrough)";
    nextStep();
    decide();
    return;
  }
  if (t.kind == TriggerKind::hit && p.world.frame.drawCount == p.world.boomerangIndex) {
    host_.hold(keys);  // the boomerang is out: wait for it to hit, or to come back
    return;
  }
  const Spot here = spotOf(hero);
  auto goal = [&](Spot s) { return leaving_ ? !spotWanted(t, s) : spotWanted(t, s); };
  // The plan holds while the hero is where it put him and its end is still a goal (an actor
  // that walks moves the goal); else it is made again from where he stands.
  const bool onPlan = !expected_ || here == *expected_;
  if (!onPlan) ++replans_;
  if (!onPlan || plan_.empty() || !goal(plan_.back().to)) {
    std::optional<std::vector<Move>> way = shortestWalk(p.world, here, goal);
    if (!way) {
      const Cell c = heroCell(hero);
      fail("no way leads on the map as it now is from cell " + cellWords(c) + " to " +
           happeningWords(t) + " (step " + std::to_string(step_ + firstStep_) +
           " of the walkthrough)");
      return;
    }
    plan_ = std::move(*way);
    planned_ = 0;
  }
  expected_.reset();
  if (planned_ < plan_.size()) {
    const Move& m = plan_[planned_++];
    keys[static_cast<std::size_t>(m.arrow)] = true;
    expected_ = m.to;
    host_.hold(keys);
    return;
  }
  plan_.clear();
  if (t.kind == TriggerKind::hit && !leaving_) {
    // Where the throw reaches the actor: face it (a step that way, or a push at the wall),
    // then throw along the facing.
    const std::optional<int16_t> facing = facingTowards(hero, p.actorTable[t.actor]);
    if (facing && hero.facing == *facing) {
      keys[static_cast<std::size_t>(Key::ctrl)] = true;
    } else if (facing) {
      const Arrow towards = *facing == actors::direction::right  ? Arrow::right
                            : *facing == actors::direction::left ? Arrow::left
                            : *facing == actors::direction::down ? Arrow::down
                                                                 : Arrow::up;
      keys[static_cast<std::size_t>(towards)] = true;
    }
  }
  // Otherwise the goal is where he stands but the happening has not begun yet: wait a frame
  // (a conversation's line, an actor walking onto him).
  host_.hold(keys);
}

WitnessResult Walk::play() {
  WitnessResult result;
  platform::Runtime& runtime = machine_.runtime();
  bool going = true;
  try {
    driver::ProgramOptions options;
    options.framePresented = [this, &result](uint32_t frame) {
      result.frames = frame;
      host_.framePresented();
    };
    driver::Program& program = program_.emplace(machine_, std::move(options));
    going = runtime.runPart([&program] {
      program.engineInit();
      program.startUp();
    });
    if (going && !program.events) fail("the world has no events: there is no ending to reach");
    if (going && why_.empty()) {
      step_ = 0;
      if (!happenings_.empty()) {
        const driver::Trigger& t = happenings_.front();
        wasInside_ = inside(t);
        wasShown_ = (t.kind == TriggerKind::touch || t.kind == TriggerKind::hit) &&
                    !program.world.hidden[t.actor];
      }
      leaving_ = wasInside_ && !happenings_.empty() && happenings_.front().kind != TriggerKind::hit;
    }
    while (going && why_.empty()) {
      going = runtime.runPart([&] {
        program.frameStep();
        decide();
        while (!program.frameTicksPassed()) machine_.halt();
        if (!program.endFrame()) runtime.halt(0);
      });
    }
    if (!going) {
      const int code = runtime.end();
      if (!program.events || !program.events->ending)
        fail("the game ended (exit " + std::to_string(code) + ") before its ending");
      else if (code != 0)
        fail("the game showed its ending but ended with exit " + std::to_string(code));
    }
  } catch (const std::exception& e) {
    fail(std::string("the engine stopped: ") + e.what());
  }
  result.proven = why_.empty();
  result.why = why_;
  result.recording = recording_.str();
  result.ticks = machine_.ticks();
  result.replans = replans_;
  return result;
}

}  // namespace

std::shared_ptr<const platform::MemoryFolder> dataFilesOf(const authoring::PackedWorld& packed) {
  auto data = std::make_shared<platform::MemoryFolder>();
  data->push_back({driver::levelFileName, packed.level});
  if (packed.hasSprites) data->push_back({driver::spriteFileName, packed.sprites});
  if (packed.world) data->push_back({driver::worldFileName, *packed.world});
  return data;
}

WitnessResult playWitness(std::shared_ptr<const platform::MemoryFolder> files,
                          const std::vector<driver::Trigger>& happenings,
                          const WitnessLimits& limits, std::size_t firstStep) {
  Walk walk(std::move(files), happenings, limits, firstStep);
  return walk.play();
}

}  // namespace witness
