// What `tarnbel-assets COMMAND --help` says of each command after its usage line.
#include "assets/command_help.h"

#include <string>

#include "authoring/song_text.h"

namespace assets {

using namespace authoring;

// Holds the prose that runTool prints below a command's usage line when --help is given. The texts
// are constants whose pointers go into the command table of commands.cpp, and runTool adds the
// closing line break, so they end without one. The song text alone is joined at run time, from its
// own paragraph and the notation kept with the song parser, and stays in a function static. Option
// names, limits and file names are repeated here by hand, with no link to the code that enforces
// them, so a change to a command's rules needs the same change in its text.
const char* const packLevelHelp =
    "Packs a tile sheet and a 260 x 220 Tiled map into a level file. Without TILES the map's\n"
    "own tileset is used; a bare TILES.png holds exactly 143 tiles of 16 x 16.\n"
    "The palette block is --palette FILE, else the map's \"palette\" file property, else the\n"
    "built-in palette (the game shows every frame in the built-in one, so another gets a\n"
    "warning). Each tile pixel is found in that palette by its colour, not its index,\n"
    "so a sheet in any palette order, RGB or RGBA, packs the same; a colour that is not in it\n"
    "is refused with its pixel, its RGB value and the nearest entry, unless --nearest, which\n"
    "gives it the nearest entry and says how many pixels moved.\n"
    "Every check of `check` on what a level holds (the map, its tiles, the palette) runs\n"
    "first: a broken level is listed fault by fault and nothing is written (exit 1), unless\n"
    "--force. Faults of the actors and the song are pack-world's: a note counts them.";

// packSprites carries out the palette choice told here: it refuses --palette together with
// --level, and an N outside 0 to 255, as usage errors with exit code 2. The missing-sprites
// warning comes after the library is written and leaves the exit code at 0.
const char* const packSpritesHelp =
    "Packs a sheet of 16 x 16 cells, in sprite-number order, into a run-length sprite library.\n"
    "Each pixel is found by its colour in the palette the sprites are drawn with: the built-in\n"
    "one, or --palette FILE (a palette.txt), or the palette block of --level EDITOR.DAT; a\n"
    "colour not in it is refused as for pack-level, or moved with --nearest.\n"
    "In an indexed sheet the transparent colour is\n"
    "--transparent N, else the PNG's transparent entry, else 0; in an RGB or RGBA sheet\n"
    "pixels of alpha 0 are, and those of palette entry --transparent N. A sheet with no\n"
    "transparency at all (RGB, or every pixel opaque) whose pixels include entry 0's colour\n"
    "is refused without --transparent: that colour is the black of the figures' outlines.\n"
    "Trailing blank cells are not packed. Warns when the game's sprites 1 to 27 are not all "
    "there.";

// The counterpart of pack-level: that command stops only for faults in what a level file holds and
// merely counts the others, while the actors' and the song's faults stop this one.
const char* const packWorldHelp =
    "Packs a world's actors and song into a world file, the game's third data file: the\n"
    "point objects of the map's \"actors\" object layer (properties type, sprites, speech,\n"
    "colour, script; the cell under the point is the start) and the song file the map's\n"
    "\"song\" property names (the built-in tune when it names none). Every check of `check`\n"
    "runs first, the actors' walks played on the map as the game plays them, and the sprite\n"
    "blocks checked against --sprites or the sheet the map's \"sprites\" property names; a\n"
    "world with faults is not written (exit 1), unless --force.";

// unpackLevel fixes four of these names itself (tiles.png, tiles.tsx, palette.txt, world.tmx) and
// takes the rest from worldSourceNames, so a new kind of source file has to be added to this text
// by hand.
const char* const unpackLevelHelp =
    "Writes tiles.png (in the level's palette), tiles.tsx, world.tmx and palette.txt into DIR,\n"
    "and the world's actors (the actors layer of world.tmx) and song (world.song): those of\n"
    "WORLD.DAT, or the built-in ones without it. A version 2 world's logic is written too:\n"
    "the map's flags, counters, songs and on-start properties, the actors' on-touch and\n"
    "on-hit, the triggers layer, and its other songs as song-1.song on. Packing them gives\n"
    "the same files back; what the sources cannot hold (an event for a room entered, which\n"
    "only a world file made otherwise has) is named in a warning and left out.\n"
    "Beside them world.tiled-project, a Tiled project whose classes are the kinds of actor\n"
    "(PlayerActor, Actor, WallFollowerActor, Boomerang) with their members sprites, colour,\n"
    "speech and script: open it in Tiled (File, Open Project) and a new point takes a kind\n"
    "from the Class list, each member unset taking the class's value.";

// The 8192 follows from the picture's height: 16384 pixels hold 1024 rows of 16-pixel cells, and
// 1024 rows of 8 cells are 8192 sprites.
const char* const unpackSpritesHelp =
    "Writes sprites.png into DIR: 8 cells across (more for over 8192 sprites, so that the "
    "sheet\n"
    "stays within 16384 pixels down), the lowest unused colour transparent.";

const char* const checkHelp =
    "Validates world maps (.tmx, with their tile sheet's colours, their actors layer and\n"
    "their song), level files, sprite libraries, world files and songs (.song), and reports\n"
    "every fault with its room or cell, its line, or its actor and script character, and a\n"
    "hint for each kind of fault; says so when a file is something else (a PNG, a Tiled\n"
    "file, text, an empty file). Files named EDITOR* are level files, WORLD* world files\n"
    "(checked with the EDITOR.DAT beside them), SPRITE* sprite libraries; other names go by\n"
    "size.\n"
    "Warns when a library lacks sprites the game draws (1 to 12 the hero, 13 to 24 the\n"
    "scripted character, 25 to 27 the boomerang), of a script letter other than u d l r\n"
    "(a wait: \"`R` waits one frame; did you mean `r`?\"), of song files beside a map that no\n"
    "map names, and of backslashes in a map's paths (read as folders). An object layer named\n"
    "\"Actors\", or a map's only object layer of typed points, is read as the actors layer,\n"
    "with a fault until it is renamed \"actors\". Rooms are named by their number across and\n"
    "down and their top-left cell: room (1, 0) at cell (13, 0).\n"
    "A world with an ending that passes every other check is searched for a way to it: when\n"
    "none can be found, the fault names the first goal that can never be reached and why (a\n"
    "wall opened only behind itself, a flag no event sets, an actor hidden before it is\n"
    "touched); a way into a state with no ending left is a warning with its steps. --proof\n"
    "prints the walkthrough the search found, one step a line, and plays it on the engine,\n"
    "headless: the map is proven finishable only when its witness plays to the ending, and\n"
    "a warning says why it could not be. --witness FILE does the same for one map and writes\n"
    "the witness as a recording for tarnbel --world MAP --headless --replay FILE.\n"
    "Exits 1 when anything is wrong.";

// The size is the map's 260 x 220 cells at 16 pixels each: 260 * 16 = 4160 and 220 * 16 = 3520.
const char* const renderWorldHelp =
    "Draws the whole map, 4160 x 3520 pixels, in the built-in palette.";

// A room is 13 x 11 cells of 16 pixels, hence 208 x 176. COL and ROW are cells and not room
// numbers: the room two across and one down is 26 11, and renderRoomCommand refuses values that
// are not multiples of 13 and 11.
const char* const renderRoomHelp =
    "Draws the room whose top-left map cell is (COL, ROW), 208 x 176 pixels. With --routes,\n"
    "also the routes of the scripted actors that start in it, as check follows them through\n"
    "every pass: the actors of the WORLD.DAT beside EDITOR.DAT, else the built-in ones, each\n"
    "in its label's colour, with its start box, a line through the lower half of its box\n"
    "(the half that collides), and a red cross wherever a wall stops it.";

// The limit of 64 gives a picture of 16 * 64 = 1024 pixels a side.
const char* const renderSpriteHelp =
    "Draws sprite N, each pixel S times over (1 to 64, default 1), its clear pixels\n"
    "transparent, in the built-in palette: an icon of a figure.";

// A function rather than a constant, because the text is put together when the program runs.
const char* songCommandHelp() {
  // Static, so that the characters outlive the call: the command table keeps the returned pointer
  // for the rest of the run.
  static const std::string help =
      std::string(
          "Reads a song file, lists its faults and warnings (each at its line and column, with\n"
          "its fix) and says how long its channels are. With --wav or --opl-log it plays the\n"
          "song for S seconds (30 unless --seconds) as the game does, the music module driving\n"
          "the synthesiser from the 100 Hz timer, into a WAV at 49716 Hz and a log of the\n"
          "register writes like tarnbel's own.\n\n") +
      songNotationHelp;
  // The pointer is good only while the string is left unchanged, which its const ensures.
  return help.c_str();
}

}  // namespace assets
