// Subcommands of tarnbel-assets over the level, sprite and Tiled modules.
#include "lib/commands.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "graphics/builtin_palette.h"
#include "image/png.h"
#include "lib/asset_files.h"
#include "lib/level_data.h"
#include "lib/render.h"
#include "lib/sprite_sheet.h"
#include "lib/tiled.h"
#include "lib/world_check.h"

namespace assets {
namespace {

namespace fs = std::filesystem;

// Runs the command line of the asset tool: runTool looks the first argument up in the command
// table, splits the rest with parse and hands the result to that command's function. Commands
// report trouble by throwing, and runTool alone turns it into messages and exit codes: 2 with the
// usage line for this class, 1 for a file problem or another exception. The packing and unpacking
// commands read and check their input first and write afterwards, so bad input leaves no output
// behind. `check` differs in that it catches file errors itself and goes on to the next file.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Positional arguments and the options of one command.
struct Arguments {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;  // "-o", "--palette", "--transparent"
  // Set instead of acting at once, so that runTool can print the help of the right command.
  bool help = false;
};

// Splits the words after the command name, args[0]. `valueOptions` lists the options this command
// knows, each of which takes a value; apart from the help flags, any other word with a leading
// dash is refused.
Arguments parse(const std::vector<std::string>& args,
                const std::vector<std::string>& valueOptions) {
  Arguments a;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& s = args[i];
    if (s == "--help" || s == "-h") {
      a.help = true;
    } else if (std::find(valueOptions.begin(), valueOptions.end(), s) != valueOptions.end()) {
      if (i + 1 == args.size()) throw UsageError(s + " needs a value");
      // The next word is taken as the value whatever it looks like, so "--transparent -1" stores
      // "-1" and leaves the range check to the command. When an option is repeated the last value
      // wins.
      a.options[s] = args[++i];
    } else if (s.size() > 1 && s[0] == '-') {
      throw UsageError("unknown option " + s);
    } else {
      a.positional.push_back(s);
    }
  }
  return a;
}

// Each command that writes needs -o, so its absence is a usage error here and not a default name.
std::string output(const Arguments& a) {
  const auto it = a.options.find("-o");
  if (it == a.options.end()) throw UsageError("-o OUTPUT is missing");
  return it->second;
}

// Translates the PNG writer's error, so that callers deal with AssetError alone for file trouble.
void writeImage(const fs::path& path, const image::IndexedImage& picture) {
  try {
    image::writePng(path.string(), picture);
  } catch (const image::PngError& e) {
    throw AssetError(e.what());
  }
}

std::vector<image::Rgb> builtinColours() {
  return image::widenPalette(graphics::builtinPalette.data());
}

LevelData readLevel(const fs::path& path) {
  return parseLevelFile(readFileBytes(path), path.string());
}

// The whole text must be used up: "7a" parses to 7 with used = 1 but has size 2, so it is refused.
// A throw from stoi, for no digits or a number out of range, ends in the same error through used =
// 0.
int parseInt(const std::string& s, const char* what) {
  int v = 0;
  std::size_t used = 0;
  try {
    v = std::stoi(s, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != s.size())
    throw UsageError(std::string(what) + " must be a number, not \"" + s + "\"");
  return v;
}

// ---- the commands ----

int packLevel(const Arguments& a, std::ostream& out, std::ostream& err) {
  if (a.positional.empty() || a.positional.size() > 2)
    throw UsageError("pack-level takes [TILES] WORLD.tmx");
  const std::string outPath = output(a);
  // The map comes last in both forms, so back() finds it whether or not a tile file stands before
  // it.
  const fs::path mapPath = a.positional.back();
  const TiledMap map = readTmx(mapPath);
  const TileGraphics graphics =
      a.positional.size() == 2 ? loadTileGraphics(a.positional[0]) : loadTileset(map.tileset);
  // Must come before the copy below: the loop uses the index of a map cell directly as the index
  // into level.map, which is right only when both have the same width and height.
  if (map.width != graphics::mapColumns || map.height != graphics::mapRows)
    throw AssetError(mapPath.string() + ": the map is " + std::to_string(map.width) + " x " +
                     std::to_string(map.height) + " cells, Tarnbel's is 260 x 220");
  LevelData level;
  // Counts every bad cell, while the loop prints just the first ten. A map with 25 bad cells gives
  // ten lines and a closing error that says 25.
  int bad = 0;
  for (std::size_t i = 0; i < map.tiles.size(); ++i) {
    const uint32_t t = map.tiles[i];
    if (t < 1 || t > graphics::tileCount) {
      // The index runs row by row, so with 260 columns cell 523 is reported as (3, 2): 523 % 260 =
      // 3 and 523 / 260 = 2.
      if (++bad <= 10)
        err << mapPath.string() << ": cell (" << i % graphics::mapColumns << ", "
            << i / graphics::mapColumns << "): tile number " << t << " is outside 1 to 143\n";
      continue;
    }
    level.map[i] = static_cast<uint8_t>(t);
  }
  if (bad > 0)
    throw AssetError(mapPath.string() + ": " + std::to_string(bad) +
                     " cells hold no tile of 1 to 143");
  level.tiles = graphics.tiles;
  // The option wins over the map's own property, and the tile sheet's colours are used when
  // neither names a file.
  std::optional<fs::path> palettePath;
  if (a.options.count("--palette"))
    palettePath = a.options.at("--palette");
  else if (!map.palette.empty())
    palettePath = map.palette;
  if (palettePath) {
    const std::vector<uint8_t> dac = readPaletteText(*palettePath);
    std::copy(dac.begin(), dac.end(), level.palette.begin());
  } else {
    // The sheet's 8-bit colours back to 6-bit DAC values; missing entries stay black.
    for (std::size_t i = 0; i < graphics.palette.size() && i < 256; ++i) {
      // Dropping the low two bits takes 0 to 255 down to 0 to 63: 255 becomes 63 and 128 becomes
      // 32.
      level.palette[3 * i] = graphics.palette[i].r >> 2;
      level.palette[3 * i + 1] = graphics.palette[i].g >> 2;
      level.palette[3 * i + 2] = graphics.palette[i].b >> 2;
    }
  }
  writeFileBytes(outPath, levelFileBytes(level));
  out << outPath << ": level file written\n";
  return 0;
}

int packSprites(const Arguments& a, std::ostream& out, std::ostream&) {
  if (a.positional.size() != 1) throw UsageError("pack-sprites takes one SPRITES.png");
  const std::string outPath = output(a);
  // Empty means the option was not given. A plain int could not tell that apart from a chosen
  // colour 0.
  std::optional<int> chosen;
  if (a.options.count("--transparent"))
    chosen = parseInt(a.options.at("--transparent"), "--transparent");
  if (chosen && (*chosen < 0 || *chosen > 255)) throw UsageError("--transparent must be 0 to 255");
  const image::IndexedImage sheet = readSpriteSheet(a.positional[0]);
  // The user's choice comes first, then the transparent entry of the PNG, where a negative index
  // means it has none, then colour 0.
  const int transparent = chosen                        ? *chosen
                          : sheet.transparentIndex >= 0 ? sheet.transparentIndex
                                                        : 0;
  const std::vector<SpriteCell> sprites = sheetSprites(sheet, transparent, a.positional[0]);
  std::vector<uint8_t> bytes;
  try {
    bytes = packSpriteLibrary(sprites);
  } catch (const AssetError& e) {
    // The packer works on cells and is not given the sheet's path, so it is put in front of the
    // message here.
    throw AssetError(a.positional[0] + ": " + e.what());
  }
  writeFileBytes(outPath, bytes);
  out << outPath << ": " << sprites.size() << " sprites, " << bytes.size() << " bytes\n";
  return 0;
}

int unpackLevel(const Arguments& a, std::ostream& out, std::ostream& err) {
  if (a.positional.size() != 1) throw UsageError("unpack-level takes one EDITOR.DAT");
  const fs::path dir = output(a);
  // Read before the directory is made, so a bad level file leaves no empty directory behind.
  const LevelData level = readLevel(a.positional[0]);
  std::error_code ec;
  // A directory that already exists is no error here, and files of the same names in it are
  // replaced.
  fs::create_directories(dir, ec);
  if (ec) throw AssetError(dir.string() + ": cannot create the directory (" + ec.message() + ")");
  // The grid must hold exactly graphics::tileCount tiles, 11 x 13 = 143, since the pixel loop
  // below places that many.
  constexpr int columns = 11, rows = 13;  // 143 tiles
  image::IndexedImage sheet;
  sheet.width = columns * 16;
  sheet.height = rows * 16;
  sheet.palette = builtinColours();  // the colours the game shows the tiles in
  sheet.pixels.resize(static_cast<std::size_t>(sheet.width) * sheet.height);
  // Tiles fill the sheet row by row. The loop counts from 0 but level.tile from 1: t = 12 lands in
  // column 1 of row 1, at pixel (16, 16), and shows tile 13.
  for (int t = 0; t < graphics::tileCount; ++t)
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        sheet.pixels[static_cast<std::size_t>((t / columns) * 16 + y) * sheet.width +
                     (t % columns) * 16 + x] = level.tile(t + 1)[y * 16 + x];
  writeImage(dir / "tiles.png", sheet);
  writeTsx(dir / "tiles.tsx", "tiles.png", columns, static_cast<int>(sheet.width),
           static_cast<int>(sheet.height), graphics::tileCount);
  writeTextFile(dir / "palette.txt", paletteText(level.palette.data()));
  // The map refers to the tileset and the palette by bare name, which works because they are
  // written to the same directory.
  writeTmx(dir / "world.tmx", level.map, graphics::mapColumns, graphics::mapRows, "tiles.tsx",
           "palette.txt");
  // Bad cells only bring a warning, and the unpacking still counts as a success. packLevel is
  // stricter and refuses a map with such numbers.
  const auto bad = std::count_if(level.map.begin(), level.map.end(),
                                 [](uint8_t t) { return t < 1 || t > graphics::tileCount; });
  if (bad > 0)
    err << a.positional[0] << ": warning: " << bad
        << " map cells hold tile numbers outside 1 to 143\n";
  out << dir.string() << ": tiles.png, tiles.tsx, world.tmx, palette.txt written\n";
  return 0;
}

int unpackSprites(const Arguments& a, std::ostream& out, std::ostream&) {
  if (a.positional.size() != 1) throw UsageError("unpack-sprites takes one SPRITELIB.DAT");
  const fs::path dir = output(a);
  const DecodedLibrary library = decodeSpriteLibrary(readFileBytes(a.positional[0]));
  // One fault is enough to stop, because a sheet drawn from a damaged library would not show the
  // real sprites; the first is given as the reason.
  if (!library.faults.empty())
    throw AssetError(a.positional[0] + ": not a valid sprite library: " + library.faults.front());
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) throw AssetError(dir.string() + ": cannot create the directory (" + ec.message() + ")");
  image::IndexedImage sheet;
  try {
    sheet = spriteSheet(library.sprites, builtinColours());
  } catch (const AssetError& e) {
    throw AssetError(a.positional[0] + ": " + e.what());
  }
  writeImage(dir / "sprites.png", sheet);
  // The transparent index is picked while the sheet is built, so it is printed for the user, who
  // may need it for --transparent when packing an edited sheet.
  out << (dir / "sprites.png").string() << ": " << library.sprites.size() << " sprites, colour "
      << sheet.transparentIndex << " transparent\n";
  return 0;
}

enum class FileKind { map, level, sprites };

// Decides from the name where it can, and looks at the file only for other names. The map
// extension is tested first, so "editor.tmx" is a map and not a level file.
FileKind kindOf(const fs::path& path) {
  std::string name = path.filename().string();
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return std::toupper(c); });
  if (path.extension() == ".tmx" || path.extension() == ".TMX") return FileKind::map;
  // rfind with position 0 can match only at the start, which makes it a prefix test. The name was
  // put in capitals, so "editor2.dat" passes too.
  if (name.rfind("EDITOR", 0) == 0) return FileKind::level;
  if (name.rfind("SPRITE", 0) == 0) return FileKind::sprites;
  // A file too large to be a sprite library is taken for a level file. When the size cannot be
  // read the answer is sprites, and the read that follows in `check` reports the real problem.
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  return !ec && size > spriteLibraryLimit ? FileKind::level : FileKind::sprites;
}

// Handles the files one by one and keeps going after a failure, so a single run reports on all of
// them. `failed` counts files, not faults, and makes the exit code 1 when it is above 0.
int check(const Arguments& a, std::ostream& out, std::ostream& err) {
  if (a.positional.empty()) throw UsageError("check takes one or more files");
  int failed = 0;
  for (const std::string& file : a.positional) {
    std::vector<std::string> faults;
    std::string what;
    try {
      switch (kindOf(file)) {
        case FileKind::map: {
          const TiledMap map = readTmx(file);
          faults = checkWorld(map.tiles, map.width, map.height);
          // Has its own handler so that a broken tileset joins the map's other faults. Left to the
          // outer one, it would throw away the faults already found in the map.
          try {
            loadTileset(map.tileset);
          } catch (const AssetError& e) {
            faults.push_back(std::string("tileset: ") + e.what());
          }
          what = "world map";
          break;
        }
        case FileKind::level:
          faults = checkLevel(readLevel(file));
          what = "level file";
          break;
        case FileKind::sprites: {
          const DecodedLibrary library = decodeSpriteLibrary(readFileBytes(file));
          faults = library.faults;
          what = "sprite library of " + std::to_string(library.sprites.size()) + " sprites";
          break;
        }
      }
    } catch (const AssetError& e) {
      // The file could not be read or parsed, so there is no list of faults to print and the error
      // stands for the whole file.
      err << e.what() << "\n";
      ++failed;
      continue;
    }
    for (const std::string& f : faults) err << file << ": " << f << "\n";
    if (faults.empty()) {
      out << file << ": ok (" << what << ")\n";
    } else {
      out << file << ": " << faults.size() << (faults.size() == 1 ? " fault\n" : " faults\n");
      ++failed;
    }
  }
  return failed > 0 ? 1 : 0;
}

int renderWorldCommand(const Arguments& a, std::ostream& out, std::ostream&) {
  if (a.positional.size() != 1) throw UsageError("render-world takes one EDITOR.DAT");
  // Called for its check alone: a missing -o is reported before the level is read and drawn.
  output(a);
  writeImage(output(a), renderWorld(readLevel(a.positional[0])));
  out << output(a) << ": 4160 x 3520 picture of the world written\n";
  return 0;
}

int renderRoomCommand(const Arguments& a, std::ostream& out, std::ostream&) {
  if (a.positional.size() != 3) throw UsageError("render-room takes EDITOR.DAT COL ROW");
  output(a);
  const int col = parseInt(a.positional[1], "COL"), row = parseInt(a.positional[2], "ROW");
  // Rooms tile the map without overlap, 13 columns by 11 rows each, so the last one starts at 260
  // - 13 = 247 and 220 - 11 = 209. (26, 22) names a room; (20, 22) does not, as 20 is no multiple
  // of 13.
  if (col < 0 || col > graphics::mapColumns - graphics::roomColumns ||
      col % graphics::roomColumns != 0 || row < 0 || row > graphics::mapRows - graphics::roomRows ||
      row % graphics::roomRows != 0)
    throw UsageError(
        "a room is named by its top-left map cell: COL a multiple of 13 up to 247, ROW a multiple "
        "of 11 up to 209");
  writeImage(output(a), renderRoom(readLevel(a.positional[0]), col, row));
  out << output(a) << ": room (" << col << ", " << row << ") written\n";
  return 0;
}

struct Command {
  const char* name;
  const char* usage;
  const char* help;
  // Handed to parse as the options that take a value. An option missing here is refused as
  // unknown, whatever the command's function would do with it.
  std::vector<std::string> options;
  std::function<int(const Arguments&, std::ostream&, std::ostream&)> run;
};

// The table drives lookup, parsing and help alike, so a new command needs only its function and an
// entry here. It is built on the first call and lives as long as the program; its order is the
// order of the command list shown to the user.
const std::vector<Command>& commands() {
  static const std::vector<Command> all = {
      {"pack-level",
       "pack-level [TILES.tsx|TILES.png] WORLD.tmx -o EDITOR.DAT [--palette FILE]",
       "Packs a tile sheet and a 260 x 220 Tiled map into a level file. Without TILES the map's "
       "own\n"
       "tileset is used. The palette block comes from --palette, else from the map's \"palette\"\n"
       "file property, else from the tile sheet's colours.",
       {"-o", "--palette"},
       packLevel},
      {"pack-sprites",
       "pack-sprites SPRITES.png -o SPRITELIB.DAT [--transparent N]",
       "Packs a sheet of 16 x 16 cells, in sprite-number order, into a run-length sprite library.\n"
       "The transparent colour is --transparent N, else the PNG's transparent entry, else 0.\n"
       "Trailing blank cells are not packed.",
       {"-o", "--transparent"},
       packSprites},
      {"unpack-level",
       "unpack-level EDITOR.DAT -o DIR",
       "Writes tiles.png, tiles.tsx, world.tmx and palette.txt into DIR; packing them gives the\n"
       "same level file back.",
       {"-o"},
       unpackLevel},
      {"unpack-sprites",
       "unpack-sprites SPRITELIB.DAT -o DIR",
       "Writes sprites.png into DIR: 8 cells across (more for over 8192 sprites, so that the "
       "sheet\n"
       "stays within 16384 pixels down), the lowest unused colour transparent.",
       {"-o"},
       unpackSprites},
      {"check",
       "check FILE...",
       "Validates world maps (.tmx), level files and sprite libraries and reports every fault "
       "with\n"
       "its room or cell. Files named EDITOR* are level files, SPRITE* sprite libraries; other\n"
       "names go by size. Exits 1 when anything is wrong.",
       {},
       check},
      {"render-world",
       "render-world EDITOR.DAT -o world.png",
       "Draws the whole map, 4160 x 3520 pixels, in the built-in palette.",
       {"-o"},
       renderWorldCommand},
      {"render-room",
       "render-room EDITOR.DAT COL ROW -o room.png",
       "Draws the room whose top-left map cell is (COL, ROW), 208 x 176 pixels.",
       {"-o"},
       renderRoomCommand},
  };
  return all;
}

std::string overview() {
  std::string s =
      "usage: tarnbel-assets COMMAND ARGS...   (tarnbel-assets COMMAND --help for "
      "more)\n\ncommands:\n";
  for (const Command& c : commands()) s += std::string("  ") + c.usage + "\n";
  return s;
}

}  // namespace

// Returns the process exit code: 0 for success or help, 1 when the work failed, 2 when the command
// line was wrong. Help that was asked for goes to `out`, but the same text after a mistake goes to
// `err`.
int runTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << overview();
    return 2;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    out << overview();
    return 0;
  }
  for (const Command& c : commands()) {
    if (args[0] != c.name) continue;
    try {
      // Inside the try block so that an unknown option or a missing value is reported with this
      // command's usage line.
      const Arguments a = parse(args, c.options);
      // Tested before the command runs, so "pack-level --help" works without the arguments the
      // command would demand.
      if (a.help) {
        out << "usage: tarnbel-assets " << c.usage << "\n\n" << c.help << "\n";
        return 0;
      }
      return c.run(a, out, err);
    } catch (const UsageError& e) {
      err << "tarnbel-assets " << c.name << ": " << e.what() << "\nusage: tarnbel-assets "
          << c.usage << "\n";
      return 2;
    } catch (const AssetError& e) {
      err << "tarnbel-assets " << c.name << ": " << e.what() << "\n";
      return 1;
    } catch (const std::exception& e) {
      err << "tarnbel-assets " << c.name << ": " << e.what() << "\n";
      return 1;
    }
  }
  // Reached only when no entry of the table has this name, as a match returns from inside the
  // loop.
  err << "tarnbel-assets: unknown command \"" << args[0] << "\"\n" << overview();
  return 2;
}

}  // namespace assets
