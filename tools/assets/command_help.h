// The help texts of the tarnbel-assets commands: what `tarnbel-assets COMMAND --help` says
// after the command's usage line.
#pragma once

namespace assets {

extern const char* const packLevelHelp;      // pack-level
extern const char* const packSpritesHelp;    // pack-sprites
extern const char* const packWorldHelp;      // pack-world
extern const char* const unpackLevelHelp;    // unpack-level
extern const char* const unpackSpritesHelp;  // unpack-sprites
extern const char* const checkHelp;          // check
extern const char* const renderWorldHelp;    // render-world
extern const char* const renderRoomHelp;     // render-room
extern const char* const renderSpriteHelp;   // render-sprite

// song: what the command does, then the notation (songNotationHelp).
const char* songCommandHelp();

}  // namespace assets
