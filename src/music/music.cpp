// The built-in tune.
#include "music/music.h"

namespace music {

const uint8_t builtinSong[1] = {0};

}  // namespace music
