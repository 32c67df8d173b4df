// tarnbel-make-demo: paints the demo's tile sheet, sprite sheet and world into assets/.
#include <filesystem>
#include <iostream>
#include <string>

#include "art/sprites_art.h"
#include "art/tiles_art.h"
#include "art/world_gen.h"
#include "assets/world_commands.h"
#include "authoring/asset_files.h"
#include "authoring/tiled.h"
#include "authoring/world_sources.h"
#include "files/names.h"
#include "graphics/builtin_palette.h"
#include "graphics/level.h"
#include "image/png.h"

namespace {

// Paints the numbered tiles and sprites into two sheets of 16 x 16 cells, and writes them with the
// generated map and the built-in world's actors and song into one folder. For each sheet, main
// makes a blank image with sheet(), copies the canvases in with blit() and saves it. The extras
// then go through writeWorldSources before writeTmx takes them for the map, so that order must
// stay.
constexpr int tileColumns = 11, tileRows = 13;
static_assert(tileColumns * tileRows == graphics::tileCount);
constexpr int spriteColumns = 8;
constexpr uint8_t spriteTransparent = 0;  // sprites draw black with grey 0, never colour 0

// Every pixel starts as colour 0, so cells that no canvas reaches stay that way.
image::IndexedImage sheet(int columns, int rows) {
  image::IndexedImage img;
  img.width = static_cast<uint32_t>(columns * 16);
  img.height = static_cast<uint32_t>(rows * 16);
  img.palette = image::widenPalette(graphics::builtinPalette.data());
  img.pixels.assign(static_cast<std::size_t>(img.width) * img.height, 0);
  return img;
}

// The index counts cells from 0, row by row: index 12 in 11 columns is column 1, row 1, so its top
// left pixel is (16, 16). Nothing is clipped, so the sheet must have a row for the index.
void blit(image::IndexedImage& img, int index, int columns, const art::Canvas& c, uint8_t empty) {
  const int ox = (index % columns) * 16, oy = (index / columns) * 16;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const int p = c.get(x, y);
      img.pixels[static_cast<std::size_t>(oy + y) * img.width + ox + x] =
          p < 0 ? empty : static_cast<uint8_t>(p);
    }
}

}  // namespace

int main(int argc, char** argv) {
  const char* usage =
      "usage: tarnbel-make-demo ASSETS-DIR\n"
      "Paints tiles.png, tiles.tsx, sprites.png and world.tmx anew, and writes the built-in\n"
      "world's actors and song as its actors layer and world.song (overwriting them).\n";
  // Any other number of arguments leaves this empty and ends in the usage text with exit code 2,
  // even if one of them is --help.
  const std::string arg = argc == 2 ? argv[1] : "";
  if (arg == "--help" || arg == "-h") {
    std::cout << usage;
    return 0;
  }
  // An option is never a folder: a slip must not paint a folder named like one.
  if (argc != 2 || arg.empty() || arg[0] == '-') {
    if (!arg.empty() && arg[0] == '-')
      std::cerr << "tarnbel-make-demo: unknown option " << arg << "\n";
    std::cerr << usage;
    return 2;
  }
  const std::filesystem::path dir = files::pathOf(arg);
  try {
    image::IndexedImage tiles = sheet(tileColumns, tileRows);
    // Tiles count from 1 but cells from 0: tile 143 lands in cell 142, column 10 of row 12, the
    // sheet's last.
    for (int t = 1; t <= graphics::tileCount; ++t)
      blit(tiles, t - 1, tileColumns, art::paintTile(t), 0);
    authoring::writePngFile(dir / "tiles.png", tiles);
    authoring::writeTsx(dir / "tiles.tsx", "tiles.png", tileColumns, static_cast<int>(tiles.width),
                        static_cast<int>(tiles.height), graphics::tileCount);

    const std::vector<art::Canvas> sprites = art::paintSprites();
    // Rounds up, so a part-filled last row still gets its space: 28 sprites need (28 + 7) / 8 = 4
    // rows.
    const int rows = static_cast<int>((sprites.size() + spriteColumns - 1) / spriteColumns);
    image::IndexedImage sheetImage = sheet(spriteColumns, rows);
    sheetImage.transparentIndex = spriteTransparent;
    for (std::size_t i = 0; i < sprites.size(); ++i)
      blit(sheetImage, static_cast<int>(i), spriteColumns, sprites[i], spriteTransparent);
    authoring::writePngFile(dir / "sprites.png", sheetImage);

    // The demo's actors and song as sources, so that a builder starts from them.
    authoring::TmxExtras extras;
    authoring::writeWorldSources(dir, driver::builtinWorld(), extras);
    // The sheet the actors' sprite blocks are checked against.
    extras.fileProperties.emplace_back("sprites", "sprites.png");
    authoring::writeTmx(dir / "world.tmx", art::generateWorld(), graphics::mapColumns,
                        graphics::mapRows, "tiles.tsx", "", extras);
  } catch (const std::exception& e) {
    // Files written before the failure stay in the folder.
    std::cerr << "tarnbel-make-demo: " << e.what() << "\n";
    return 1;
  }
  std::cout << dir.string()
            << ": tiles.png, tiles.tsx, sprites.png, world.tmx, world.song, world.tiled-project "
               "written\n";
  return 0;
}
