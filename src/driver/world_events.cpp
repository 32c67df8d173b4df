// A version 2 world's events, played once a frame inside the machine.
#include "driver/world_events.h"

#include <cstdlib>

namespace driver {

// Turns what the actors did in a frame into the world's scripted consequences. runFrame first
// moves timed conversations on, then compares positions with those kept from its last call to find
// what has just begun, and only then walks the events, handing the actions of those that fire to
// runAction. Actions write the same state that conditions read, so an event can enable or block
// one later in the file within the same frame. Conversations keep pointers to actions inside the
// WorldFile given at construction, so its logic must not be changed or moved while this object
// lives.
MapCell cellUnder(const actors::Actor& actor) {
  const int half = actors::boxPixels / 2;
  // Half a box is added so that the centre decides, not the corner: with roomCol 20, x = 23 gives
  // 20 + 31 / 16 = 21, and x = 24 gives 20 + 32 / 16 = 22.
  return {static_cast<int16_t>(actor.roomCol + (actor.x + half) / actors::boxPixels),
          static_cast<int16_t>(actor.roomRow + (actor.y + half) / actors::boxPixels)};
}

bool boxesTouch(const actors::Actor& a, const actors::Actor& b) {
  // x and y count from the room's corner, so equal values in two rooms are different places. A
  // distance of 15 still overlaps by one pixel; at 16 the boxes only lie side by side.
  return a.roomCol == b.roomCol && a.roomRow == b.roomRow &&
         std::abs(a.x - b.x) < actors::boxPixels && std::abs(a.y - b.y) < actors::boxPixels;
}

WorldEvents::WorldEvents(const WorldFile& file) : file_(file) {
  for (const WorldVariable& f : file.logic.flags) state.flags.push_back(f.start);
  for (const WorldVariable& c : file.logic.counters) state.counters.push_back(c.start);
  // One cursor for each action, whatever its kind, so that runAction can index by event and
  // action; only untimed say actions move theirs.
  for (const WorldEvent& e : file.logic.events) nextLine_.emplace_back(e.actions.size(), 0);
}

void WorldEvents::say(actors::Actor& actor, const std::string& line) {
  actor.speech.assign(line);
  actor.speechShown = 0;  // revealed a character a frame, as every label is
}

void WorldEvents::playSong(music::Music& music, uint8_t song) {
  // The old song's channels are muted and keyed off by the count they had, then the new
  // streams start from their first byte: no note is left sounding.
  music.silenceMusic();
  // Song 0 is the world's own; the logic's extra songs count from 1, so song 1 is songs[0].
  const WorldSong& channels = song == 0 ? file_.channels : file_.logic.songs[song - 1u];
  music.musicChannelCount = static_cast<uint8_t>(channels.size());
  // Clears the slots a shorter song does not fill, which would otherwise keep the old song's
  // streams.
  music.channelStream.fill({});
  for (size_t ch = 0; ch < channels.size(); ++ch) music.channelStream[ch] = channels[ch];
  music.initMusic();
}

void WorldEvents::runFrame(EventEngine& engine) {
  actors::ActorTable& table = engine.actorTable;
  actors::World& world = engine.world;
  const uint8_t count = table.count();

  // Timed conversations move on first, so a line an event shows this frame stands.
  for (uint8_t i = 1; activeTalks_ > 0 && i < count; ++i) {
    Talk& talk = talks_[i];
    // With an amount of 3, a line shown in frame 10 leaves 2, then 1, then 0 in frame 13, when the
    // next line replaces it.
    if (talk.action == nullptr || --talk.framesLeft > 0) continue;
    if (talk.next < talk.action->lines.size()) {
      say(table[i], talk.action->lines[talk.next++]);
      talk.framesLeft = talk.action->amount;
    } else {
      // The last line has had its full time too, so the label is emptied and the actor leaves the
      // conversation.
      table[i].speech.clear();
      talk.action = nullptr;
      --activeTalks_;
    }
  }

  // The frame's triggers, all taken before any action can change them.
  const bool starts = !started_;
  started_ = true;
  const actors::Actor& hero = table[1];
  const bool flying = world.frame.drawCount == world.boomerangIndex;
  for (uint8_t i = 2; i < count; ++i) {
    const bool shown = !world.hidden[i];
    const bool touching = shown && boxesTouch(hero, table[i]);
    const bool hitting = shown && flying && boxesTouch(*world.boomerang, table[i]);
    // Must come before touching_ and hitting_ are overwritten. Only the first frame of contact
    // counts; the pair has to part, or the actor be hidden and shown again, before it can begin
    // anew.
    touchBegan_[i] = touching && !touching_[i];
    hitBegan_[i] = hitting && !hitting_[i];
    touching_[i] = touching;
    hitting_[i] = hitting;
  }
  const MapCell cell = cellUnder(hero);
  const MapCell lastCell = lastCell_;
  lastCell_ = cell;
  const MapCell room{hero.roomCol, hero.roomRow};
  // lastRoom_ starts at -1, -1, so the room the hero starts in counts as entered in the first
  // frame.
  const bool roomEntered = room != lastRoom_;
  lastRoom_ = room;
  auto inRect = [](const Trigger& t, MapCell c) {
    return c.col >= t.col0 && c.col <= t.col1 && c.row >= t.row0 && c.row <= t.row1;
  };

  const std::vector<WorldEvent>& events = file_.logic.events;
  for (size_t e = 0; e < events.size() && !ending; ++e) {
    const Trigger& t = events[e].trigger;
    bool fires = false;
    switch (t.kind) {
      case TriggerKind::start:
        fires = starts;
        break;
      case TriggerKind::touch:
        fires = touchBegan_[t.actor];
        break;
      case TriggerKind::hit:
        fires = hitBegan_[t.actor];
        break;
      case TriggerKind::enterCells:
        // Moving about inside the rectangle does not fire again: for columns 3 to 5, the step from
        // 2 to 3 fires and the step from 4 to 5 does not.
        fires = inRect(t, cell) && !inRect(t, lastCell);
        break;
      case TriggerKind::enterRoom:
        fires = roomEntered && room.col == t.col0 && room.row == t.row0;
        break;
    }
    // The condition is tested when the event's turn comes, so it sees flags and counters as the
    // earlier events of this frame left them.
    if (!fires || !conditionHolds(events[e].condition, state)) continue;
    for (size_t a = 0; a < events[e].actions.size() && !ending; ++a) runAction(engine, e, a);
  }
}

void WorldEvents::runAction(EventEngine& engine, size_t event, size_t index) {
  const Action& a = file_.logic.events[event].actions[index];
  actors::ActorTable& table = engine.actorTable;
  actors::World& world = engine.world;
  switch (a.kind) {
    case ActionKind::say: {
      Talk& talk = talks_[a.actor];
      // Any new line ends the actor's timed conversation, which would otherwise overwrite it
      // later. The count drops with it, since runFrame skips its conversation loop at 0.
      if (talk.action != nullptr) {
        talk.action = nullptr;
        --activeTalks_;
      }
      if (a.amount == 0) {
        // One line each time the event fires; the last stays.
        uint8_t& next = nextLine_[event][index];
        say(table[a.actor], a.lines[next]);
        if (next + 1u < a.lines.size()) ++next;
      } else {
        say(table[a.actor], a.lines[0]);
        talk = {.action = &a, .next = 1, .framesLeft = a.amount};
        ++activeTalks_;
      }
      break;
    }
    case ActionKind::setFlag:
      state.flags[a.variable] = 1;
      break;
    case ActionKind::clearFlag:
      state.flags[a.variable] = 0;
      break;
    case ActionKind::addCounter:
      // Held at 255 so that the byte cannot wrap: 250 + 10 stays 255 instead of becoming 4.
      // takeCounter stops at 0 likewise.
      state.counters[a.variable] =
          static_cast<uint8_t>(std::min(255, state.counters[a.variable] + a.amount));
      break;
    case ActionKind::takeCounter:
      state.counters[a.variable] =
          static_cast<uint8_t>(std::max(0, state.counters[a.variable] - a.amount));
      break;
    case ActionKind::setCell: {
      engine.level.levelMap[a.row * graphics::mapColumns + a.col] = a.amount;
      const actors::FrameState& shown = world.frame;
      // The room on screen is painted again at once, so that the next frame's
      // restoreBackground shows the new cell; another room shows it when it is next drawn.
      if (shown.currentRoomCol >= 0 && a.col >= shown.currentRoomCol &&
          a.col < shown.currentRoomCol + graphics::roomColumns && a.row >= shown.currentRoomRow &&
          a.row < shown.currentRoomRow + graphics::roomRows)
        engine.level.drawRoom(static_cast<uint16_t>(shown.currentRoomCol),
                              static_cast<uint16_t>(shown.currentRoomRow),
                              engine.video.backgroundBuffer);
      break;
    }
    case ActionKind::hideActor:
      world.hidden[a.actor] = true;
      break;
    case ActionKind::showActor:
      world.hidden[a.actor] = false;
      break;
    case ActionKind::setScript: {
      actors::Actor& actor = table[a.actor];
      actor.script.assign(a.lines[0]);
      // The old position and wait belong to the old text; the new script starts at its first
      // character at once.
      actor.scriptPos = 0;
      actor.scriptWait = 0;
      break;
    }
    case ActionKind::playSong:
      playSong(engine.music, a.amount);
      break;
    case ActionKind::moveHero: {
      actors::Actor& hero = table[1];
      // Splits a map cell into its room's first cell and a pixel place in that room: if rooms were
      // 20 columns wide, column 47 would give roomCol 40 and x = 7 * 16 = 112. This frame's
      // triggers are already taken, so entering the new cell is noticed in the next call.
      hero.roomCol = static_cast<int16_t>(a.col - a.col % graphics::roomColumns);
      hero.roomRow = static_cast<int16_t>(a.row - a.row % graphics::roomRows);
      hero.x = static_cast<int16_t>(a.col % graphics::roomColumns * actors::boxPixels);
      hero.y = static_cast<int16_t>(a.row % graphics::roomRows * actors::boxPixels);
      // Steps left from before the move would carry the hero off the cell he was put on.
      hero.stepsX = 0;
      hero.stepsY = 0;
      break;
    }
    case ActionKind::endGame:
      ending = a.lines[0];
      break;
  }
}

}  // namespace driver
