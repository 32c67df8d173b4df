// Character sprites from pixel templates: a body per facing and legs per walking frame.
#include "art/sprites_art.h"

#include <cmath>
#include <map>
#include <string>

namespace art {
namespace {

using namespace hue;

using Rows = std::vector<std::string>;

// The table is built at the first call and lives until the program ends, so the reference stays
// valid. The dot of the templates has no entry, which is what leaves those pixels unpainted. A
// capital is mostly the darker shade of its small letter, but 'y' and 'Y' are two different hues.
const std::map<char, int>& heroInks() {
  static const std::map<char, int> inks = {{'k', black},           {'h', ramp(brown, 7)},
                                           {'H', ramp(brown, 4)},  {'s', ramp(orange, 10)},
                                           {'S', ramp(orange, 6)}, {'e', black},
                                           {'g', ramp(green, 5)},  {'G', ramp(green, 3)},
                                           {'y', ramp(brown, 3)},  {'Y', ramp(yellow, 9)},
                                           {'p', ramp(brown, 6)},  {'P', ramp(brown, 4)},
                                           {'b', ramp(brown, 3)},  {'w', white}};
  return inks;
}

// The wizard needs his own table because letters are reused: 'y' is a brown for the hero and a
// yellow here. Templates must be painted with the table they were drawn for.
const std::map<char, int>& wizardInks() {
  static const std::map<char, int> inks = {{'k', black},
                                           {'v', ramp(violet, 5)},
                                           {'V', ramp(violet, 3)},
                                           {'y', ramp(yellow, 10)},
                                           {'s', ramp(orange, 10)},
                                           {'S', ramp(orange, 6)},
                                           {'e', black},
                                           {'w', white},
                                           {'W', grey(12)},
                                           {'r', ramp(paleBlue, 6)},
                                           {'R', ramp(paleBlue, 3)},
                                           {'b', ramp(brown, 3)},
                                           {'c', ramp(brown, 6)},
                                           {'C', ramp(brown, 4)},
                                           {'j', ramp(cyan, 10)},
                                           {'J', ramp(cyan, 14)}};
  return inks;
}

// Rows or letters past 16 are dropped, and missing ones leave pixels at -1. A letter without an
// ink is skipped silently, so a typing slip in a template shows up as a hole in the sprite and not
// as an error.
Canvas fromRows(const Rows& rows, const std::map<char, int>& inks) {
  Canvas c;
  for (int y = 0; y < 16 && y < static_cast<int>(rows.size()); ++y)
    for (int x = 0; x < 16 && x < static_cast<int>(rows[static_cast<std::size_t>(y)].size()); ++x) {
      const auto it = inks.find(rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
      if (it != inks.end()) c.at(x, y) = it->second;
    }
  return c;
}

// The upper part is taken by value, so one body template can be joined to three sets of legs
// without being changed. Twelve body rows and four leg rows make the full 16.
Rows join(Rows top, const Rows& legs) {
  top.insert(top.end(), legs.begin(), legs.end());
  return top;
}

// Column x moves to 15 - x, so 0 goes to 15 and 7 to 8. Unpainted pixels are copied as -1 and stay
// transparent.
Canvas mirrored(const Canvas& c) {
  Canvas m;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) m.at(15 - x, y) = c.get(x, y);
  return m;
}

// Three frames per facing: walking with one foot forward, standing, the other foot forward.
void addFacing(std::vector<Canvas>& out, const Rows& body, const Rows legs[3],
               const std::map<char, int>& inks) {
  // The body is the same in the three frames and only the last four rows differ. The frames are
  // appended in the order of the legs array, so the standing pose must stay in the middle.
  for (int f = 0; f < 3; ++f) out.push_back(fromRows(join(body, legs[f]), inks));
}

// Appends twelve frames in the order down, left, up, right. The sprite numbers follow from this
// order and from what is already in the list.
void addHero(std::vector<Canvas>& out) {
  const Rows down = {
      "................", ".....kkkkkk.....", "....khhhhhhk....", "...khhhhhhhhk...",
      "...khssssssHk...", "...kssessesSk...", "...ksssssssSk...", "....kssssssk....",
      "...kggggggggk...", "..kgggggggggGk..", "..kgGyyYYyyGgk..", "..kskggggggksk..",
  };
  const Rows downLegs[3] = {
      {"...kpppppppPk...", "....kppkkppk....", "....kbbkkkkk....", "....kkkk........"},
      {"...kpppppppPk...", "....kppkkppk....", "....kbbkkbbk....", "....kkkkkkkk...."},
      {"...kpppppppPk...", "....kppkkppk....", "....kkkkkbbk....", "........kkkk...."},
  };
  // The back view has no legs of its own: it is joined to the front view's legs, which have no
  // detail that tells front from back.
  const Rows up = {
      "................", ".....kkkkkk.....", "....khhhhhhk....", "...khhhhhhhhk...",
      "...khhhhhhhhk...", "...khhhhhhhhk...", "...kHhhhhhhHk...", "....kHHHHHHk....",
      "...kggggggggk...", "..kgggggggggGk..", "..kgGyyyyyyGgk..", "..kskggggggksk..",
  };
  const Rows left = {
      "................", ".....kkkkkk.....", "....khhhhhhk....", "...khhhhhhhhk...",
      "...ksssShhhhk...", "...ksesShhhhk...", "..kssssShhhHk...", "...kkssShhHk....",
      "....kggggggk....", "....kgGggggk....", "....kyYyyyyk....", "....kgsggGGk....",
  };
  const Rows leftLegs[3] = {
      {"....kppppPPk....", "...kppkkkPpk....", "..kbbk...kbbk...", "..kkk.....kkk..."},
      {"....kppppPPk....", ".....kppPpk.....", ".....kbbbbk.....", ".....kkkkkk....."},
      {"....kppppPPk....", "....kpPkkppk....", "...kbbk..kbbk...", "...kkk...kkk...."},
  };
  // The left frames are collected apart from the output because they are used twice, once as they
  // are and once mirrored after the up frames.
  std::vector<Canvas> leftFrames;
  addFacing(out, down, downLegs, heroInks());
  addFacing(leftFrames, left, leftLegs, heroInks());
  out.insert(out.end(), leftFrames.begin(), leftFrames.end());
  addFacing(out, up, downLegs, heroInks());
  // Right is left seen in a mirror, the walking frames in the same order.
  for (const Canvas& c : leftFrames) out.push_back(mirrored(c));
}

// Appends twelve frames in the hero's order of facings, so both characters can be indexed in the
// same way from their first sprite.
void addWizard(std::vector<Canvas>& out) {
  // The staff is in his right hand: on the viewer's left from the front, on the right from behind.
  const Rows down = {
      ".cj....kk.......", "cjJc..kvvk......", ".cjc.kvvvVk.....", ".kc.kvvyvvVk....",
      ".kckkvvvvvvvkk..", ".kckkkkkkkkkkk..", ".kc.ksessesk....", ".kc.kWwwsswWk...",
      ".ksrkwwwwwwwRk..", ".kcrrwwwwwwrRk..", ".kcrrrwwwwrrRRk.", ".kcrrrrwwrrrRRk.",
  };
  const Rows downLegs[3] = {
      {".kcrrrrrrrrrRRk.", ".kckrrrrrrrrRRk.", ".kc.kbbkkkkkkk..", "..k..kkk........"},
      {".kcrrrrrrrrrRRk.", ".kckrrrrrrrrRRk.", ".kc.kkbbkkbbkk..", "..k...kkkkkk...."},
      {".kcrrrrrrrrrRRk.", ".kckrrrrrrrrRRk.", ".kc.kkkkkkbbkk..", "..k.......kkk..."},
  };
  const Rows up = {
      ".......kk....jc.", "......kvvk..cJjc", ".....kVvvvk.cjc.", "....kVvvvvvk.ck.",
      "..kkvvvvvvvvkkck", "..kkkkkkkkkkkkck", "....kWWWWWWk..ck", "...kWWWWWWWWk.ck",
      "..kRWWWWWWWWrksk", "..kRrWWWWWWrrrck", ".kRRrrrWWrrrrrck", ".kRRrrrrrrrrrrck",
  };
  // Unlike the hero, he needs separate legs from behind, because the staff runs down through these
  // rows on the other side. The feet swap sides too: in the first frame the boot is at columns 5
  // and 6 from the front and at 9 and 10 from behind, so it is the same foot.
  const Rows upLegs[3] = {
      {".kRRrrrrrrrrrrck", ".kRRrrrrrrrrrkck", "..kkkkkkkbbk..ck", "........kkk...k."},
      {".kRRrrrrrrrrrrck", ".kRRrrrrrrrrrkck", "..kkbbkkbbkk..ck", "....kkkkkk....k."},
      {".kRRrrrrrrrrrrck", ".kRRrrrrrrrrrkck", "..kkbbkkkkkk..ck", "...kkk........k."},
  };
  const Rows left = {
      "..cj....kk......", ".cJjc..kvvk.....", "..cjc.kvvvVk....", "..kc.kvvvyvVk...",
      "..kckvvvvvvvvkk.", "..kckkkkkkkkkkk.", "..kcksSSsVVVk...", ".kscseSsVVVVk...",
      "..kcwwwwWVVVk...", "..kcwwwwWrrRk...", "..kcwwwWrrrRRk..", "..kckwWrrrrRRk..",
  };
  const Rows leftLegs[3] = {
      {"..kckrrrrrrRRk..", "..kckrrrrrrRRk..", "..kckbbkkkkkk...", "...k.kkk........"},
      {"..kckrrrrrrRRk..", "..kckrrrrrrRRk..", "..kc.kkbbbbkk...", "...k..kkkkkk...."},
      {"..kckrrrrrrRRk..", "..kckrrrrrrRRk..", "..kc.kkkkkbbk...", "...k......kkk..."},
  };
  std::vector<Canvas> leftFrames;
  addFacing(out, down, downLegs, wizardInks());
  addFacing(leftFrames, left, leftLegs, wizardInks());
  out.insert(out.end(), leftFrames.begin(), leftFrames.end());
  addFacing(out, up, upLegs, wizardInks());
  for (const Canvas& c : leftFrames) out.push_back(mirrored(c));
}

// A bent throwing stick turned by `degrees` about the sprite's centre.
Canvas boomerang(double degrees) {
  // The angle is turned into radians. As y grows downward, a positive angle turns the stick
  // clockwise on the screen.
  const double a = degrees * 3.14159265358979 / 180, ca = std::cos(a), sa = std::sin(a);
  // Takes an offset from the centre (8, 8), rotates it and gives canvas coordinates. At 0 degrees
  // the elbow (0, -3) lands at (8, 5); at 90 it would land at (11, 8).
  auto at = [&](double x, double y) { return std::pair{8 + x * ca - y * sa, 8 + x * sa + y * ca}; };
  const auto elbow = at(0, -3), tipA = at(-5.5, 3.5), tipB = at(5.5, 3.5);
  Canvas c;
  c.line(elbow.first, elbow.second, tipA.first, tipA.second, 3.2, ramp(orange, 7));
  c.line(elbow.first, elbow.second, tipB.first, tipB.second, 3.2, ramp(orange, 7));
  // The highlight lies along one arm and is rotated with it, so it belongs to the stick and not to
  // a fixed light. It is drawn over the arms and before the outline.
  const auto shineA = at(-0.5, -2.5), shineB = at(-4.5, 2.5);
  c.line(shineA.first, shineA.second, shineB.first, shineB.second, 1, ramp(orange, 11));
  c.outline(c, ramp(brown, 2));
  return c;
}

// Two crossing bars, each two pixels thick, form a plus centred on (8, 8). The white middle comes
// last because both bars paint over that spot.
Canvas sparkle() {
  Canvas c;
  c.rect(7, 5, 8, 10, ramp(yellow, 10));
  c.rect(5, 7, 10, 8, ramp(yellow, 10));
  c.rect(7, 7, 8, 8, white);
  c.outline(c, ramp(orange, 4));
  return c;
}

}  // namespace

std::vector<Canvas> paintSprites() {
  // The order of these calls is the sprite numbering: the sparkle takes 0, the hero starts at 1,
  // the wizard at 13 and the boomerang at 25. Inserting a sprite earlier shifts the numbers after
  // it.
  std::vector<Canvas> sprites{sparkle()};
  addHero(sprites);
  addWizard(sprites);
  // Steps of a third of a turn let the three frames repeat smoothly, since the next step, 360
  // degrees, is the first frame again.
  for (double d : {0.0, 120.0, 240.0}) sprites.push_back(boomerang(d));
  return sprites;
}

}  // namespace art
