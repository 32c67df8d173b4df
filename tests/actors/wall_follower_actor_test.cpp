// The wall follower: the order of attempts, and its walks on small hand-made maps.
#include "actors/wall_follower_actor.h"

#include <gtest/gtest.h>

#include <vector>

#include "actors/actor.h"
#include "support/actor_world.h"

namespace actors {
namespace {

using testing_support::ActorWorld;
using testing_support::testRoomCol;
using testing_support::testRoomRow;

TEST(WallFollowerDecisions, OrderOfAttemptsAndMoves) {
  using namespace direction;
  const std::array<int16_t, 4> orders[] = {{left, down, right, up},
                                           {up, left, down, right},
                                           {right, up, left, down},
                                           {down, right, up, left}};
  for (int16_t f = 0; f < 4; ++f) {
    SCOPED_TRACE(f);
    EXPECT_EQ(attemptOrder(f), orders[f]);
  }
  const Delta moves[] = {{0, 4}, {-4, 0}, {0, -4}, {4, 0}};
  for (int16_t f = 0; f < 4; ++f) {
    SCOPED_TRACE(f);
    EXPECT_EQ(facingDelta(f, stepPixels).dx, moves[f].dx);
    EXPECT_EQ(facingDelta(f, stepPixels).dy, moves[f].dy);
  }
  EXPECT_EQ(facingDelta(4, stepPixels).dx, 0);  // no facing, no move
  EXPECT_EQ(facingDelta(-1, stepPixels).dy, 0);
}

struct Pose {
  int16_t roomCol, x, y, facing;
  friend bool operator==(const Pose&, const Pose&) = default;
};

void PrintTo(const Pose& p, std::ostream* os) {
  *os << "room " << p.roomCol << " (" << p.x << ", " << p.y << ") facing " << p.facing;
}

std::vector<Pose> follow(ActorWorld& w, WallFollowerActor& a, int frames) {
  std::vector<Pose> poses;
  for (int k = 0; k < frames; ++k) {
    a.think(w.world);
    poses.push_back({a.roomCol, a.x, a.y, a.facing});
  }
  return poses;
}

// The walk along straight legs, each in its direction up to its end point, one 4-pixel move
// a frame, turning in the frame that leaves a leg's end; the legs repeat from the first.
struct Leg {
  int16_t facing, endX, endY;
};

std::vector<Pose> walkLegs(int16_t x, int16_t y, const std::vector<Leg>& legs, int frames) {
  std::vector<Pose> poses;
  std::size_t leg = 0;
  for (int k = 0; k < frames; ++k) {
    if (x == legs[leg].endX && y == legs[leg].endY) leg = (leg + 1) % legs.size();
    const Delta d = facingDelta(legs[leg].facing, stepPixels);
    x = static_cast<int16_t>(x + d.dx);
    y = static_cast<int16_t>(y + d.dy);
    poses.push_back({testRoomCol, x, y, legs[leg].facing});
  }
  return poses;
}

TEST(WallFollower, InOpenFloorItCirclesTurningRightEveryFrame) {
  struct Case {
    const char* name;
    int16_t x, y;
    std::vector<Pose> poses;
  };
  using namespace direction;
  // clang-format off
  const Case cases[] = {
      {"mid-room", 96, 80,
       {{13, 92, 80, left}, {13, 92, 76, up}, {13, 96, 76, right}, {13, 96, 80, down},
        {13, 92, 80, left}}},
      {"at the room's left edge: across it and back, each crossing a move", 0, 80,
       {{0, 192, 80, left}, {0, 192, 76, up}, {13, 0, 76, right}, {13, 0, 80, down},
        {0, 192, 80, left}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ActorWorld w;
    WallFollowerActor a(1, testRoomCol, testRoomRow, c.x, c.y);
    EXPECT_EQ(follow(w, a, static_cast<int>(c.poses.size())), c.poses);
    EXPECT_EQ(a.animStep, static_cast<int16_t>(c.poses.size() % 4));
  }
}

TEST(WallFollower, GoesRoundAClosedRoomKeepingTheWallOnItsRight) {
  ActorWorld w;
  w.wallBorder();
  // Started facing down beside the left wall. The box's sides and bottom stay out of the
  // border cells; its upper half reaches over the top row, to y = 8.
  WallFollowerActor a(1, testRoomCol, testRoomRow, 16, 16);
  using namespace direction;
  const std::vector<Leg> legs = {{down, 16, 144}, {right, 176, 144}, {up, 176, 8}, {left, 16, 8}};
  const int lap = (144 - 8) / 4 * 2 + (176 - 16) / 4 * 2;
  EXPECT_EQ(follow(w, a, 2 * lap + 10), walkLegs(16, 16, legs, 2 * lap + 10));
}

TEST(WallFollower, GoesRoundAPillarTurningRightAtItsOuterCorners) {
  ActorWorld w;
  w.wall(6, 5);  // pixels 96-111 across, 80-95 down
  WallFollowerActor a(1, testRoomCol, testRoomRow, 80, 80);
  a.facing = direction::up;
  using namespace direction;
  // Only the lower half keeps out of the pillar's cell: the loop is 24 pixels high.
  const std::vector<Leg> legs = {{up, 80, 64}, {right, 112, 64}, {down, 112, 88}, {left, 80, 88}};
  EXPECT_EQ(follow(w, a, 60), walkLegs(80, 80, legs, 60));
}

TEST(WallFollower, TurnsBackAtADeadEndAndFollowsTheOtherWall) {
  ActorWorld w;
  w.walls(0, 0, 12, 10);
  for (int c = 1; c <= 6; ++c) w.wall(c, 5, 1);  // a corridor one cell high, closed at both ends
  WallFollowerActor a(1, testRoomCol, testRoomRow, 16, 80);
  a.facing = direction::right;
  using namespace direction;
  // Along the bottom wall to the end, up the 8 pixels the upper half may overlap the row
  // above, back along the top, down at the other end.
  const std::vector<Leg> legs = {{right, 96, 80}, {up, 96, 72}, {left, 16, 72}, {down, 16, 80}};
  EXPECT_EQ(follow(w, a, 100), walkLegs(16, 80, legs, 100));
}

TEST(WallFollower, BoxedInItStandsStillAndStillAnimates) {
  // Every move of a box on free floor leaves it room to shuffle 4 pixels up or down under its
  // upper half; boxed in on all four sides means standing on walls, as an actor placed into
  // a wall does.
  ActorWorld w;
  w.walls(1, 1, 3, 3);
  WallFollowerActor a(1, testRoomCol, testRoomRow, 32, 24);
  a.facing = direction::up;
  std::vector<int16_t> anims;
  for (int k = 0; k < 5; ++k) {
    a.think(w.world);
    anims.push_back(a.animStep);
    EXPECT_EQ(a.x, 32);
    EXPECT_EQ(a.y, 24);
    EXPECT_EQ(a.facing, direction::up);
  }
  EXPECT_EQ(anims, (std::vector<int16_t>{1, 2, 3, 0, 1}));
}

}  // namespace
}  // namespace actors
