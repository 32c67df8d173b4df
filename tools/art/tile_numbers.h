// The demo's tile numbers: 1 to 9 floors, 10 to 143 walls.
#pragma once

namespace art {

namespace floor {
constexpr int grass = 1, flowers = 2, sand = 3, flagstone = 4, planks = 5, dirt = 6, cobbles = 7,
              carpet = 8, cave = 9;
}

// Wall kinds drawn in 16 variants, one for each set of open sides: the variant's number is
// first + (1 if the cell above is not of the kind) + 2 (right) + 4 (below) + 8 (left).
enum class Kind { brick, stone, hedge, water, rock };
constexpr int kindFirst(Kind k) {
  return 10 + 16 * static_cast<int>(k);
}  // 10, 26, 42, 58, 74
constexpr int open_n = 1, open_e = 2, open_s = 4, open_w = 8;

namespace wall {
constexpr int oak = 90, pine = 91, palm = 92, bush = 93, boulder = 94, sandBoulder = 95,
              cactus = 96, stalagmite = 97, deadTree = 98, stump = 99, well = 100, statue = 101,
              pillar = 102, table = 103, chair = 104, bedHead = 105, bedFoot = 106, bookshelf = 107,
              barrel = 108, crate = 109, chest = 110, fireplace = 111, fenceAcross = 112,
              fenceDown = 113, fencePost = 114, torch = 115, window = 116, door = 117, grave = 118,
              lilies = 119, waterRock = 120, sign = 121, cauldron = 122, throne = 123, lamp = 124,
              vase = 125, flowerPot = 126, cupboard = 127, bench = 128, weaponRack = 129,
              bigTree = 130 /* 130 top left, 131 top right, 132 bottom left, 133 bottom right */,
              lava = 134, crystal = 135, mushrooms = 136, haystack = 137, logs = 138, stairs = 139,
              tent = 140, fountain = 141, hayBale = 142, darkRock = 143;
}

}  // namespace art
