// Floors, walls in sixteen edge variants, and single objects, all 16 x 16.
#include "art/tiles_art.h"

#include <array>

#include "art/tile_numbers.h"

namespace art {
namespace {

using namespace hue;

// ---- floors ----

Canvas grass(int seed = 1) {
  Canvas c;
  // Repeating a colour in the list raises its share: the middle lime fills three of six places, so
  // about half of the pixels get it.
  c.speckle(std::array<uint8_t, 6>{ramp(lime, 4), ramp(lime, 5), ramp(lime, 5), ramp(lime, 5),
                                   ramp(lime, 6), ramp(green, 4)},
            seed);
  for (int i = 0; i < 6; ++i) {  // a few blades
    // Remainders of 15 and 14 keep x within 0..14 and y within 0..13, so the dark pixel below the
    // blade still fits in the tile.
    const int x = static_cast<int>(noise(i, 7, seed) % 15),
              y = static_cast<int>(noise(i, 9, seed) % 14);
    c.put(x, y, ramp(lime, 8));
    c.put(x, y + 1, ramp(lime, 3));
  }
  return c;
}

Canvas flowers() {
  Canvas c = grass(2);
  // Each entry is x, y and petal colour. The grass uses another seed than the plain tile, so the
  // two don't show the same speckles.
  const int spots[5][3] = {{3, 3, ramp(yellow, 10)},
                           {11, 2, white},
                           {7, 8, ramp(pink, 10)},
                           {2, 12, white},
                           {12, 11, ramp(yellow, 10)}};
  for (const auto& s : spots) {
    c.put(s[0], s[1], s[2]);
    c.put(s[0] - 1, s[1], s[2]);
    c.put(s[0] + 1, s[1], s[2]);
    c.put(s[0], s[1] - 1, s[2]);
    c.put(s[0], s[1] + 1, s[2]);
    // The centre is painted last, so that its orange replaces the petal colour put there first.
    c.put(s[0], s[1], ramp(orange, 8));
  }
  return c;
}

// The seed moves both the grain and the three pebbles. Objects standing on sand pass their own
// seed, which varies the ground from tile to tile.
Canvas sand(int seed = 3) {
  Canvas c;
  c.speckle(std::array<uint8_t, 5>{ramp(orange, 10), ramp(orange, 10), ramp(orange, 11),
                                   ramp(yellow, 11), ramp(orange, 9)},
            seed);
  for (int i = 0; i < 3; ++i)
    c.put(static_cast<int>(noise(i, 1, seed) % 16), static_cast<int>(noise(i, 2, seed) % 16),
          ramp(brown, 7));
  return c;
}

Canvas flagstone() {
  Canvas c;
  c.speckle(std::array<uint8_t, 3>{grey(10), grey(10), grey(11)}, 4);
  // Two rows of slabs, the second offset by half a slab.
  for (int x = 0; x < 16; ++x) c.put(x, 7, grey(6)), c.put(x, 15, grey(6));
  // The upper slabs have joints at columns 7 and 15, the lower ones at 3 and 11. The joints at the
  // tile's right and bottom edges also close the slabs of the next tile, so the pattern repeats
  // without a double line.
  for (int y = 0; y < 7; ++y) c.put(7, y, grey(6)), c.put(15, y, grey(6));
  for (int y = 8; y < 15; ++y) c.put(3, y, grey(6)), c.put(11, y, grey(6));
  // The light upper edge of the slabs is drawn after the joints and covers their topmost pixel.
  for (int x = 0; x < 16; ++x) c.put(x, 0, grey(12)), c.put(x, 8, grey(12));
  return c;
}

Canvas planks() {
  Canvas c;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // A board is three rows of wood and one dark seam row. Row 6 is in board 1 with remainder 2,
      // so it gets the darker wood; row 7 has remainder 3 and is a seam.
      const int board = y / 4;
      c.at(x, y) = (y % 4 == 3) ? ramp(brown, 3) : (board % 2 ? ramp(brown, 6) : ramp(brown, 7));
      // About one pixel in nine becomes grain. Seam rows are left out so that the lines between
      // boards stay unbroken.
      if (noise(x, y, 5) % 9 == 0 && y % 4 != 3) c.at(x, y) = ramp(brown, 5);
    }
  // There is one joint column per board, staggered so that joints don't line up. The loop stops
  // before the seam row, which has the same colour already.
  const int ends[4] = {5, 12, 2, 9};  // board joints
  for (int b = 0; b < 4; ++b)
    for (int y = 4 * b; y < 4 * b + 3; ++y) c.put(ends[b], y, ramp(brown, 3));
  return c;
}

Canvas dirt() {
  Canvas c;
  // The repeated brown takes about half of the pixels, and the other two colours about a quarter
  // each.
  c.speckle(std::array<uint8_t, 4>{ramp(brown, 5), ramp(brown, 6), ramp(brown, 6), ramp(orange, 5)},
            6);
  c.put(4, 5, grey(9)), c.put(11, 10, grey(10)), c.put(8, 13, grey(8));
  return c;
}

Canvas cobbles() {
  Canvas c;
  c.fill(grey(5));
  // Round setts in a brick bond: two in the top row, three (halves at the edges) below.
  const double centres[][2] = {{4, 4}, {12, 4}, {0, 12}, {8, 12}, {16, 12}};
  // With centres 8 apart and a radius of 3.6, a gap of about one pixel of the dark fill remains
  // between stones. The discs at x = 0 and x = 16 are cut by the tile's edge, and their halves
  // meet when two such tiles stand side by side.
  for (const auto& at : centres) c.ball(at[0], at[1], 3.6, grey(8), grey(10), grey(12));
  return c;
}

Canvas carpet() {
  Canvas c;
  c.fill(ramp(red, 4));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // The distance is counted in steps along x and y, so equal distances form diamonds. (2, 8)
      // is 6 steps from (8, 8) and lies on the yellow ring; distances below 2 give a five-pixel
      // plus, and the dark pattern appears only beyond 7, in the corners.
      const int d = std::abs(x - 8) + std::abs(y - 8);
      if (d == 6) c.at(x, y) = ramp(yellow, 6);
      if (d < 2) c.at(x, y) = ramp(yellow, 7);
      if ((x + y) % 4 == 0 && d > 7) c.at(x, y) = ramp(red, 2);
    }
  return c;
}

// The middle grey is listed twice, so it covers about two pixels in five. The seed lets objects on
// cave ground have a floor that differs from the plain tile.
Canvas caveFloor(int seed = 9) {
  Canvas c;
  c.speckle(std::array<uint8_t, 5>{grey(5), grey(6), grey(6), ramp(brown, 3), grey(7)}, seed);
  return c;
}

// ---- walls in sixteen variants ----

// Open sides get a dark outline and, for raised walls, a light rim; an open side below shows the
// wall's face, so rooms read as seen from above and a little from the south.
Canvas raisedWall(int open, int top1, int top2, int rim, int outline, bool bricks) {
  // The layers go on in a fixed order: mottled top, face, rims and outlines. The first top colour
  // also seeds the mottling, so changing that colour changes the pattern as well.
  Canvas c;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) c.at(x, y) = noise(x, y, top1) % 3 ? top1 : top2;
  // With the side below closed this is 16, so the face loop runs zero times and the top fills the
  // tile.
  const int faceTop = (open & open_s) ? 8 : 16;
  // Face: rows of blocks with mortar.
  for (int y = faceTop; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const int row = (y - faceTop) / 4, within = (y - faceTop) % 4;
      // Odd rows are moved by half a block, 4 of 8 pixels for bricks and 6 of 12 for stones, so
      // that upright joints don't continue from row to row.
      const int shift = row % 2 ? (bricks ? 4 : 6) : 0;
      const int blockW = bricks ? 8 : 12;
      // The fourth line of a row is mortar, and so is the first column of a block. In brick row 1,
      // x = 4 gives (4 + 4) % 8 = 0, so a joint is there, halfway between the joints of row 0.
      const bool mortar = within == 3 || (x + shift) % blockW == 0;
      c.at(x, y) = mortar ? (bricks ? grey(8) : grey(5))
                          : (bricks ? (noise(x / 4, y / 4, 11) % 3 ? 6 : ramp(orange, 4))
                                    : (noise(x / 6, y / 4, 12) % 2 ? grey(10) : grey(9)));
    }
  // The rim sits on row 7, the last row of the top, where it separates the top from the face. The
  // outline closes the foot of the wall.
  if (open & open_s) {
    for (int x = 0; x < 16; ++x) c.put(x, faceTop - 1, rim), c.put(x, 15, outline);
  }
  if (open & open_n)
    for (int x = 0; x < 16; ++x) c.put(x, 0, outline), c.put(x, 1, rim);
  // The light rim at the sides stops where the face begins, because it marks the edge of the top
  // surface.
  if (open & open_w)
    for (int y = 0; y < faceTop; ++y) c.put(0, y, outline), c.put(1, y, rim);
  if (open & open_e)
    for (int y = 0; y < faceTop; ++y) c.put(15, y, outline), c.put(14, y, rim);
  // Down the face the side keeps its outline but gets no rim, so the mortar pattern runs right up
  // to the dark edge.
  if ((open & open_w) && faceTop < 16)
    for (int y = faceTop; y < 16; ++y) c.put(0, y, outline);
  if ((open & open_e) && faceTop < 16)
    for (int y = faceTop; y < 16; ++y) c.put(15, y, outline);
  return c;
}

// Soft-edged masses (hedges, water): the open sides are rounded off onto `ground`.
template <typename Paint>
Canvas softMass(int open, const Canvas& ground, Paint inside, int edge) {
  // Starts from the ground and repaints just the pixels inside the mass, so the ground shows
  // through at the open sides. `inside` is called with a pixel's coordinates and returns its
  // colour.
  Canvas c = ground;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // Distance inward from each open side; corners where two meet are rounded.
      const int inset = 2;
      // A closed side counts as 99 pixels away, so it never forms an edge and the mass runs up to
      // the tile's border to meet its neighbour. With the side above open, y = 1 gives -1 and
      // stays ground, y = 2 gives 0 and becomes edge, and y = 3 is interior.
      const int dn = (open & open_n) ? y - inset : 99, ds = (open & open_s) ? 15 - inset - y : 99;
      const int dw = (open & open_w) ? x - inset : 99, de = (open & open_e) ? 15 - inset - x : 99;
      // Of two opposite sides the nearer one counts, so a strip open on both sides gets an edge
      // along each.
      const int dy = std::min(dn, ds), dx = std::min(dw, de);
      bool in = dx >= 0 && dy >= 0;
      // Both distances are below 4 only near a corner where two open sides meet. There a circle
      // test cuts the corner off: (0, 0) gives 9 + 9 = 18 and is ground, (0, 2) gives 9 + 1 = 10
      // and is kept.
      if (in && dx < 4 && dy < 4) in = (3 - dx) * (3 - dx) + (3 - dy) * (3 - dy) <= 10;
      if (!in) continue;
      // The same circle test moved one pixel inward finds the curved part of the edge. (1, 1) is
      // in the mass but gives 9 + 9 = 18 here, so it is edge; (2, 2) gives 8 and is interior.
      const bool border = dx == 0 || dy == 0 ||
                          (dx < 4 && dy < 4 && (4 - dx) * (4 - dx) + (4 - dy) * (4 - dy) > 10);
      c.at(x, y) = border ? edge : inside(x, y);
    }
  return c;
}

Canvas hedge(int open) {
  auto leaves = [](int x, int y) {
    // Halving the coordinates gives a 2 x 2 block of pixels one noise value, so the leaves form
    // small clumps. The last green stands for two of the five values and is the commonest.
    const uint32_t n = noise(x / 2, y / 2, 42) % 5;
    const int tone = n == 0   ? ramp(green, 2)
                     : n == 1 ? ramp(green, 5)
                     : n == 2 ? ramp(sea, 3)
                              : ramp(green, 3);
    // Light single pixels, about one in eleven, are laid over the clumps using the full
    // coordinates.
    return (noise(x, y, 43) % 11 == 0) ? static_cast<int>(ramp(lime, 7)) : tone;
  };
  return softMass(open, grass(42), leaves, ramp(green, 1));
}

Canvas water(int open) {
  auto waves = [](int x, int y) {
    // Crests are three pixels long, repeat every 8 and move by 6 for each band of four rows. On
    // row 1 they start at x = 0 and 8, on row 5 at x = 2 and 10. As 16 is a multiple of 8, they
    // continue into the water tile beside this one.
    const int wave = (x + 2 * (y / 4) * 3) % 8;
    // Both returns are cast to int because a lambda without a stated return type must give the
    // same type from each return.
    if ((y % 4 == 1) && wave < 3) return static_cast<int>(ramp(paleBlue, 10));
    return noise(x, y, 58) % 4 ? static_cast<int>(ramp(blue, 6)) : static_cast<int>(ramp(blue, 5));
  };
  Canvas c = softMass(open, grass(58), waves, ramp(cyan, 11));
  return c;
}

Canvas rock(int open) {
  Canvas c;
  // Rough top: lumps of two sizes, a few dark cracks and light grains.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // Adding noise from 4 x 4 and 2 x 2 patches breaks up the larger blocks. Of the four
      // remainders one gives a dark brown, one a grey and two the main brown.
      const uint32_t lump = (noise(x / 4, y / 4, 74) + noise(x / 2, y / 2, 76)) % 4;
      c.at(x, y) = lump == 0 ? ramp(brown, 3) : lump == 1 ? grey(7) : ramp(brown, 4);
      if (noise(x, y, 75) % 17 == 0) c.at(x, y) = grey(10);
    }
  for (int i = 0; i < 2; ++i) {
    // A crack starts within columns 1..14 and rows 1..8 and runs three pixels down and right.
    // Parts beyond the right edge are not drawn, and where a cliff face follows, it covers what
    // reaches that far down.
    const double x0 = noise(i, 1, 77) % 14 + 1, y0 = noise(i, 2, 77) % 8 + 1;
    c.line(x0, y0, x0 + 3, y0 + 3, 1, ramp(brown, 2));
  }
  if (open & open_s) {
    // A cliff face: lighter rock with vertical cracks, lit at its top edge.
    for (int y = 9; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        // Cracks are six columns apart and jump by three below row 12: at x = 0, 6 and 12 above,
        // and at 3, 9 and 15 in the last rows.
        const bool crack = (x + (y > 12 ? 3 : 0)) % 6 == 0;
        c.at(x, y) =
            crack ? ramp(brown, 3) : (noise(x, y / 2, 78) % 3 ? ramp(brown, 6) : ramp(brown, 5));
      }
    // The light line on row 8 is the lip between the rough top and the face that starts at row 9.
    for (int x = 0; x < 16; ++x) c.put(x, 8, grey(11)), c.put(x, 15, black);
  }
  if (open & open_n)
    for (int x = 0; x < 16; ++x) c.put(x, 0, black), c.put(x, 1, grey(10));
  // Unlike in the built walls, the dark edge and its light rim run the full height, over the cliff
  // face too.
  if (open & open_w)
    for (int y = 0; y < 16; ++y) c.put(0, y, black), c.put(1, y, grey(9));
  // The right side has no light rim, which agrees with the light from the top left used by the
  // round objects.
  if (open & open_e)
    for (int y = 0; y < 16; ++y) c.put(15, y, black);
  return c;
}

// `open` is the sum of the open-side bits, 0..15, and is handed on unchanged. The order of the
// kinds is fixed by the tile numbers, not by this switch.
Canvas kindTile(Kind kind, int open) {
  switch (kind) {
    case Kind::brick:
      // Fireplace, torch, window and door repeat these colours to sit flush in a brick wall, so a
      // change here needs the same change there.
      return raisedWall(open, ramp(brown, 4), ramp(brown, 3), ramp(orange, 9), black, true);
    case Kind::stone:
      return raisedWall(open, grey(7), grey(6), grey(12), black, false);
    case Kind::hedge:
      return hedge(open);
    case Kind::water:
      return water(open);
    case Kind::rock:
      return rock(open);
  }
  // Reached only with a value outside the five kinds, which then gives an unpainted canvas.
  return Canvas();
}

// ---- single objects ----

Canvas on(Canvas ground, const Canvas& object) {
  // The ground is a copy taken by value, so stamping the object on it leaves the caller's canvas
  // as it was.
  ground.stamp(object);
  return ground;
}

Canvas shadowed(const Canvas& ground, const Canvas& object, double cx, double cy, double r) {
  Canvas g = ground;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // Dividing by r across and by half of r down makes an ellipse twice as wide as it is high.
      // The oak's radius of 5 gives a shadow reaching 5 pixels to the sides and 2.5 up and down.
      // It is laid on the ground first, so the object covers it.
      const double dx = (x + 0.5 - cx) / r, dy = (y + 0.5 - cy) / (r * 0.5);
      if (dx * dx + dy * dy <= 1) g.at(x, y) = ramp(green, 2);
    }
  return on(g, object);
}

Canvas oak() {
  Canvas t;
  t.rect(7, 10, 8, 14, ramp(brown, 4));
  t.put(6, 14, ramp(brown, 3)), t.put(9, 14, ramp(brown, 3));
  Canvas crown;
  crown.ball(8, 6.5, 6.3, ramp(green, 3), ramp(green, 5), ramp(lime, 7));
  // The dark leaves fall in columns 3..12 and rows 2..10. Even the corners of that box lie within
  // the crown's radius of 6.3, so no leaf floats beside the tree.
  for (int i = 0; i < 8; ++i)
    crown.put(3 + static_cast<int>(noise(i, 0, 90) % 10), 2 + static_cast<int>(noise(i, 1, 90) % 9),
              ramp(green, 2));
  t.stamp(crown);
  // Outlining after the crown is stamped on draws one line around the whole tree and none between
  // crown and trunk.
  t.outline(t, ramp(green, 1));
  return shadowed(grass(90), t, 8, 14, 5);
}

Canvas pine() {
  Canvas t;
  t.rect(7, 12, 8, 15, ramp(brown, 3));
  for (int y = 0; y < 13; ++y) {
    // The remainder widens the tree for four rows and then drops back, while y / 3 widens it
    // overall, which gives stepped tiers. Row 3 has half-width 5, row 4 falls to 2, row 7 reaches
    // 6 and row 11 reaches 7.
    const int half = 1 + (y % 4) + y / 3;
    for (int x = 8 - half; x < 8 + half; ++x) t.put(x, y, x < 8 ? ramp(sea, 4) : ramp(sea, 2));
  }
  t.outline(t, ramp(sea, 1));
  return on(grass(91), t);
}

Canvas palm() {
  Canvas t;
  t.line(9, 15, 7, 6, 2, ramp(brown, 6));
  for (int y = 7; y < 15; y += 2) t.put(8, y, ramp(brown, 4));
  // The four leaves start from the same point at the top of the trunk, and the small brown disc
  // drawn afterwards covers the place where they meet.
  t.line(7, 5, 1, 8, 2, ramp(lime, 5));
  t.line(7, 5, 14, 7, 2, ramp(lime, 6));
  t.line(7, 5, 3, 1, 2, ramp(lime, 6));
  t.line(7, 5, 12, 1, 2, ramp(lime, 5));
  t.disc(7, 6, 1.2, ramp(brown, 3));
  t.outline(t, ramp(green, 1));
  return on(sand(92), t);
}

Canvas bush() {
  Canvas t;
  t.ball(5, 9, 4.5, ramp(green, 3), ramp(green, 5), ramp(lime, 7));
  t.ball(11, 9, 4.5, ramp(green, 3), ramp(green, 5), ramp(lime, 7));
  // The upper ball comes last and overlaps the two lower ones, so it looks nearest. The berries
  // follow the balls, which would otherwise hide them.
  t.ball(8, 6, 4.5, ramp(green, 3), ramp(green, 5), ramp(lime, 7));
  t.put(6, 6, ramp(red, 9)), t.put(10, 9, ramp(red, 9)), t.put(4, 10, ramp(red, 9));
  t.outline(t, ramp(green, 1));
  return on(grass(93), t);
}

// The ground is passed in so that one drawing serves both the grass and the sand tile.
Canvas boulder(const Canvas& ground) {
  Canvas t;
  t.ball(8, 8.5, 6.5, grey(6), grey(9), grey(12));
  t.put(6, 6, grey(14)), t.put(10, 11, grey(5)), t.put(11, 10, grey(5));
  t.outline(t, black);
  return on(ground, t);
}

Canvas cactus() {
  Canvas t;
  t.rect(6, 2, 9, 15, ramp(green, 5));
  // Each arm is an upright piece and a short bar that reaches into the trunk. Without that overlap
  // the outline would run between arm and trunk.
  t.rect(2, 6, 4, 10, ramp(green, 5));
  t.rect(2, 10, 6, 11, ramp(green, 5));
  t.rect(11, 4, 13, 8, ramp(green, 5));
  t.rect(9, 8, 13, 9, ramp(green, 5));
  for (int y = 3; y < 15; y += 3) t.put(7, y, ramp(lime, 9));
  t.outline(t, ramp(green, 1));
  return on(sand(96), t);
}

Canvas stalagmite() {
  Canvas t;
  for (int y = 1; y < 16; ++y) {
    // The multiplication comes first; 6 / 15 alone would be 0 in whole numbers. Row 1 gives a
    // half-width of 1, columns 7 and 8, and row 15 gives 7, columns 1 to 14.
    const int half = 1 + y * 6 / 15;
    for (int x = 8 - half; x <= 7 + half; ++x)
      t.put(x, y, x < 7 ? grey(11) : x < 9 ? grey(9) : grey(7));
  }
  t.outline(t, black);
  return on(caveFloor(97), t);
}

Canvas deadTree() {
  Canvas t;
  t.line(8, 15, 8, 6, 2.5, ramp(brown, 5));
  t.line(8, 8, 3, 3, 1.5, ramp(brown, 5));
  t.line(8, 7, 13, 2, 1.5, ramp(brown, 5));
  t.line(5, 5, 5, 1, 1.2, ramp(brown, 5));
  t.line(11, 4, 14, 5, 1.2, ramp(brown, 5));
  // One outline after the last branch keeps the joints between the strokes free of dark lines.
  t.outline(t, ramp(brown, 1));
  return on(sand(98), t);
}

Canvas stump() {
  Canvas t;
  t.rect(4, 7, 11, 13, ramp(brown, 5));
  // The disc laid over the top of the block is the cut face, and the frame drawn in it stands for
  // a growth ring.
  t.disc(8, 7, 4, ramp(orange, 9));
  t.frame(6, 6, 9, 8, ramp(orange, 6));
  t.put(3, 13, ramp(brown, 5)), t.put(12, 13, ramp(brown, 5));
  t.outline(t, ramp(brown, 1));
  return on(grass(99), t);
}

Canvas well() {
  Canvas t;
  // The discs share a centre and shrink, so they must go from large to small: rim, water, dark
  // middle. The posts and the beam follow and cross the rim.
  t.disc(8, 9, 6.5, grey(10));
  t.disc(8, 9, 4, ramp(blue, 3));
  t.disc(8, 9, 2.5, ramp(blue, 1));
  t.rect(1, 2, 2, 9, ramp(brown, 5));
  t.rect(13, 2, 14, 9, ramp(brown, 5));
  t.rect(1, 1, 14, 2, ramp(brown, 7));
  t.outline(t, black);
  return on(cobbles(), t);
}

Canvas statue() {
  Canvas t;
  t.rect(3, 12, 12, 15, grey(8));
  t.rect(4, 11, 11, 12, grey(10));
  t.rect(6, 5, 9, 11, grey(12));
  t.disc(7.5, 3.5, 2.3, grey(13));
  t.line(6, 6, 3, 2, 1.5, grey(12));
  t.outline(t, black);
  return on(flagstone(), t);
}

Canvas pillar() {
  Canvas t;
  t.rect(4, 1, 11, 15, grey(11));
  for (int y = 2; y < 15; ++y) t.put(6, y, grey(13)), t.put(10, y, grey(8)), t.put(11, y, grey(7));
  // The top and base slabs come after the light and dark stripes and cover their ends.
  t.rect(3, 0, 12, 1, grey(13));
  t.rect(3, 14, 12, 15, grey(9));
  t.outline(t, black);
  return on(flagstone(), t);
}

Canvas table() {
  Canvas t;
  t.rect(1, 3, 14, 11, ramp(brown, 7));
  // A light far edge and a dark near edge give the table top its thickness.
  for (int x = 1; x < 15; ++x) t.put(x, 3, ramp(brown, 10)), t.put(x, 11, ramp(brown, 4));
  t.rect(2, 12, 3, 14, ramp(brown, 3)), t.rect(12, 12, 13, 14, ramp(brown, 3));
  t.disc(6, 7, 1.6, white), t.put(10, 6, ramp(yellow, 9)), t.put(10, 7, ramp(yellow, 6));
  t.outline(t, black);
  return on(planks(), t);
}

Canvas chair() {
  Canvas t;
  t.rect(4, 2, 11, 6, ramp(brown, 6));
  t.rect(4, 7, 11, 10, ramp(brown, 8));
  t.rect(4, 11, 5, 14, ramp(brown, 3)), t.rect(10, 11, 11, 14, ramp(brown, 3));
  t.outline(t, black);
  return on(planks(), t);
}

Canvas bed(bool head) {
  Canvas t;
  // The two halves are painted right up to the edge where they meet, row 15 of the head and row 0
  // of the foot. No outline is drawn there, and the bed looks whole when the foot lies below the
  // head.
  t.rect(2, 0, 13, 15, ramp(paleBlue, 8));
  if (head) {
    t.rect(2, 0, 13, 2, ramp(brown, 5));
    t.rect(4, 4, 11, 8, white);
    t.rect(2, 10, 13, 15, ramp(blue, 6));
    for (int x = 2; x < 14; ++x) t.put(x, 10, ramp(paleBlue, 11));
  } else {
    t.rect(2, 0, 13, 12, ramp(blue, 6));
    t.rect(2, 13, 13, 15, ramp(brown, 5));
    for (int y = 0; y < 13; y += 4) t.put(5, y, ramp(blue, 4)), t.put(10, y + 2, ramp(blue, 4));
  }
  t.outline(t, black);
  return on(planks(), t);
}

Canvas bookshelf() {
  Canvas t;
  t.fill(ramp(brown, 4));
  const int colours[] = {ramp(red, 6),    ramp(blue, 6),   ramp(green, 5),
                         ramp(yellow, 6), ramp(violet, 6), ramp(brown, 9)};
  for (int shelf = 0; shelf < 3; ++shelf) {
    // The shelves start at rows 1, 6 and 11, with their boards at rows 5, 10 and 15. A book is 3
    // or 4 pixels high and stands on the board, so on the first shelf it begins at row 2 or 1.
    const int y0 = 1 + shelf * 5;
    for (int x = 1; x < 15; ++x) {
      const int book = static_cast<int>(noise(x, shelf, 107) % 6);
      const int h = 3 + static_cast<int>(noise(x, shelf, 108) % 2);
      for (int y = y0 + 4 - h; y < y0 + 4; ++y) t.put(x, y, colours[book]);
    }
    for (int x = 0; x < 16; ++x) t.put(x, y0 + 4, ramp(brown, 2));
  }
  // The frame goes last to cover the ends of the boards. The shelf fills its tile completely, so
  // it needs no ground.
  t.frame(0, 0, 15, 15, black);
  return t;
}

Canvas barrel() {
  Canvas t;
  t.rect(3, 1, 12, 14, ramp(brown, 6));
  for (int y = 1; y < 15; ++y)
    t.put(3, y, ramp(brown, 4)), t.put(12, y, ramp(brown, 4)), t.put(6, y, ramp(brown, 8));
  // The hoops come after the upright staves so that they run across them without a break.
  for (int x = 3; x < 13; ++x) t.put(x, 3, grey(9)), t.put(x, 11, grey(9));
  t.rect(4, 0, 11, 1, ramp(brown, 9));
  t.outline(t, black);
  return on(planks(), t);
}

Canvas crate() {
  Canvas t;
  t.rect(1, 1, 14, 14, ramp(orange, 6));
  // Two frames, one inside the other, make a border two pixels thick.
  t.frame(1, 1, 14, 14, ramp(brown, 4));
  t.frame(2, 2, 13, 13, ramp(brown, 4));
  t.line(3, 3, 12.5, 12.5, 2, ramp(brown, 5));
  t.outline(t, black);
  return on(planks(), t);
}

Canvas chest() {
  Canvas t;
  t.rect(1, 4, 14, 14, ramp(brown, 6));
  t.rect(1, 4, 14, 7, ramp(brown, 8));
  for (int x = 1; x < 15; ++x) t.put(x, 8, ramp(brown, 3));
  t.rect(4, 4, 5, 14, ramp(yellow, 6)), t.rect(10, 4, 11, 14, ramp(yellow, 6));
  // The lock is painted last because it bridges the dark seam between lid and body.
  t.rect(7, 7, 8, 10, ramp(yellow, 9));
  t.outline(t, black);
  return on(planks(), t);
}

Canvas fireplace() {
  // Open side below gives a wall with its face showing. The black opening then cuts through rim,
  // face and bottom outline.
  Canvas t = raisedWall(open_s, ramp(brown, 4), ramp(brown, 3), ramp(orange, 9), black, true);
  t.rect(3, 6, 12, 15, black);
  t.rect(2, 5, 13, 6, grey(10));
  t.ball(8, 13, 3.5, ramp(red, 6), ramp(orange, 8), ramp(yellow, 10));
  t.put(7, 9, ramp(yellow, 12)), t.put(9, 10, ramp(orange, 9));
  return t;
}

Canvas fence(bool across, bool across2) {
  Canvas t;
  if (across) {
    // The rails reach both edges of the tile, so fences side by side join up. The upright form
    // does the same from top to bottom.
    t.rect(0, 5, 15, 6, ramp(brown, 8)), t.rect(0, 10, 15, 11, ramp(brown, 8));
    t.rect(2, 3, 3, 14, ramp(brown, 6)), t.rect(12, 3, 13, 14, ramp(brown, 6));
  }
  if (across2) {
    t.rect(5, 0, 6, 15, ramp(brown, 8)), t.rect(9, 0, 10, 15, ramp(brown, 8));
  }
  // With neither direction set, a single post with a lighter cap is drawn.
  if (!across && !across2)
    t.rect(5, 3, 10, 14, ramp(brown, 6)), t.rect(5, 3, 10, 4, ramp(brown, 9));
  t.outline(t, ramp(brown, 2));
  return on(grass(112), t);
}

Canvas torch() {
  Canvas t = raisedWall(open_s, ramp(brown, 4), ramp(brown, 3), ramp(orange, 9), black, true);
  t.rect(7, 10, 8, 14, ramp(brown, 2));
  // The flame comes after the handle and covers its upper end.
  t.ball(7.5, 8, 2.2, ramp(red, 7), ramp(orange, 8), ramp(yellow, 12));
  t.put(7, 5, ramp(yellow, 10));
  return t;
}

Canvas window() {
  Canvas t = raisedWall(open_s, ramp(brown, 4), ramp(brown, 3), ramp(orange, 9), black, true);
  // The window starts at row 8, the first row of the wall's face, so it leaves the top of the wall
  // free.
  t.rect(4, 8, 11, 14, ramp(cyan, 9));
  t.frame(4, 8, 11, 14, ramp(brown, 2));
  t.rect(7, 8, 8, 14, ramp(brown, 2));
  t.put(5, 9, white), t.put(9, 9, white);
  return t;
}

Canvas door() {
  Canvas t = raisedWall(open_s, ramp(brown, 4), ramp(brown, 3), ramp(orange, 9), black, true);
  t.rect(3, 4, 12, 15, ramp(brown, 6));
  for (int y = 4; y < 16; ++y) t.put(6, y, ramp(brown, 4)), t.put(9, y, ramp(brown, 4));
  // The row above the door is two pixels narrower than the door itself, which softens the upper
  // corners.
  t.rect(4, 3, 11, 3, ramp(brown, 6));
  t.frame(3, 4, 12, 15, black);
  t.put(10, 10, ramp(yellow, 9));
  return t;
}

Canvas grave() {
  Canvas t;
  t.rect(4, 4, 11, 14, grey(10));
  // The disc rounds off the slab's top. It has the slab's colour, so no seam shows.
  t.disc(8, 5, 4, grey(10));
  t.rect(7, 5, 8, 11, grey(6)), t.rect(5, 7, 10, 8, grey(6));
  for (int x = 4; x < 12; ++x) t.put(x, 14, grey(7));
  t.outline(t, black);
  return on(grass(118), t);
}

Canvas lilies() {
  // No open sides means water from edge to edge without a bank, so this tile belongs within a
  // larger stretch of water.
  Canvas t = water(0);
  t.disc(5, 5, 2.6, ramp(green, 5));
  t.disc(11, 10, 2.8, ramp(green, 5));
  t.put(5, 5, ramp(pink, 11)), t.put(6, 4, ramp(pink, 12)), t.put(11, 10, ramp(green, 3));
  return t;
}

Canvas waterRock() {
  Canvas t = water(0);
  // The rock gets its own canvas because an outline is drawn only on unpainted pixels. On the
  // finished water there are none, and the outline would not appear.
  Canvas r;
  r.ball(8, 8, 5, grey(6), grey(9), grey(12));
  r.outline(r, black);
  t.stamp(r);
  for (int x = 3; x < 13; ++x) t.put(x, 14, ramp(paleBlue, 12));
  return t;
}

Canvas sign() {
  Canvas t;
  t.rect(7, 8, 8, 15, ramp(brown, 4));
  t.rect(2, 2, 13, 9, ramp(brown, 8));
  // Marks at even columns on row 4 and at odd columns on row 6 suggest two lines of writing.
  for (int x = 4; x < 12; x += 2) t.put(x, 4, ramp(brown, 3)), t.put(x + 1, 6, ramp(brown, 3));
  t.outline(t, black);
  return on(grass(121), t);
}

Canvas cauldron() {
  Canvas t;
  t.ball(8, 9.5, 6, grey(4), grey(6), grey(9));
  t.rect(3, 4, 12, 6, grey(5));
  // The green is inset by one pixel at each side of the rim, which leaves a dark lip around it.
  t.rect(4, 4, 11, 5, ramp(green, 8));
  t.put(6, 3, ramp(lime, 11)), t.put(9, 2, ramp(lime, 11));
  t.outline(t, black);
  return on(flagstone(), t);
}

Canvas throne() {
  Canvas t;
  t.rect(2, 0, 13, 15, ramp(yellow, 6));
  t.rect(4, 2, 11, 9, ramp(red, 5));
  t.rect(4, 10, 11, 14, ramp(red, 7));
  t.put(7, 0, ramp(red, 9)), t.put(8, 0, ramp(red, 9));
  t.outline(t, black);
  // With its outline the throne covers columns 1 to 14, so the carpet shows only in the outermost
  // column on each side.
  return on(carpet(), t);
}

Canvas lamp() {
  Canvas t;
  t.rect(7, 5, 8, 15, grey(4));
  t.rect(5, 14, 10, 15, grey(4));
  t.rect(5, 1, 10, 5, ramp(yellow, 11));
  // The frame darkens the border of the lit box and leaves columns 6 to 9 and rows 2 to 4 bright.
  t.frame(5, 1, 10, 5, grey(3));
  t.outline(t, black);
  return on(cobbles(), t);
}

// Draws both the empty vase and the flower pot; the plant is laid over the neck, and the outline
// then goes round pot and leaves together.
Canvas vase(const Canvas& ground, bool plant) {
  Canvas t;
  t.ball(8, 10, 4.5, ramp(orange, 4), ramp(orange, 6), ramp(orange, 9));
  t.rect(6, 4, 9, 6, ramp(orange, 5));
  if (plant) {
    t.ball(8, 4, 3.5, ramp(green, 3), ramp(green, 5), ramp(lime, 8));
    t.put(7, 3, ramp(pink, 10)), t.put(9, 4, ramp(yellow, 10));
  }
  t.outline(t, black);
  return on(ground, t);
}

Canvas cupboard() {
  Canvas t;
  t.rect(1, 0, 14, 15, ramp(brown, 6));
  // The two door frames touch in the middle, and the knobs at columns 6 and 9 mirror each other
  // beside that line.
  t.frame(2, 1, 7, 14, ramp(brown, 4)), t.frame(8, 1, 13, 14, ramp(brown, 4));
  t.put(6, 8, ramp(yellow, 9)), t.put(9, 8, ramp(yellow, 9));
  t.outline(t, black);
  return on(planks(), t);
}

Canvas bench() {
  Canvas t;
  // The seat spans the full width, so benches placed side by side form one long bench.
  t.rect(0, 5, 15, 9, ramp(brown, 8));
  for (int x = 0; x < 16; ++x) t.put(x, 7, ramp(brown, 5));
  t.rect(1, 10, 2, 13, ramp(brown, 3)), t.rect(13, 10, 14, 13, ramp(brown, 3));
  t.outline(t, black);
  return on(planks(), t);
}

Canvas weaponRack() {
  Canvas t;
  t.rect(0, 12, 15, 13, ramp(brown, 5));
  // A pixel is painted when its centre is within half the width, here 0.6. At x = 3 the centres
  // 2.5 and 3.5 both qualify and the line is two pixels wide; at x = 12.5 only that one centre
  // does, so the line is one pixel wide.
  t.line(3, 1, 3, 12, 1.2, grey(12)), t.line(8, 1, 8, 12, 1.2, grey(12)),
      t.line(12.5, 2, 12.5, 12, 1.2, ramp(brown, 7));
  t.rect(2, 8, 4, 8, ramp(brown, 4)), t.rect(7, 8, 9, 8, ramp(brown, 4));
  t.disc(12.5, 2, 1.8, grey(10));
  t.outline(t, black);
  return on(flagstone(), t);
}

// A tree of 2 x 2 tiles; quarter 0 top left ... 3 bottom right.
Canvas bigTree(int quarter) {
  // The offsets place the quarter in a 32 x 32 picture: quarter 1 starts at (16, 0) and quarter 2
  // at (0, 16). Shapes are computed in those coordinates, so they fit together at the seams.
  const int ox = (quarter % 2) * 16, oy = (quarter / 2) * 16;
  Canvas g = grass(130 + quarter), t;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const double px = x + ox + 0.5, py = y + oy + 0.5;
      const bool trunk = px > 13 && px < 19 && py > 20 && py < 31;
      const double dx = px - 16, dy = py - 13, r = 13.5;
      const double d2 = dx * dx + dy * dy;
      // The crown is tested before the trunk and hides its upper part. It ends at 13 + 13.5 =
      // 26.5, and the trunk shows from there down to 31.
      if (d2 <= r * r) {
        const double lit = (-dx - dy) / (r * 1.41);
        // The offsets are part of the noise coordinates, so the leaf clumps differ between the
        // quarters instead of repeating.
        const uint32_t n = noise((x + ox) / 2, (y + oy) / 2, 130);
        int colour = lit > 0.4 ? ramp(lime, 6) : lit < -0.3 ? ramp(green, 2) : ramp(green, 4);
        if (n % 5 == 0) colour = ramp(green, 3);
        // The outermost pixel of the radius, between 12.5 and 13.5, becomes the dark outline.
        t.at(x, y) = d2 > (r - 1) * (r - 1) ? ramp(green, 1) : colour;
      } else if (trunk) {
        t.at(x, y) = px < 15 ? ramp(brown, 6) : ramp(brown, 4);
      } else if (py > 26 && py < 32 && std::abs(px - 16) < 10) {
        // The shade goes on the ground canvas and not on the tree, and just where neither crown
        // nor trunk was found.
        g.at(x, y) = ramp(green, 3);  // shade under the crown
      }
    }
  return on(g, t);
}

Canvas lava() {
  Canvas c;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // One value per 2 x 2 block gives glowing patches: a quarter yellow, a quarter orange, half
      // red. Dark specks on single pixels follow.
      const uint32_t n = noise(x / 2, y / 2, 134);
      c.at(x, y) = n % 4 == 0 ? ramp(yellow, 9) : n % 4 == 1 ? ramp(orange, 7) : ramp(red, 6);
      if (noise(x, y, 135) % 9 == 0) c.at(x, y) = ramp(red, 3);
    }
  return c;
}

Canvas crystal() {
  Canvas t;
  // The three shards grow from the same foot at (8, 15), and the later, thinner ones overlap the
  // main one there.
  t.line(8, 15, 8, 2, 3.5, ramp(violet, 9));
  t.line(8, 15, 3, 6, 2.5, ramp(violet, 7));
  t.line(8, 15, 13, 7, 2.5, ramp(cyan, 8));
  t.put(7, 4, white), t.put(4, 8, ramp(violet, 13)), t.put(12, 9, white);
  t.outline(t, ramp(violet, 1));
  return on(caveFloor(135), t);
}

Canvas mushrooms() {
  Canvas t;
  const double caps[3][3] = {{5, 6, 3.5}, {11, 9, 3}, {6, 12, 2.5}};
  for (const auto& cap : caps) {
    // The stalk goes first so that the cap can cover its upper part. The first entry, x 5, y 6,
    // radius 3.5, gives columns 4 and 5 and rows 6 to 9, as 9.5 is cut to 9.
    t.rect(static_cast<int>(cap[0]) - 1, static_cast<int>(cap[1]), static_cast<int>(cap[0]),
           static_cast<int>(cap[1] + cap[2]), ramp(yellow, 13));
    t.ball(cap[0], cap[1], cap[2], ramp(red, 4), ramp(red, 7), ramp(red, 10));
    t.put(static_cast<int>(cap[0]), static_cast<int>(cap[1]) - 1, white);
  }
  t.outline(t, black);
  return on(caveFloor(136), t);
}

Canvas haystack() {
  Canvas t;
  t.ball(8, 9, 6.5, ramp(yellow, 5), ramp(yellow, 8), ramp(yellow, 11));
  // The straws fall in columns 2..13 and rows 4..13. One that lands outside the disc counts as
  // painted too, so the outline goes round it.
  for (int i = 0; i < 14; ++i)
    t.put(2 + static_cast<int>(noise(i, 0, 137) % 12), 4 + static_cast<int>(noise(i, 1, 137) % 10),
          ramp(orange, 6));
  t.outline(t, ramp(brown, 2));
  return on(grass(137), t);
}

Canvas logs() {
  Canvas t;
  // The ends are stacked three, two and one, with the upper ones set between those below.
  const double ends[][2] = {{4, 11}, {8.5, 11}, {13, 11}, {6.2, 6.5}, {10.8, 6.5}, {8.5, 2.3}};
  for (const auto& e : ends) {
    t.disc(e[0], e[1], 2.4, ramp(orange, 9));
    t.put(static_cast<int>(e[0]), static_cast<int>(e[1]), ramp(orange, 5));
  }
  t.outline(t, ramp(brown, 3));
  return on(grass(138), t);
}

Canvas stairs() {
  Canvas t;
  // The first row of a step is a light edge and the rest darkens downward: 10, 8, 6 and 4. Row 7
  // gives 7 / 4 * 2 = 2, so it is grey 8; the division must come before the multiplication.
  for (int y = 0; y < 16; ++y)
    for (int x = 1; x < 15; ++x) t.at(x, y) = (y % 4 == 0) ? grey(13) : grey(10 - y / 4 * 2);
  t.rect(0, 0, 0, 15, grey(4)), t.rect(15, 0, 15, 15, grey(4));
  return on(flagstone(), t);
}

Canvas tent() {
  Canvas t;
  for (int y = 1; y < 15; ++y) {
    // The half-width grows by one every second row: row 1 covers columns 7 and 8, row 14 the full
    // 16.
    const int half = y / 2 + 1;
    for (int x = 8 - half; x < 8 + half; ++x) t.put(x, y, x < 8 ? ramp(red, 8) : ramp(red, 6));
  }
  // The dark entrance keeps its left edge and widens to the right, from columns 7 and 8 at the top
  // to 7 through 10 at the bottom.
  for (int y = 8; y < 15; ++y)
    for (int x = 7; x < 9 + (y - 8) / 3; ++x) t.put(x, y, ramp(red, 2));
  t.put(8, 0, ramp(brown, 4));
  t.outline(t, black);
  return on(sand(140), t);
}

Canvas fountain() {
  Canvas t;
  t.disc(8, 8.5, 7.3, grey(11));
  // Basin, water and centre piece are discs on one centre, painted from large to small so that a
  // rim of the larger one remains.
  t.disc(8, 8.5, 5.8, ramp(blue, 7));
  t.disc(8, 8.5, 2, grey(12));
  t.put(8, 5, ramp(paleBlue, 13)), t.put(7, 4, white), t.put(9, 4, white),
      t.put(5, 9, ramp(paleBlue, 12)), t.put(11, 10, ramp(paleBlue, 12));
  t.outline(t, black);
  return on(cobbles(), t);
}

Canvas hayBale() {
  Canvas t;
  t.rect(1, 3, 14, 13, ramp(yellow, 7));
  // The loops cover exactly the bale's rectangle, because this write is not tested against the
  // shape. The two bands follow and stay free of straw.
  for (int y = 3; y < 14; ++y)
    for (int x = 1; x < 15; ++x)
      if (noise(x, y, 142) % 4 == 0) t.at(x, y) = ramp(yellow, 5);
  t.rect(4, 3, 4, 13, ramp(brown, 5)), t.rect(11, 3, 11, 13, ramp(brown, 5));
  t.outline(t, ramp(brown, 2));
  return on(grass(142), t);
}

Canvas darkRock() {
  Canvas c;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) c.at(x, y) = noise(x / 2, y / 2, 143) % 3 ? grey(3) : grey(2);
  return c;
}

}  // namespace

Canvas paintTile(int number) {
  // The range holds five kinds of 16 variants. Number 47 is 37 past the start: 37 / 16 = 2 is the
  // hedge and 37 % 16 = 5 means open above (1) and below (4).
  if (number >= 10 && number < 90) {
    const int k = (number - 10) / 16;
    return kindTile(static_cast<Kind>(k), (number - 10) % 16);
  }
  switch (number) {
    case floor::grass:
      return grass();
    case floor::flowers:
      return flowers();
    case floor::sand:
      return sand();
    case floor::flagstone:
      return flagstone();
    case floor::planks:
      return planks();
    case floor::dirt:
      return dirt();
    case floor::cobbles:
      return cobbles();
    case floor::carpet:
      return carpet();
    case floor::cave:
      return caveFloor();
    case wall::oak:
      return oak();
    case wall::pine:
      return pine();
    case wall::palm:
      return palm();
    case wall::bush:
      return bush();
    case wall::boulder:
      return boulder(grass(94));
    case wall::sandBoulder:
      return boulder(sand(95));
    case wall::cactus:
      return cactus();
    case wall::stalagmite:
      return stalagmite();
    case wall::deadTree:
      return deadTree();
    case wall::stump:
      return stump();
    case wall::well:
      return well();
    case wall::statue:
      return statue();
    case wall::pillar:
      return pillar();
    case wall::table:
      return table();
    case wall::chair:
      return chair();
    case wall::bedHead:
      return bed(true);
    case wall::bedFoot:
      return bed(false);
    case wall::bookshelf:
      return bookshelf();
    case wall::barrel:
      return barrel();
    case wall::crate:
      return crate();
    case wall::chest:
      return chest();
    case wall::fireplace:
      return fireplace();
    case wall::fenceAcross:
      return fence(true, false);
    case wall::fenceDown:
      return fence(false, true);
    case wall::fencePost:
      return fence(false, false);
    case wall::torch:
      return torch();
    case wall::window:
      return window();
    case wall::door:
      return door();
    case wall::grave:
      return grave();
    case wall::lilies:
      return lilies();
    case wall::waterRock:
      return waterRock();
    case wall::sign:
      return sign();
    case wall::cauldron:
      return cauldron();
    case wall::throne:
      return throne();
    case wall::lamp:
      return lamp();
    case wall::vase:
      return vase(flagstone(), false);
    case wall::flowerPot:
      return vase(planks(), true);
    case wall::cupboard:
      return cupboard();
    case wall::bench:
      return bench();
    case wall::weaponRack:
      return weaponRack();
    // The quarters must keep four consecutive numbers, since the difference from the first one
    // selects the part to draw.
    case wall::bigTree:
    case wall::bigTree + 1:
    case wall::bigTree + 2:
    case wall::bigTree + 3:
      return bigTree(number - wall::bigTree);
    case wall::lava:
      return lava();
    case wall::crystal:
      return crystal();
    case wall::mushrooms:
      return mushrooms();
    case wall::haystack:
      return haystack();
    case wall::logs:
      return logs();
    case wall::stairs:
      return stairs();
    case wall::tent:
      return tent();
    case wall::fountain:
      return fountain();
    case wall::hayBale:
      return hayBale();
    case wall::darkRock:
    // Numbers without a drawing also become dark rock, so a caller always gets a fully painted
    // tile back.
    default:
      return darkRock();
  }
}

}  // namespace art
