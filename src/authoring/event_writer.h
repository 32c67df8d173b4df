// The events' notation written: an event's condition and actions as the text that
// readEventNotation reads back into them, for unpack-level.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "authoring/event_notation.h"

namespace authoring {

// An event the notation cannot hold with the names given: a line of speech that begins or ends
// with a space or holds a '|', a script of no characters, an actor whose name is no word of
// the notation, a condition that is not one well-formed node. what() says which line of the
// event (the condition, or the action from 1) and why.
struct EventWriteError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Whether an event's text can name a flag, counter, actor or song called `name`: the reader
// takes it as one word (of letters, digits, - and _, or one of its marks), and in a condition
// not as 'not' or an opening bracket.
bool notationCanName(std::string_view name, bool inCondition);

// The text that readEventNotation(text, names) reads back as `event`: the condition on the
// first line, if there is one, then one action a line, with no comments and no blank lines
// (an event of nothing is ""). Every flag, counter, actor and song is written by a name of
// `names` that reads back to it (`self` for names.self), so `names` must be the table the
// text is read with. Each action holds only the fields the reader fills for its kind; the
// event's places are not read.
// Throws EventWriteError where no text reads back so.
std::string writeEventNotation(const NotatedEvent& event, const NotationNames& names);

}  // namespace authoring
