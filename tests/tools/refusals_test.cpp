// What each tarnbel-assets command refuses, or warns of, rather than write a wrong result, and
// that a refusal leaves no file behind.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "authoring/asset_files.h"
#include "authoring/tiled.h"
#include "graphics/builtin_palette.h"
#include "image/png.h"
#include "support/test_level.h"
#include "support/test_png.h"
#include "tools/tool_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::tool;
using testing_support::ToolRun;

// A temporary folder is filled with good copies of the demo's files and with deliberately wrong
// variants of them, and a table of command lines is then run against it in-process. For each row
// the test compares the exit code and the message fragments in order, and after a nonzero exit the
// folder's listing before and after. The rows share one folder, so the outputs of each are removed
// before the next takes its listing. The table names files relative to that folder, so a new row
// needs its input to be made in SetUp first.
const fs::path sources = TARNBEL_ASSETS_DIR;
const fs::path data = TARNBEL_DATA_DIR;

// The demo's sources (the files of assets/, not the example worlds beside them) into `to`.
void copySources(const fs::path& to, const char* except = "") {
  // Not recursive, so the folders beside the sources are passed over. copy_file throws if the
  // target exists: `to` must not already hold a file of the same name, except the one left out by
  // `except`.
  for (const auto& source : fs::directory_iterator(sources))
    if (source.is_regular_file() && source.path().filename() != except)
      fs::copy_file(source.path(), to / source.path().filename());
}

// Every path under `dir`, files and folders.
std::set<std::string> everything(const fs::path& dir) {
  // A set sorts the names, so two listings compare equal whatever order the directory is walked
  // in. It holds names only: it shows a path added or removed, not a file whose contents changed.
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    names.insert(fs::relative(entry.path(), dir).string());
  return names;
}

// The demo's sources and data as a world builder has them, and the wrong files of the cases,
// each made once.
class Refusals : public ::testing::Test {
 protected:
  // Anything here that throws, such as a copy whose source is missing, fails the test before a
  // single row runs.
  void SetUp() override {
    copySources(dir.path());
    fs::copy_file(data / "EDITOR.DAT", dir.path() / "EDITOR.DAT");
    fs::copy_file(data / "SPRITELIB.DAT", dir.path() / "SPRITELIB.DAT");

    // The sprite sheet re-saved as RGB: its transparent pixels are the black of its outlines.
    const image::IndexedImage sheet = image::readPng((sources / "sprites.png").string());
    // Each palette index becomes three bytes, and with that the index itself is lost. Transparent
    // entry 0 and an outline of the same black both turn into 0, 0, 0, which is why the sheet is
    // refused until --transparent 0 says which entry is meant.
    std::vector<uint8_t> rgb;
    for (uint8_t p : sheet.pixels)
      rgb.insert(rgb.end(), {sheet.palette[p].r, sheet.palette[p].g, sheet.palette[p].b});
    testing_support::writeFile(dir.path() / "rgb.png",
                               testing_support::truecolourPng(sheet.width, sheet.height, 3, rgb));

    // The tile sheet scaled to twice its size beside the demo's tileset, which still says 176 x
    // 208.
    fs::create_directory(dir.path() / "scaled");
    const image::IndexedImage tiles = image::readPng((sources / "tiles.png").string());
    // The copy keeps the palette, so only the size and the pixels have to be remade.
    image::IndexedImage big = tiles;
    big.width *= 2;
    big.height *= 2;
    // Widened before multiplying so that the product is computed as a size_t. Here it is 352 * 416
    // = 146432 pixels.
    big.pixels.assign(static_cast<std::size_t>(big.width) * big.height, 0);
    // Each source pixel fills a 2 x 2 block, because halving the coordinates rounds down. For x =
    // 5, y = 3 the target is 3 * 352 + 5 = 1061 and the source is 1 * 176 + 2 = 178.
    for (uint32_t y = 0; y < big.height; ++y)
      for (uint32_t x = 0; x < big.width; ++x)
        big.pixels[y * big.width + x] = tiles.pixels[(y / 2) * tiles.width + x / 2];
    image::writePng(path("scaled/tiles.png"), big);
    // Leaving out tiles.png keeps the enlarged sheet just written, since copying the original onto
    // it would throw. The tileset that comes along still states the old size, which is the
    // mismatch wanted.
    copySources(dir.path() / "scaled", "tiles.png");

    // Two copies of the level end to end, the library renamed as the level, the map renamed as
    // a level file.
    std::vector<uint8_t> doubled = authoring::readFileBytes(data / "EDITOR.DAT");
    doubled.insert(doubled.end(), doubled.begin(), doubled.end());
    fs::create_directory(dir.path() / "doubled");
    testing_support::writeFile(dir.path() / "doubled/EDITOR.DAT", doubled);
    fs::create_directory(dir.path() / "renamed");
    // The name says level and the bytes say library, so the message expected for it can only come
    // from looking at the contents.
    fs::copy_file(data / "SPRITELIB.DAT", dir.path() / "renamed/EDITOR.DAT");

    // Maps Tarnbel cannot read: infinite, and of two tile layers.
    std::string map = text(sources / "world.tmx");
    std::string infinite = map;
    // The 12 characters are the whole attribute, infinite="0", so the text keeps its length. If
    // the demo's map stops containing it, replace throws and the setup fails rather than testing
    // an ordinary map.
    infinite.replace(infinite.find("infinite=\"0\""), 12, "infinite=\"1\"");
    authoring::writeTextFile(dir.path() / "infinite.tmx", infinite);
    std::string layers = map;
    // The closing tag has 8 characters and the ninth is its newline, so the slice is made of whole
    // lines and the second layer starts on a line of its own.
    const std::size_t from = layers.find(" <layer"), to = layers.find("</layer>") + 9;
    layers.insert(to, layers.substr(from, to - from));
    authoring::writeTextFile(dir.path() / "layers.tmx", layers);

    // The demo's world in a palette of its own: the built-in one with an entry no tile uses
    // changed.
    fs::create_directory(dir.path() / "own");
    copySources(dir.path() / "own");
    // 256 entries of three bytes each. std::copy checks no bounds, so the built-in palette must
    // not be longer than this array.
    std::array<uint8_t, 768> dac{};
    std::copy(graphics::builtinPalette.begin(), graphics::builtinPalette.end(), dac.begin());
    // 3 * 255 = 765, so bytes 765 to 767 are the last entry. Since no tile uses it, the world
    // looks the same and only the palette comparison can notice.
    dac[3 * 255] = 63, dac[3 * 255 + 1] = 0, dac[3 * 255 + 2] = 63;
    authoring::writeTextFile(dir.path() / "own/palette.txt", authoring::paletteText(dac.data()));
    std::string own = text(dir.path() / "own/world.tmx");
    // The tag with its leading space has 13 characters and the newline makes 14, so the property
    // goes in as the first line of the block. The first match is taken, so the map's own
    // properties must come before those of its layers and objects.
    own.insert(own.find(" <properties>") + 14,
               "  <property name=\"palette\" type=\"file\" value=\"palette.txt\"/>\n");
    authoring::writeTextFile(dir.path() / "own/world.tmx", own);

    // The demo's world whose sprites.png, named by the map, is gone.
    fs::create_directory(dir.path() / "lost");
    // A sheet that only the map names may be missing: packing goes on with a warning. The rows
    // that name a missing file with --sprites expect exit code 1 instead.
    copySources(dir.path() / "lost", "sprites.png");

    // A file with two names: an output at either would part them.
    authoring::writeTextFile(dir.path() / "kept.DAT", "the user's\n");
    // Throws where the file system has no hard links, so the tests need a temporary folder on one
    // that does.
    fs::create_hard_link(dir.path() / "kept.DAT", dir.path() / "linked.DAT");
  }
  // Reads bytes rather than lines, so line ends stay as they are in the file. The offsets of 9 and
  // 14 above count on line ends of one byte.
  static std::string text(const fs::path& file) {
    const std::vector<uint8_t> b = authoring::readFileBytes(file);
    return {b.begin(), b.end()};
  }
  // `name` must be relative: joining an absolute path would discard the temporary folder.
  std::string path(const std::string& name) const { return (dir.path() / name).string(); }

  // Made anew for each test of the fixture, but shared by all rows of the table within one.
  TempDir dir;
};

TEST_F(Refusals, EachWrongInputIsRefusedOrWarnedOfWithWhereAndTheFix) {
  // The fragments in `said` leave out the temporary folder's own path, which changes from run to
  // run. An empty list means that only the exit code is checked.
  struct Case {
    const char* input;
    std::vector<std::string> args;  // the command line, relative names made absolute
    int code;
    std::vector<std::string> said;  // on standard error then output, in order
  };
  // In these rows 1 stands for input or a folder the command cannot work with, 2 for an argument
  // it will not take, and 0 for success, with or without a warning. The doubled level appears
  // twice on purpose: check counts it as a fault, while unpack-level warns and goes on.
  const Case cases[] = {
      {"a sprite sheet re-saved as RGB",
       {"pack-sprites", "rgb.png", "-o", "OUT.DAT"},
       1,
       {"rgb.png: the sheet has no transparent pixels", "pixels of entry 0's colour (0, 0, 0)",
        "the outlines and eyes drawn in it lost", "hint: save the sheet indexed",
        "--transparent 0 packs it so anyway"}},
      {"the same sheet with its transparent entry named",
       {"pack-sprites", "rgb.png", "-o", "OUT.DAT", "--transparent", "0"},
       0,
       {}},
      {"a tile sheet scaled under its tileset",
       {"pack-level", "scaled/world.tmx", "-o", "OUT.DAT"},
       1,
       {"scaled/tiles.tsx: the tileset was made for a 176 x 208 image, but tiles.png is 352 x 416",
        "hint: draw the sheet at its tileset's size"}},
      {"the same to check",
       {"check", "scaled/world.tmx"},
       1,
       {"scaled/world.tmx: its tileset: ", "the tileset was made for a 176 x 208 image",
        "scaled/world.tmx: 1 fault"}},
      {"a map given to unpack-level",
       {"unpack-level", "world.tmx", "-o", "OUT"},
       1,
       {"world.tmx: is a Tiled map, not a level file; to make a level of it: tarnbel-assets "
        "pack-level WORLD.tmx -o EDITOR.DAT"}},
      {"a map given to render-world",
       {"render-world", "world.tmx", "-o", "OUT.png"},
       1,
       {"world.tmx: is a Tiled map, not a level file"}},
      {"a map given to render-room",
       {"render-room", "world.tmx", "0", "0", "-o", "OUT.png"},
       1,
       {"world.tmx: is a Tiled map, not a level file"}},
      {"a sprite sheet given as the level of pack-sprites",
       {"pack-sprites", "sprites.png", "--level", "tiles.png", "-o", "OUT.DAT"},
       1,
       {"tiles.png: is a PNG image (176 x 208 pixels), not a level file"}},
      {"a level doubled",
       {"check", "doubled/EDITOR.DAT"},
       1,
       {"doubled/EDITOR.DAT: is 189152 bytes, 2 level files end to end; the game reads only the "
        "first 94576",
        "hint: a level file is exactly 94576 bytes", "doubled/EDITOR.DAT: 1 fault"}},
      {"a level doubled, unpacked as the game reads it",
       {"unpack-level", "doubled/EDITOR.DAT", "-o", "OUT"},
       0,
       {"doubled/EDITOR.DAT: warning: is 189152 bytes, 2 level files end to end"}},
      {"the sprite library renamed EDITOR.DAT",
       {"check", "renamed/EDITOR.DAT"},
       1,
       {"renamed/EDITOR.DAT: is a sprite library (",
        " bytes), not a level file: it belongs in "
        "SPRITELIB.DAT"}},
      {"a PNG given to unpack-sprites",
       {"unpack-sprites", "sprites.png", "-o", "OUT"},
       1,
       {"sprites.png: is a PNG image (128 x ",
        "not a sprite library; to make a library of a "
        "sprite sheet: tarnbel-assets pack-sprites"}},
      {"a PNG given to render-sprite",
       {"render-sprite", "sprites.png", "1", "-o", "OUT.png"},
       1,
       {"sprites.png: is a PNG image"}},
      {"an output into a folder that does not exist",
       {"pack-level", "world.tmx", "-o", "missing/OUT.DAT"},
       1,
       {"missing/OUT.DAT: cannot create the file: the folder ",
        "missing does not exist (create it first"}},
      {"an infinite map",
       {"pack-level", "infinite.tmx", "-o", "OUT.DAT"},
       1,
       {"infinite.tmx: infinite maps are not supported\n  hint: in Tiled, untick Infinite"}},
      {"a map of two tile layers",
       {"check", "layers.tmx"},
       1,
       {"layers.tmx: the map needs exactly one tile layer, it has 2\n  hint: merge the tile "
        "layers into one"}},
      {"a sprite library named on the command line that does not exist",
       {"pack-world", "world.tmx", "-o", "OUT.DAT", "--sprites", "nosuch.DAT"},
       1,
       {"nosuch.DAT: cannot open the file (no such file)"}},
      {"a sprite sheet named on the command line that does not exist",
       {"pack-world", "world.tmx", "-o", "OUT.DAT", "--sprites", "nosuch.png"},
       1,
       {"nosuch.png: cannot open the file (No such file or directory)"}},
      {"a sprite library named on the command line that is no library",
       {"pack-world", "world.tmx", "-o", "OUT.DAT", "--sprites", "world.song"},
       1,
       {"world.song: not a valid sprite library"}},
      {"the sprite sheet the map names gone, to pack",
       {"pack-world", "lost/world.tmx", "-o", "OUT.DAT"},
       0,
       {"warning: its sprites cannot be read, so the actors' sprite blocks are not checked: ",
        "sprites.png: cannot open the file (No such file or directory)",
        "OUT.DAT: world file written"}},
      {"an empty output name",
       {"pack-level", "world.tmx", "-o", ""},
       2,
       {"tarnbel-assets pack-level: -o needs a file name, not an empty one\nusage: "}},
      {"an empty sound file name",
       {"song", "world.song", "--wav", ""},
       2,
       {"tarnbel-assets song: --wav needs a file name, not an empty one"}},
      {"an output that is a file with another name",
       {"render-sprite", "doubled/EDITOR.DAT", "1", "-o", "linked.DAT"},
       2,
       {"-o ", "linked.DAT has another name, ", "kept.DAT (a hard link); an output replaces its",
        "file whole, which would part the names"}},
      {"a world in a palette other than the built-in one, to check",
       {"check", "own/world.tmx"},
       0,
       {"own/world.tmx: warning: the level's palette (", "is not the built-in palette"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::vector<std::string> args = c.args;
    // Starts at 1 to skip the command. An argument with a dot, or exactly OUT, is taken for a
    // path; options, numbers and the empty name pass unchanged. A new row with any other dotless
    // file name would reach the working directory instead.
    for (std::size_t i = 1; i < args.size(); ++i)
      if (args[i].find('.') != std::string::npos || args[i] == "OUT") args[i] = path(args[i]);
    const std::set<std::string> before = everything(dir.path());
    const ToolRun r = tool(args);
    // Standard error always comes first here, whatever order the tool wrote in, so fragments from
    // standard output must be listed last.
    const std::string said = r.err + r.out;
    EXPECT_EQ(r.code, c.code) << said;
    // The search resumes after each match, so fragments must appear in order and cannot overlap:
    // one of 10 characters found at 40 makes the next search start at 50. A missing fragment
    // leaves the position alone, and the rest are still looked for.
    std::size_t at = 0;
    for (const std::string& s : c.said) {
      const std::size_t found = said.find(s, at);
      EXPECT_NE(found, std::string::npos) << "\"" << s << "\" in\n" << said;
      if (found != std::string::npos) at = found + s.size();
    }
    // Successful rows are exempt because they may leave the output they were asked for.
    if (r.code != 0) {
      EXPECT_EQ(everything(dir.path()), before) << "a refusal writes nothing";
    }
    // remove_all takes a file or a whole folder and does not mind a missing one, so no row has to
    // say what it wrote. A leftover would otherwise enter the next row's listing.
    fs::remove_all(dir.path() / "OUT");
    fs::remove_all(dir.path() / "OUT.DAT");
    fs::remove_all(dir.path() / "OUT.png");
  }
}

}  // namespace
