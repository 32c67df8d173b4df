// Construction of the start-up actors.
#include "actors/start_table.h"

#include <algorithm>

namespace actors {

void createStartActors(ActorTable& table, std::span<const ActorStart> starts) {
  table.setCount(static_cast<uint8_t>(std::min<std::size_t>(starts.size(), 255)));
  for (uint8_t i = 1; i <= table.count(); ++i) {
    const ActorStart& s = starts[i - 1u];
    Actor& a =
        table.construct(i, actorTypeOf(s.type), s.spriteBase, s.roomCol, s.roomRow, s.x, s.y);
    // Set after construction, because construct takes only the type and the five numbers. The
    // actor owns its texts from here, apart from the table the start came from.
    a.speech.assign(s.speech);
    a.speechColor = s.speechColor;
    a.script.assign(s.script);
  }
}

}  // namespace actors
