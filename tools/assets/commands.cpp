// Subcommands of tarnbel-assets over the level, sprite and Tiled modules.
#include "assets/commands.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

#include "assets/command_help.h"
#include "assets/export_html.h"
#include "assets/render.h"
#include "assets/world_commands.h"
#include "authoring/actor_check.h"
#include "authoring/asset_files.h"
#include "authoring/level_data.h"
#include "authoring/palette_map.h"
#include "authoring/song_check.h"
#include "authoring/song_text.h"
#include "authoring/sprite_sheet.h"
#include "authoring/tiled.h"
#include "authoring/tiled_actors.h"
#include "authoring/world_check.h"
#include "authoring/world_pack.h"
#include "authoring/world_sources.h"
#include "driver/world_file.h"
#include "files/names.h"
#include "graphics/builtin_palette.h"
#include "graphics/file_look.h"
#include "image/png.h"
#include "witness/witness.h"

namespace assets {

using namespace authoring;
namespace {

namespace fs = std::filesystem;

// A command's arguments, and whether it was asked for its help.
struct Arguments : CommandInput {
  // Set by --help or -h anywhere but in the place of an option's value. runTool then prints the
  // help without running the command, so required arguments may be absent, though parse still
  // refuses an unknown option.
  bool help = false;
};

// Sorts what follows args[0], the command's name, by the two lists of the command's table row. For
// "pack-level w.tmx -o E.DAT --force" it gives the positional w.tmx, the option -o with the value
// E.DAT, and the flag --force. Whether the positionals are right in number is left to each
// command.
Arguments parse(const std::vector<std::string>& args, const std::vector<std::string>& valueOptions,
                const std::vector<std::string>& flagOptions) {
  Arguments a;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& s = args[i];
    if (s == "--help" || s == "-h") {
      a.help = true;
    } else if (std::find(flagOptions.begin(), flagOptions.end(), s) != flagOptions.end()) {
      a.flags.push_back(s);
    } else if (std::find(valueOptions.begin(), valueOptions.end(), s) != valueOptions.end()) {
      // An option at the very end has nothing to take, and args[++i] below would read past the
      // vector.
      if (i + 1 == args.size()) throw CommandUsageError(s + " needs a value");
      // The next argument is taken whatever it looks like, so in "-o --help" the second word is
      // the output's name. An option given twice keeps its last value.
      a.options[s] = args[++i];
    } else if (s.size() > 1 && s[0] == '-') {
      // A lone "-" is one character long, so it does not come here but counts as a positional
      // argument.
      throw CommandUsageError("unknown option " + s);
    } else {
      a.positional.push_back(s);
    }
  }
  return a;
}

// Returns the -o value as typed, for use in messages; outputArgument is called for its check alone
// and its result is dropped. The commands that need -o call this, or outputPath, before they read
// a file, so a forgotten -o is told at once as a usage error.
std::string output(const CommandInput& a) {
  const auto it = a.options.find("-o");
  if (it == a.options.end()) throw CommandUsageError("-o OUTPUT is missing");
  outputArgument("-o", it->second);
  return it->second;
}

// Looks the option up and checks it anew on each call, so commands may call it repeatedly and get
// the same path.
fs::path outputPath(const CommandInput& a) {
  return files::pathOf(output(a));
}

// The colours given to the pictures of unpack-sprites and render-sprite.
std::vector<image::Rgb> builtinColours() {
  return image::widenPalette(graphics::builtinPalette.data());
}

// Says on `err` what --nearest moved, if anything.
void reportMoved(const MappingSummary& moved, const std::string& sheet, const ColourTarget& target,
                 std::ostream& err) {
  // When each colour was found exactly, nothing is said.
  if (moved.movedPixels == 0) return;
  err << sheet << ": " << moved.movedPixels << (moved.movedPixels == 1 ? " pixel" : " pixels")
      << " of " << moved.movedColours << (moved.movedColours == 1 ? " colour" : " colours")
      << " not in " << target.name << " moved to the nearest entry\n";
}

// The level file at `path`, refused when it is another kind of file or too short; a longer
// file is read as the game reads it, its first 94576 bytes, with a warning on `err`.
LevelData readLevel(const fs::path& path, std::ostream& err) {
  // The bytes are read once and judged before parsing, so that a wrong file is refused with what
  // it is and not with a parser's complaint.
  const std::vector<uint8_t> bytes = readFileBytes(path);
  if (const std::optional<std::string> fault = graphics::levelFileFault(bytes)) {
    // A faulty file passes only if it is longer than a level and its content is nothing
    // recognisable. A file of 94000 bytes fails the first test whatever it holds; a long file
    // recognised as another format fails the second.
    if (bytes.size() <= static_cast<std::size_t>(graphics::levelFileBytes) ||
        graphics::describeContent(bytes) != "binary data")
      throw AssetError(path.string() + ": " + *fault);
    err << path.string() << ": warning: " << *fault << "\n";
  }
  return parseLevelFile(bytes, path.string());
}

// ---- the commands ----

int packLevel(const CommandInput& a, std::ostream& out, std::ostream& err) {
  // One argument is the map alone; with two, the tile sheet comes first, which is why the map is
  // taken from the back of the list.
  if (a.positional.empty() || a.positional.size() > 2)
    throw CommandUsageError("pack-level takes [TILES] WORLD.tmx");
  // Fetched before the map is read, so a missing -o is reported without waiting for the loading.
  const std::string outPath = output(a);
  const fs::path mapPath = files::pathOf(a.positional.back());
  const TiledMap map = readTmx(mapPath);
  // A sheet on the command line replaces the map's own tileset for the pixels; the map's cells are
  // used either way.
  const TileGraphics tileGraphics = a.positional.size() == 2
                                        ? loadTileGraphics(files::pathOf(a.positional[0]))
                                        : loadTileset(map.tileset);
  // Lists the files read, those named inside the map included, because an -o that names the map's
  // picture or palette would destroy a source just as one that names the map itself.
  std::vector<fs::path> inputs = {mapPath, map.tileset.source, map.tileset.image, map.palette,
                                  files::pathOf(tileGraphics.imageName)};
  // The sheet argument is listed beside the picture's name, since it may be a .tsx file whose
  // picture is a different file.
  if (a.positional.size() == 2) inputs.push_back(files::pathOf(a.positional[0]));
  if (a.options.count("--palette")) inputs.push_back(files::pathOf(a.options.at("--palette")));
  refuseOverwritingInputs(files::pathOf(outPath), inputs);
  // This check also bounds the copy further down: that loop runs over the map's own tiles and
  // writes level.map at the same index, which has room for 260 * 220 = 57200 cells.
  if (map.width != graphics::mapColumns || map.height != graphics::mapRows)
    throw AssetError(mapPath.string() + ": the map is " + std::to_string(map.width) + " x " +
                     std::to_string(map.height) + " cells, Tarnbel's is 260 x 220");
  if (const std::string extra = extraTilesWarning(tileGraphics); !extra.empty())
    err << tileGraphics.imageName << ": warning: " << extra << "\n";
  // An absent --palette is passed as nullopt, which leaves the choice to levelTarget and the map.
  ColourTarget target =
      levelTarget(map, a.options.count("--palette")
                           ? std::optional<fs::path>(files::pathOf(a.options.at("--palette")))
                           : std::nullopt);
  // Has to be set before tileEntries runs, because the colours are matched there.
  target.nearest = a.has("--nearest");
  LevelData level;
  MappingSummary moved;
  level.tiles = tileEntries(tileGraphics, target, &moved);
  reportMoved(moved, tileGraphics.imageName, target, err);
  // The level gets the very palette its pixels were matched against; with another one the entry
  // numbers in the tiles would show other colours.
  std::copy(target.dac.begin(), target.dac.end(), level.palette.begin());
  if (const std::string warning = paletteWarning(target); !warning.empty())
    err << outPath << ": warning: " << warning << "\n";

  // Every check of `check` on what a level file holds first: a level that the game would show
  // broken is not written. The actors and the song are the world file's, which pack-world
  // judges; a fault there leaves the level as good as it was.
  const MapWorld world = checkMapWorld(mapPath, map);
  // A copy, so that the palette's faults added next do not enter world.levelReport, whose count is
  // still needed below for the sum of the actors' and song's faults.
  CheckReport report = world.levelReport;
  // At this point the level holds its tiles and palette but not yet the map's cells, so a check
  // added here cannot rely on level.map.
  checkPalette(level, report);
  const bool force = a.has("--force");
  // Made after the palette check so that the count includes its faults; both the refusal and the
  // --force message use it.
  const std::string faults =
      std::to_string(report.faultCount()) + (report.faultCount() == 1 ? " fault" : " faults");
  // The list is printed before the refusal is thrown, and with --force as well, so the faults are
  // seen either way.
  report.print(mapPath.string(), err);
  if (!report.ok() && !force)
    throw AssetError(outPath + ": not written: " + faults +
                     " in the level (fix them, or pack with --force to write it anyway)");
  // With --force a map gets here despite its faults, so the range is tested again: cast to a byte,
  // tile 300 would quietly become 44. The cell is named from the index: i = 523 is column 523 %
  // 260 = 3, row 523 / 260 = 2.
  for (std::size_t i = 0; i < map.tiles.size(); ++i) {
    if (map.tiles[i] > 255)
      throw AssetError(mapPath.string() + ": cell (" + std::to_string(i % graphics::mapColumns) +
                       ", " + std::to_string(i / graphics::mapColumns) + "): tile number " +
                       std::to_string(map.tiles[i]) + " does not fit the level file's bytes");
    level.map[i] = static_cast<uint8_t>(map.tiles[i]);
  }
  // The first and only write, reached after the last test that can refuse the level.
  writeFileBytes(files::pathOf(outPath), levelFileBytes(level));
  out << outPath << ": level file written";
  if (!report.ok()) out << " with " << faults << " (--force)";
  out << "\n";
  // The full report less the level's part leaves the faults of the actors and the song: 5 in all
  // with 2 of the level gives 3.
  const int worldFaults = world.report.faultCount() - world.levelReport.faultCount();
  // Both notes leave the exit code at 0. The second is for a map with actors or a song of its own
  // that differ from the built-in world, since the level file just written does not carry them.
  if (worldFaults > 0)
    err << mapPath.string()
        << ": note: its actors and song, which a level file does not hold, have " << worldFaults
        << (worldFaults == 1 ? " fault" : " faults") << ": tarnbel-assets check "
        << mapPath.string() << " lists them\n";
  else if (world.ownWorld && world.world != driver::builtinWorld())
    err << mapPath.string()
        << ": note: its actors and song are not in a level file; pack them with tarnbel-assets "
           "pack-world "
        << mapPath.string() << " -o WORLD.DAT\n";
  return 0;
}

// Settles the palette first, then the sheet's transparent entry, then turns the cells into sprites
// and packs them in memory. Only a library packed whole is written.
int packSprites(const CommandInput& a, std::ostream& out, std::ostream& err) {
  if (a.positional.size() != 1) throw CommandUsageError("pack-sprites takes one SPRITES.png");
  const std::string outPath = output(a);
  // Left empty when the option is not given, because 0 is a valid entry and could not stand for
  // "not chosen"; spriteTransparency then decides from the sheet.
  std::optional<int> chosen;
  if (a.options.count("--transparent"))
    chosen = wholeNumber(a.options.at("--transparent"), "--transparent");
  if (chosen && (*chosen < 0 || *chosen > 255))
    throw CommandUsageError("--transparent must be 0 to 255");
  // Each option names a palette, so with both one would have to be ignored silently.
  if (a.options.count("--palette") && a.options.count("--level"))
    throw CommandUsageError("give --palette or --level, not both");
  std::vector<fs::path> inputs = {files::pathOf(a.positional[0])};
  // Starts as the built-in palette, and the branches below replace both the colours and the name.
  // The name matters too: reportMoved puts it in its message.
  ColourTarget target = builtinTarget();
  if (a.options.count("--palette")) {
    const fs::path file = files::pathOf(a.options.at("--palette"));
    const std::vector<uint8_t> dac = readPaletteText(file);
    std::copy(dac.begin(), dac.end(), target.dac.begin());
    target.name = "the palette (" + file.string() + ")";
    inputs.push_back(file);
  } else if (a.options.count("--level")) {
    const fs::path file = files::pathOf(a.options.at("--level"));
    // Only the level's palette is used, but the file goes through all of readLevel, so a wrong
    // kind of file is refused here and an overlong one gets its warning.
    target.dac = readLevel(file, err).palette;
    target.name = "the palette of " + file.string();
    // The file that lent the palette counts as an input, so -o cannot name it.
    inputs.push_back(file);
  }
  target.nearest = a.has("--nearest");
  refuseOverwritingInputs(files::pathOf(outPath), inputs);
  const image::ColourImage sheet = readSpriteSheet(files::pathOf(a.positional[0]));
  // Needs the finished target as well as the sheet, so it comes after the palette is chosen and
  // before sheetSprites, which takes its result.
  const int transparent = spriteTransparency(sheet, chosen, target, a.positional[0]);
  MappingSummary moved;
  const std::vector<SpriteCell> sprites =
      sheetSprites(sheet, transparent, target, a.positional[0], &moved);
  reportMoved(moved, a.positional[0], target, err);
  std::vector<uint8_t> bytes;
  // The packer is given sprites and no file name, so its error is thrown again with the sheet's
  // name in front.
  try {
    bytes = packSpriteLibrary(sprites);
  } catch (const AssetError& e) {
    throw AssetError(a.positional[0] + ": " + e.what());
  }
  writeFileBytes(files::pathOf(outPath), bytes);
  out << outPath << ": " << sprites.size() << " sprites, " << bytes.size() << " bytes\n";
  // Told after writing, as a warning: a library with too few sprites for the game is still a valid
  // output.
  const std::string missing = missingSprites(sprites.size());
  if (!missing.empty()) err << outPath << ": warning: " << missing << "\n";
  return 0;
}

// Reads and parses its inputs, checks the output names against them, and only then makes the
// directory and writes. The map is written last because it takes what writeWorldSources puts into
// the extras, and the result is then read back and compared with the world it came from.
int unpackLevel(const CommandInput& a, std::ostream& out, std::ostream& err) {
  if (a.positional.empty() || a.positional.size() > 2)
    throw CommandUsageError("unpack-level takes EDITOR.DAT [WORLD.DAT]");
  const fs::path dir = outputPath(a);
  const LevelData level = readLevel(files::pathOf(a.positional[0]), err);
  // Without a world file the world is the built-in one, and its sources are written as such.
  driver::WorldFile world = driver::builtinWorld();
  if (a.positional.size() == 2) {
    // The parser's error carries a byte offset; it is turned into an AssetError here so that the
    // message names the file and the place.
    try {
      world = driver::parseWorldFile(readFileBytes(files::pathOf(a.positional[1])));
    } catch (const driver::WorldFileError& e) {
      throw AssetError(a.positional[1] + ": not a world file this tool can read: at byte " +
                       std::to_string(e.offset) + ": " + e.what());
    }
  }
  std::vector<fs::path> inputs;
  for (const std::string& input : a.positional) inputs.push_back(files::pathOf(input));
  // The names about to be written, gathered beforehand so that a clash with an input is found
  // before the first file is written and not halfway through.
  std::vector<std::string> names = {"tiles.png", "tiles.tsx", "palette.txt", "world.tmx"};
  // These depend on the world, so the world file has to be parsed first.
  for (const std::string& name : worldSourceNames(world)) names.push_back(name);
  for (const std::string& name : names)
    refuseOverwritingInputs(outputArgument("-o", files::nameOf(dir / files::pathOf(name))), inputs);
  std::error_code ec;
  // A directory that is already there is no error; ec is set only when one could not be made.
  fs::create_directories(dir, ec);
  if (ec) throw AssetError(dir.string() + ": cannot create the directory (" + ec.message() + ")");
  // 11 * 13 = 143, so the tiles fill the sheet with no cell left over.
  constexpr int columns = 11, rows = 13;  // 143 tiles
  image::IndexedImage sheet;
  sheet.width = columns * 16;
  sheet.height = rows * 16;
  // The level's own colours, so that packing the sheet (which finds each colour in the level's
  // palette) gives the same tiles back.
  sheet.palette = image::widenPalette(level.palette.data());
  sheet.pixels.resize(static_cast<std::size_t>(sheet.width) * sheet.height);
  // Map tile numbers start at 1 and sheet cells at 0, hence t + 1. For t = 25, tile 26, the cell
  // is column 25 % 11 = 3, row 25 / 11 = 2, and its top-left pixel is (48, 32).
  for (int t = 0; t < graphics::tileCount; ++t)
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        sheet.pixels[static_cast<std::size_t>((t / columns) * 16 + y) * sheet.width +
                     (t % columns) * 16 + x] = level.tile(t + 1)[y * 16 + x];
  writePngFile(dir / "tiles.png", sheet);
  // The tileset names the picture by its bare file name, since both lie in the same directory.
  writeTsx(dir / "tiles.tsx", "tiles.png", columns, static_cast<int>(sheet.width),
           static_cast<int>(sheet.height), graphics::tileCount);
  writeTextFile(dir / "palette.txt", paletteText(level.palette.data()));
  // Filled by writeWorldSources and then used by writeTmx, so those two calls cannot change
  // places.
  TmxExtras extras;
  const WrittenSources written = writeWorldSources(dir, world, extras);
  writeTmx(dir / "world.tmx", level.map, graphics::mapColumns, graphics::mapRows, "tiles.tsx",
           "palette.txt", extras);
  // Counts cells with 0 or a number over 143, which have no tile in the sheet just written. They
  // are told as a warning and the map is written as it is.
  const auto bad = std::count_if(level.map.begin(), level.map.end(),
                                 [](uint8_t t) { return t < 1 || t > graphics::tileCount; });
  if (bad > 0)
    err << a.positional[0] << ": warning: " << bad
        << " map cells hold tile numbers outside 1 to 143\n";
  for (const std::string& w : written.warnings)
    err << a.positional[1] << ": warning: " << w << "\n";
  // What the sources were written to hold, read back as pack-world reads them: anything else
  // that differs is said rather than found later in a world that plays otherwise.
  if (written.warnings.empty()) {
    // The file to name in the messages: the world file when one was given, else the level.
    const std::string of = a.positional.size() == 2 ? a.positional[1] : a.positional[0];
    try {
      const fs::path tmx = dir / "world.tmx";
      // Needs the whole set of sources on disk, so it comes after writeTmx. It compares what the
      // written map packs to with the world that was unpacked.
      if (checkMapWorld(tmx, readTmx(tmx)).world != world)
        err << of
            << ": warning: the sources written pack to another world file than it (a text the "
               "Tiled map cannot hold as it is)\n";
    } catch (const AssetError& e) {
      // A failed reading back stays a warning: the files are kept and the exit code is 0.
      err << of << ": warning: the sources written cannot be read back: " << e.what() << "\n";
    }
  }
  // A world whose logic equals a default-constructed one has none, and the message then leaves it
  // out.
  const bool logic = world.logic != driver::WorldLogic{};
  out << dir.string() << ": tiles.png, tiles.tsx, world.tmx (with its actors layer"
      << (logic ? (extras.objectLayerCount > 1 ? ", the world's logic and its triggers layer"
                                               : " and the world's logic")
                : "")
      << "), world.song, ";
  // These two names are skipped because the fixed parts of the message already hold them.
  for (const auto& file : written.files)
    if (file != "world.song" && file != tiledProjectName) out << file << ", ";
  out << "palette.txt, " << tiledProjectName << " (the actors' classes for Tiled) written\n";
  return 0;
}

// The sprite library at `path`, refused when it is plainly another kind of file.
DecodedLibrary readSprites(const fs::path& path) {
  // Looks at the raw bytes first, so that a picture or a text is named as such and not decoded
  // into a list of sprite faults.
  const std::vector<uint8_t> bytes = readFileBytes(path);
  if (const std::optional<std::string> fault = graphics::spriteFileFault(bytes))
    throw AssetError(path.string() + ": " + *fault);
  // Damage inside a library does not throw here. It comes back in the result's faults, which
  // unpackSprites turns into a refusal and check into a report.
  return decodeSpriteLibrary(bytes);
}

// Decodes the library, refuses it if a fault was found, and lays the sprites out as one picture in
// the built-in palette.
int unpackSprites(const CommandInput& a, std::ostream& out, std::ostream&) {
  if (a.positional.size() != 1) throw CommandUsageError("unpack-sprites takes one SPRITELIB.DAT");
  const fs::path dir = outputPath(a);
  const DecodedLibrary library = readSprites(files::pathOf(a.positional[0]));
  // Tests the full path of the picture, not the directory given with -o, because the picture is
  // what could replace the input.
  refuseOverwritingInputs(outputArgument("-o", files::nameOf(dir / "sprites.png")),
                          {files::pathOf(a.positional[0])});
  // Stops before the directory is made, naming the first fault; check lists more of them.
  if (!library.faults.empty())
    throw AssetError(a.positional[0] + ": not a valid sprite library: " + library.faults.front());
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) throw AssetError(dir.string() + ": cannot create the directory (" + ec.message() + ")");
  image::IndexedImage sheet;
  // spriteSheet does not know the file, so its error gets the library's name here.
  try {
    sheet = spriteSheet(library.sprites, builtinColours());
  } catch (const AssetError& e) {
    throw AssetError(a.positional[0] + ": " + e.what());
  }
  writePngFile(dir / "sprites.png", sheet);
  out << (dir / "sprites.png").string() << ": " << library.sprites.size() << " sprites, colour "
      << sheet.transparentIndex << " transparent\n";
  return 0;
}

// The kinds of file that check tells apart. A new one needs its case in kindOf, kindName and
// notWhatItShouldBe, and its branch in check, where the last else takes whatever is left as a
// sprite library.
enum class FileKind { map, level, sprites, world, song };

// What a file should be, by its name: .tmx a world map, .song a song, EDITOR* a level file,
// WORLD* a world file, SPRITE* a sprite library; another name by its size (a library holds at
// most 65535 bytes, a level 94576).
FileKind kindOf(const fs::path& path, std::size_t size) {
  std::string name = path.filename().string();
  // The character is taken as unsigned because toupper is undefined for negative values, which a
  // plain char can have in names beyond ASCII.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return std::toupper(c); });
  const std::string extension = path.extension().string();
  // The extensions come before the prefixes, so world1.tmx is a map and editor.song a song in
  // spite of how they begin.
  if (extension == ".tmx" || extension == ".TMX") return FileKind::map;
  if (extension == ".song" || extension == ".SONG") return FileKind::song;
  // rfind with position 0 can match only at the start, so this asks whether the name begins with
  // EDITOR: "editor2.bak" does, "myeditor.dat" does not.
  if (name.rfind("EDITOR", 0) == 0) return FileKind::level;
  if (name.rfind("WORLD", 0) == 0 && extension != ".tmx") return FileKind::world;
  if (name.rfind("SPRITE", 0) == 0) return FileKind::sprites;
  // The limit itself still counts as a sprite library; one byte more makes it a level.
  return size > spriteLibraryLimit ? FileKind::level : FileKind::sprites;
}

// The world file beside a level, its name found whatever its case, as the game finds it, when
// it reads as one: the actors who start on that map are the world's, not the demo's.
std::optional<driver::WorldFile> worldBeside(const fs::path& level) {
  // With ec passed, a directory that cannot be opened gives an empty loop and so no world, where
  // the other constructor would throw. A level given by its bare name has an empty parent, for
  // which "." is used.
  std::error_code ec;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(level.parent_path().empty() ? "." : level.parent_path(), ec)) {
    std::string name = files::nameOf(entry.path().filename());
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // The whole name must match, so WORLD2.DAT or a copy with a longer name is passed over.
    if (name != driver::worldFileName) continue;
    try {
      return driver::parseWorldFile(readFileBytes(entry.path()));
    } catch (const driver::WorldFileError&) {
      // A world file that does not read is its own check's fault; the demo's actors stand.
    } catch (const AssetError&) {
    }
    // Reached when the matching file did not read: the search ends there and does not go on to
    // another name that differs only in case.
    return std::nullopt;
  }
  return std::nullopt;
}

// Each name has its article, as notWhatItShouldBe sets it into a sentence. check also uses it as
// the description until a branch has a fuller one.
const char* kindName(FileKind kind) {
  switch (kind) {
    case FileKind::map:
      return "a Tiled world map";
    case FileKind::level:
      return "a level file";
    case FileKind::sprites:
      return "a sprite library";
    case FileKind::world:
      return "a world file";
    case FileKind::song:
      return "a song file";
  }
  // Stands after the switch so that the function returns something even for a value that is none
  // of the enumerators.
  return "a data file";
}

// When the bytes are not what `kind` expects (a PNG, a Tiled file, text, nothing, or a level
// file of the wrong size), what they are and what to do; "" when they may be.
std::string notWhatItShouldBe(FileKind kind, const std::vector<uint8_t>& bytes) {
  if (kind == FileKind::map) {
    // A map is judged by its content alone, since it has no fixed size to test as a level has.
    const std::string content = graphics::describeContent(bytes);
    if (content == "a Tiled map") return "";
    return "is " + content + ", not " + kindName(kind) + " (a .tmx file saved by Tiled)";
  }
  // A world file and a song name their own faults, at their byte or their line.
  if (kind == FileKind::world || kind == FileKind::song) return "";
  // Maps, worlds and songs have returned by now, so what is not a level is a sprite library.
  const std::optional<std::string> fault =
      kind == FileKind::level ? graphics::levelFileFault(bytes) : graphics::spriteFileFault(bytes);
  // No fault becomes the empty string, which the caller takes as leave to go on and parse.
  return fault.value_or("");
}

// check --proof: the way to the ending the finish check found, one step a line.
void printWalkthrough(const std::string& file, const std::optional<FinishResult>& finish,
                      std::ostream& out) {
  // Three cases end early: no search result, a world without an ending, and a search that found no
  // way. Only a finishable world gets its steps printed.
  if (!finish) return;  // not a map, or the check did not get that far
  if (!finish->hasEnding) {
    out << file << ": no event ends the game: a world to walk through, with nothing to prove\n";
    return;
  }
  if (!finish->finishable) return;  // the fault or the bound is in the report
  out << file << ": a walkthrough to the ending, " << finish->walkthrough.size()
      << (finish->walkthrough.size() == 1 ? " step" : " steps") << " (" << finish->states
      << " states searched):\n";
  // Steps are numbered from 1, and the file's name is repeated on each line so that the output of
  // several maps can be told apart.
  for (std::size_t i = 0; i < finish->walkthrough.size(); ++i)
    out << file << ":   " << i + 1 << ". " << finish->walkthrough[i] << "\n";
}

// check --proof and --witness: the walkthrough played on the engine by its witness, which
// proves a world finishable only when it plays to the ending; the recording written to
// `witnessPath` when given. Where it fails, a warning: the search's verdict stands.
void proveByWitness(const std::string& file, const FinishResult& finish,
                    const std::optional<std::string>& witnessPath, std::ostream& out,
                    std::ostream& err) {
  // A steady clock, because the wall clock may be set while the world is played and would then
  // give a wrong time.
  const auto began = std::chrono::steady_clock::now();
  witness::WitnessResult played;
  try {
    played = witness::playWitness(witness::dataFilesOf(packWorldSources(files::pathOf(file))),
                                  finish.happenings, {},
                                  finish.walkthrough.size() - finish.happenings.size() + 1);
  } catch (const AssetError& e) {
    // A failure to pack is told by the same warning below as a witness that did not reach the
    // ending.
    played.why = std::string("its data files could not be packed: ") + e.what();
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - began)
                      .count();
  // Only a message: the function returns nothing, so check still counts the file as passed.
  if (!played.proven) {
    err << file << ": warning: could not be proven finishable: " << played.why << "\n";
    return;
  }
  out << file << ": proven finishable: its witness played to the ending in " << played.ticks
      << " ticks (" << played.frames << " frames, " << ms << " ms)";
  if (played.replans > 0) out << ", the way planned again " << played.replans << " times";
  out << "\n";
  if (witnessPath) {
    // The recording is text, copied byte for byte into the form writeFileBytes takes. It is
    // written only after a proof, so a failed one leaves an earlier recording in place.
    const std::string& text = played.recording;
    writeFileBytes(files::pathOf(*witnessPath), std::vector<uint8_t>(text.begin(), text.end()));
    out << file << ": the witness written to " << *witnessPath
        << " (replay it with tarnbel --world " << file << " --headless --replay " << *witnessPath
        << ")\n";
  }
}

// Takes the files one after another, and a bad one does not stop the rest. For each it decides the
// kind, rules out foreign content, runs that kind's checks into one report, prints it and counts
// the failure. Faults and warnings go to err, the one-line verdict to out.
int check(const CommandInput& a, std::ostream& out, std::ostream& err) {
  if (a.positional.empty()) throw CommandUsageError("check takes one or more files");
  const std::optional<std::string> witnessPath = a.option("--witness");
  // There is one path for the recording, so with several maps each would write over the last.
  if (witnessPath && a.positional.size() != 1)
    throw CommandUsageError("check --witness takes one map");
  int failed = 0;
  for (const std::string& file : a.positional) {
    const fs::path path = files::pathOf(file);
    CheckReport report;
    std::string what;
    // Filled only by the map branch; for other kinds it stays empty and --proof prints nothing.
    std::optional<FinishResult> finish;
    try {
      const std::vector<uint8_t> bytes = readFileBytes(path);
      const FileKind kind = kindOf(path, bytes.size());
      what = kindName(kind);
      if (const std::string wrong = notWhatItShouldBe(kind, bytes); !wrong.empty()) {
        // Binary data of the wrong size is a level file cut short or written twice over.
        report.add(kind == FileKind::level && graphics::describeContent(bytes) == "binary data"
                       ? FaultKind::levelFileSize
                       : FaultKind::notThisKindOfFile,
                   wrong);
      } else if (kind == FileKind::map) {
        report = checkMapSources(path, readTmx(path), &finish);
        what = "world map";
      } else if (kind == FileKind::song) {
        report = checkSongFile(path, bytes);
        // Parsed a second time just for the summary's channel count and size; the faults come from
        // checkSongFile.
        const SongParse parsed = parseSongText(std::string(bytes.begin(), bytes.end()));
        what = "song of " + std::to_string(parsed.song.channels.size()) +
               (parsed.song.channels.size() == 1 ? " channel, " : " channels, ") +
               songSizeText(parsed.song.channels);
      } else if (kind == FileKind::world) {
        report = checkWorldFile(path, bytes);
        what = "world file";
        // The same bytes were already checked above, so a failure here only leaves the summary
        // short and must not end the run.
        try {
          const driver::WorldFile world = driver::parseWorldFile(bytes);
          // The boomerang is one of the world's actors but is named apart, hence the minus one: a
          // list of 5 reads "4 actors and the boomerang".
          what += " of " + std::to_string(world.actors.size() - 1) +
                  " actors and the boomerang, a song of " + std::to_string(world.channels.size()) +
                  (world.channels.size() == 1 ? " channel (" : " channels (") +
                  songSizeText(world.channels) + ")";
        } catch (const driver::WorldFileError&) {
          // Told as the report's fault.
        }
      } else if (kind == FileKind::level) {
        const LevelData level = parseLevelFile(bytes, file);
        if (const std::optional<driver::WorldFile> world = worldBeside(path)) {
          // The map is reached from that world's hero; the world file's own check names
          // every one of its actors' starts and routes on it.
          const std::vector<uint32_t> tiles(level.map.begin(), level.map.end());
          // The widened copy is needed because the check takes 32-bit tile numbers, as a Tiled map
          // has them, while a level stores bytes.
          report = checkWorld(tiles, graphics::mapColumns, graphics::mapRows,
                              {actorPlaces(*world).front()});
          // checkWorld is handed the tile numbers alone, so the palette has to be checked
          // separately.
          checkPalette(level, report);
        } else {
          report = checkLevel(level);
        }
        what = "level file";
      } else {
        const DecodedLibrary library = decodeSpriteLibrary(bytes);
        // faultCount may be larger than the number of texts kept, and the listing stops at
        // maxSpriteFaults as well.
        const int listed = std::min(library.faultCount, maxSpriteFaults);
        for (int i = 0; i < listed && i < static_cast<int>(library.faults.size()); ++i)
          report.add(FaultKind::damagedSprites, library.faults[static_cast<std::size_t>(i)]);
        // The faults beyond the listed ones are added without a text, so that the report's count
        // stays true. With 30 faults and a limit of 20, 20 are added with their text and 10 empty.
        for (int i = listed; i < library.faultCount; ++i) report.add(FaultKind::damagedSprites, "");
        // Missing sprites are mentioned only for an undamaged library, as the number decoded from
        // a damaged one says little about what it was meant to hold.
        if (library.faultCount == 0)
          if (const std::string missing = missingSprites(library.sprites.size()); !missing.empty())
            report.warn(missing);
        what = "sprite library of " + std::to_string(library.sprites.size()) + " sprites";
      }
    } catch (const AssetError& e) {
      // A file that could not be read or parsed has no report to print, so its error stands alone
      // and the loop goes on to the next file.
      err << e.what() << "\n";
      ++failed;
      continue;
    }
    report.print(file, err);
    const std::size_t warnings = report.warnings().size();
    // Warnings do not fail a file: it is still ok, with their number added.
    if (report.ok()) {
      out << file << ": ok (" << what << ")";
      if (warnings > 0) out << " with " << warnings << (warnings == 1 ? " warning" : " warnings");
      out << "\n";
      // Only a map without faults gets this far. --witness implies the walkthrough, so it works
      // without --proof.
      if (a.has("--proof") || witnessPath) {
        printWalkthrough(file, finish, out);
        if (finish && finish->finishable) proveByWitness(file, *finish, witnessPath, out, err);
      }
    } else {
      const int n = report.faultCount();
      out << file << ": " << n << (n == 1 ? " fault\n" : " faults\n");
      ++failed;
    }
  }
  // The code depends on the whole list: one failed file among several makes it 1, however many
  // passed.
  return failed > 0 ? 1 : 0;
}

// The names are compared before the level is read, so a clash costs no drawing. The picture is
// drawn whole in memory and then written.
int renderWorldCommand(const CommandInput& a, std::ostream& out, std::ostream& err) {
  if (a.positional.size() != 1) throw CommandUsageError("render-world takes one EDITOR.DAT");
  refuseOverwritingInputs(outputPath(a), {files::pathOf(a.positional[0])});
  writePngFile(outputPath(a), renderWorld(readLevel(files::pathOf(a.positional[0]), err)));
  out << output(a) << ": 4160 x 3520 picture of the world written\n";
  return 0;
}

int renderRoomCommand(const CommandInput& a, std::ostream& out, std::ostream& err) {
  if (a.positional.size() != 3) throw CommandUsageError("render-room takes EDITOR.DAT COL ROW");
  refuseOverwritingInputs(outputPath(a), {files::pathOf(a.positional[0])});
  const int col = wholeNumber(a.positional[1], "COL"), row = wholeNumber(a.positional[2], "ROW");
  // The upper bounds are the last room's corner: 260 - 13 = 247 and 220 - 11 = 209. COL 26 with
  // ROW 11 is a room, while COL 27 lies inside one and is refused.
  if (col < 0 || col > graphics::mapColumns - graphics::roomColumns ||
      col % graphics::roomColumns != 0 || row < 0 || row > graphics::mapRows - graphics::roomRows ||
      row % graphics::roomRows != 0)
    throw CommandUsageError(
        "a room is named by its top-left map cell: COL a multiple of 13 up to 247, ROW a multiple "
        "of 11 up to 209");
  const LevelData level = readLevel(files::pathOf(a.positional[0]), err);
  image::IndexedImage picture = renderRoom(level, col, row);
  // Stays empty without --routes. With it, it first holds the world file's name in brackets and is
  // then rebuilt into the end of the message.
  std::string routes;
  if (a.has("--routes")) {
    // The actors the game plays with this level: the world file beside it, else the built-in.
    driver::WorldFile world = driver::builtinWorld();
    const fs::path levelPath = files::pathOf(a.positional[0]);
    // The level's directory, with "." for a bare file name, whose parent path is empty and could
    // not be listed.
    const fs::path dir = levelPath.parent_path().empty() ? fs::path(".") : levelPath.parent_path();
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
      std::string name = entry.path().filename().string();
      std::transform(name.begin(), name.end(), name.begin(),
                     [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
      if (name != "WORLD.DAT") continue;
      try {
        world = driver::parseWorldFile(readFileBytes(entry.path()));
      } catch (const driver::WorldFileError& e) {
        // Here a world file that does not read ends the command, unlike in worldBeside: routes
        // drawn from the built-in actors instead would show the wrong world.
        throw AssetError(entry.path().string() + ": not a world file this tool can read: at byte " +
                         std::to_string(e.offset) + ": " + e.what());
      }
      routes = " (" + entry.path().string() + ")";
    }
    // Draws onto the picture already rendered, so it has to come after renderRoom and before the
    // file is written.
    const std::vector<std::string> drawn = drawRoutes(picture, col, row, world, level.map);
    std::string names;
    // Joins the names as a sentence would: three become "A, B and C", as i = 1 gets a comma and i
    // = 2, the last, gets "and".
    for (std::size_t i = 0; i < drawn.size(); ++i)
      names += (i == 0 ? "" : i + 1 == drawn.size() ? " and " : ", ") + drawn[i];
    // The right-hand side is worked out before the assignment, so it still reads the old value,
    // the world file's name, and places it inside the new text.
    routes = drawn.empty()
                 ? ", with no route: no scripted actor of the world" + routes + " starts in it"
                 : ", with the route" + std::string(drawn.size() == 1 ? "" : "s") + " of " + names +
                       routes;
  }
  writePngFile(outputPath(a), picture);
  out << output(a) << ": room (" << col << ", " << row << ") written" << routes << "\n";
  return 0;
}

// One sprite as a picture, each pixel `scale` times over, its clear pixels transparent: the
// game's icons are the hero's standing frame drawn so.
int renderSpriteCommand(const CommandInput& a, std::ostream& out, std::ostream&) {
  if (a.positional.size() != 2) throw CommandUsageError("render-sprite takes SPRITELIB.DAT N");
  refuseOverwritingInputs(outputPath(a), {files::pathOf(a.positional[0])});
  const DecodedLibrary lib = readSprites(files::pathOf(a.positional[0]));
  const int n = wholeNumber(a.positional[1], "N");
  // Sprite numbers count from 0 here, so the highest one allowed is one less than the number of
  // sprites.
  if (n < 0 || n >= static_cast<int>(lib.sprites.size()))
    throw AssetError(a.positional[0] + ": holds sprites 0 to " +
                     std::to_string(lib.sprites.size() - 1) + ", not " + std::to_string(n));
  const auto scaleOption = a.options.find("--scale");
  const int scale =
      scaleOption == a.options.end() ? 1 : wholeNumber(scaleOption->second, "--scale");
  // Keeps the picture between 16 and 1024 pixels a side and rules out a scale of 0, by which the
  // loop below would divide.
  if (scale < 1 || scale > 64) throw CommandUsageError("--scale needs a whole number from 1 to 64");
  image::IndexedImage picture;
  picture.width = picture.height = static_cast<uint32_t>(spriteCellSize * scale);
  picture.palette = builtinColours();
  // The clear pixels take an entry of their own: the highest one the sprite does not use.
  const SpriteCell& cell = lib.sprites[static_cast<std::size_t>(n)];
  // Searches downward from 255: for a sprite that uses 255 and 254 it settles on 253. An entry the
  // sprite draws with would turn those pixels transparent too.
  int clear = 255;
  while (clear > 0 && std::find(cell.begin(), cell.end(), clear) != cell.end()) --clear;
  picture.transparentIndex = clear;
  // The whole picture starts out clear, so the loop has to set only the pixels that have a colour.
  picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height,
                        static_cast<uint8_t>(clear));
  for (uint32_t y = 0; y < picture.height; ++y) {
    for (uint32_t x = 0; x < picture.width; ++x) {
      // Whole-number division makes scale x scale blocks of each sprite pixel. At scale 4, the
      // picture's pixel x = 14, y = 9 comes from column 3, row 2 of the cell, index 2 * 16 + 3 =
      // 35.
      const int colour = cell[(y / scale) * spriteCellSize + x / scale];
      if (colour != transparentPixel)
        picture.pixels[y * picture.width + x] = static_cast<uint8_t>(colour);
    }
  }
  writePngFile(outputPath(a), picture);
  out << output(a) << ": sprite " << n << ", " << picture.width << " x " << picture.height
      << " pixels, written\n";
  return 0;
}

// One row of the command table, which drives the parsing, the help and the dispatch. An option
// that a command reads but its row does not list can never arrive, since parse refuses it as
// unknown.
struct Command {
  const char* name;
  const char* usage;
  const char* help;
  // Options that take the next argument as their value; an entry here and not in flags is what
  // makes parse consume two arguments.
  std::vector<std::string> options;
  std::vector<std::string> flags;
  // Takes the plain input without the help mark, which runTool has dealt with by then. The result
  // becomes the exit code, and failures are thrown rather than returned.
  int (*run)(const CommandInput&, std::ostream&, std::ostream&);
};

// Built on the first call and kept, so the song help is put together only then. The order of the
// rows is the order in which the usage text lists the commands.
const std::vector<Command>& commands() {
  static const std::vector<Command> all = {
      {"pack-level",
       "pack-level [TILES.tsx|TILES.png] WORLD.tmx -o EDITOR.DAT [--palette FILE] [--nearest] "
       "[--force]",
       packLevelHelp,
       {"-o", "--palette"},
       {"--nearest", "--force"},
       packLevel},
      {"pack-sprites",
       "pack-sprites SPRITES.png -o SPRITELIB.DAT [--transparent N] [--palette FILE | --level "
       "EDITOR.DAT] [--nearest]",
       packSpritesHelp,
       {"-o", "--transparent", "--palette", "--level"},
       {"--nearest"},
       packSprites},
      {"pack-world",
       "pack-world WORLD.tmx -o WORLD.DAT [--sprites SPRITES.png|SPRITELIB.DAT] [--force]",
       packWorldHelp,
       {"-o", "--sprites"},
       {"--force"},
       packWorldCommand},
      {"unpack-level",
       "unpack-level EDITOR.DAT [WORLD.DAT] -o DIR",
       unpackLevelHelp,
       {"-o"},
       {},
       unpackLevel},
      {"unpack-sprites",
       "unpack-sprites SPRITELIB.DAT -o DIR",
       unpackSpritesHelp,
       {"-o"},
       {},
       unpackSprites},
      {"check",
       "check FILE... [--proof] [--witness walkthrough.txt]",
       checkHelp,
       {"--witness"},
       {"--proof"},
       check},
      {"render-world",
       "render-world EDITOR.DAT -o world.png",
       renderWorldHelp,
       {"-o"},
       {},
       renderWorldCommand},
      {"render-room",
       "render-room EDITOR.DAT COL ROW -o room.png [--routes]",
       renderRoomHelp,
       {"-o"},
       {"--routes"},
       renderRoomCommand},
      {"render-sprite",
       "render-sprite SPRITELIB.DAT N [--scale S] -o sprite.png",
       renderSpriteHelp,
       {"-o", "--scale"},
       {},
       renderSpriteCommand},
      {"song",
       "song SONG-FILE [--wav OUT.wav] [--opl-log OUT.txt] [--seconds S]",
       songCommandHelp(),
       {"--wav", "--opl-log", "--seconds"},
       {},
       songCommand},
      {"export-html",
       "export-html WORLD -o WORLD.html [--zip] [--title TEXT] [--page DIR]",
       exportHtmlHelp,
       {"-o", "--title", "--page"},
       {"--zip"},
       exportHtmlCommand},
  };
  return all;
}

// Takes the usage lines from the table, so a new row shows up here without further work.
std::string overview() {
  std::string s =
      "usage: tarnbel-assets COMMAND ARGS...   (tarnbel-assets COMMAND --help for "
      "more)\n\ncommands:\n";
  for (const Command& c : commands()) s += std::string("  ") + c.usage + "\n";
  s += "\nEvery output is written to a temporary file beside it and renamed into place when "
       "whole,\nso a failed command leaves the old file untouched; an output that names an input "
       "is\nrefused. Exit codes: 0 done, 1 a fault or an unreadable or unwritable file, 2 a usage "
       "error.\n";
  return s;
}

}  // namespace

// Finds the command by its exact name, parses the arguments by its row and runs it, turning what
// is thrown into a message and an exit code. Nothing derived from std::exception leaves it once a
// command has been matched.
int runTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    // No command at all is a usage error, so the text goes to err with code 2; the same text asked
    // for with --help goes to out with code 0.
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
      // Inside the try, so that a wrong option is answered with the usage line of the command it
      // was given to.
      const Arguments a = parse(args, c.options, c.flags);
      // Tested before run, since the command would otherwise complain about the arguments a call
      // for help leaves out.
      if (a.help) {
        out << "usage: tarnbel-assets " << c.usage << "\n\n" << c.help << "\n";
        return 0;
      }
      return c.run(a, out, err);
    } catch (const CommandUsageError& e) {
      // The usage line is repeated only for this kind of error; for a bad file it would hide the
      // message that matters.
      err << "tarnbel-assets " << c.name << ": " << e.what() << "\nusage: tarnbel-assets "
          << c.usage << "\n";
      return 2;
    } catch (const AssetError& e) {
      err << "tarnbel-assets " << c.name << ": " << e.what() << "\n";
      return 1;
    } catch (const std::exception& e) {
      // Takes what the two handlers above leave, such as a filesystem_error from listing a
      // directory. It stands last so that they see their own errors first.
      err << "tarnbel-assets " << c.name << ": " << e.what() << "\n";
      return 1;
    }
  }
  // Reached only when no name matched, because a matching row returns on each of its ways out.
  err << "tarnbel-assets: unknown command \"" << args[0] << "\"\n" << overview();
  return 2;
}

}  // namespace assets
