// Fuzzes the events' notation both ways: a text the reader refuses is refused with a
// NotationError at a line and column inside it; a text it reads, the writer writes, and that
// text reads back to the same event and writes again to itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "authoring/event_notation.h"
#include "authoring/event_writer.h"

namespace {

// Names as worlds give them, those the notation reads in a way of its own among them: "not",
// "(" and a counter named like a flag, "self", marks, numbers.
authoring::NotationNames names(uint8_t self) {
  return {.flags = {{"door", 0}, {"key", 1}, {"not", 2}, {"self", 3}, {"(", 4}, {">=", 5}},
          .counters = {{"coins", 0}, {"door", 1}, {"7", 2}, {"|", 3}},
          .actors = {{"hero", 1}, {"keeper", 2}, {"cat", 3}, {"self", 4}, {":", 5}, {"a b", 6}},
          .songs = {{"world", 0}, {"cave", 1}, {"12", 2}},
          .self = self};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses whose event it is: nobody's, the keeper's or the unnamed actor's.
  static const uint8_t selves[] = {0, 2, 6};
  const authoring::NotationNames n = names(selves[data[0] % 3]);
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  authoring::NotatedEvent event;
  try {
    event = authoring::readEventNotation(text, n);
  } catch (const authoring::NotationError& e) {
    if (e.line < 1 || e.column < 1) __builtin_trap();
    return 0;
  }
  std::string written;
  try {
    written = authoring::writeEventNotation(event, n);
  } catch (const authoring::EventWriteError&) {
    __builtin_trap();  // what the reader reads, the writer writes
  }
  const authoring::NotatedEvent back = authoring::readEventNotation(written, n);
  if (back.condition != event.condition || back.actions != event.actions) __builtin_trap();
  if (authoring::writeEventNotation(back, n) != written) __builtin_trap();
  return 0;
}
