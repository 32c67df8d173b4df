// What a live host offers the one who plays sessions on it, beyond what the machine needs: the
// player's requests of the host itself, and a place to tell the builder of a world's faults.
#pragma once

#include <string>
#include <vector>

namespace hosts {

// The player's answer to the question asked at the start when the world has a save.
enum class StartChoice {
  continueSave,  // play on from the save
  newGame,       // from power-on
  quit,          // the window closed, Escape, or a signal: the game ends at once
};

class LiveControls {
 public:
  virtual ~LiveControls() = default;
  // Whether the player asked, since the last call, to step the game back (Backspace). A host
  // that cannot give the input after an earlier tick again (one replaying a recording) never
  // asks. Its keys are let go as it says so, and its stick is sent again at the next live
  // tick as it is then: the machine is given its keys and its stick afresh.
  virtual bool takeStepBack() = 0;
  // Lines drawn over the picture, outside the machine (never in its video memory, so in no
  // screenshot, clip or recording), until the next call; none: nothing drawn.
  virtual void showFaults(const std::vector<std::string>& lines) = 0;
  // Before the machine is switched on: `lines` drawn over a blank picture, outside the machine
  // as the faults are, until the player answers; the keys of the answer never reach the game.
  // After quit, the live host ends the game at its first tick.
  virtual StartChoice askAtStart(const std::vector<std::string>& lines) = 0;
};

}  // namespace hosts
