// What a host passes on of a stick it reads every tick: a position or buttons only when they
// change (and once at the start, or again when asked), as a recording would hold them.
#pragma once

#include <vector>

#include "platform/input_event.h"

namespace hosts {

class StickFeed {
 public:
  // `stick` and `buttons` as read now; appends those that differ from what was last sent.
  void collect(const platform::InputEvent& stick, const platform::InputEvent& buttons,
               std::vector<platform::InputEvent>& events) {
    if (!sent_ || stick.x != lastStick_.x || stick.y != lastStick_.y) events.push_back(stick);
    if (!sent_ || buttons.button1 != lastButtons_.button1 ||
        buttons.button2 != lastButtons_.button2) {
      events.push_back(buttons);
    }
    lastStick_ = stick;
    lastButtons_ = buttons;
    sent_ = true;
  }
  // The next collect sends the stick and the buttons as they are then, changed or not: the
  // machine they reach has started again (a step back), and its game port holds what the
  // replayed input left there.
  void sendAgain() { sent_ = false; }

 private:
  bool sent_ = false;
  platform::InputEvent lastStick_;
  platform::InputEvent lastButtons_;
};

}  // namespace hosts
