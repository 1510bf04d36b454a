/*
 * Checks the geometry helpers: the 64 directions and their sector bounds, whole-number distances
 * built on a 128 by 128 table of roots, point and rectangle helpers, box placement and draw order,
 * offsets along lines, segment hits, and the on-window test against the global window_rect.
 * Rectangles are half-open throughout: top and left edges lie inside, bottom and right edges
 * outside. srect and same let cases write rectangles in top, left, bottom, right order and compare
 * every edge.
 */
#include "world/game_window.h"
#include "world/geometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "script/global_tables.h"

namespace {

class Geometry : public ::testing::Test {
 protected:
  void SetUp() override { construct_global_tables(); }
};

// Arguments go in field order (top, left, bottom, right), unlike set_rect, which takes left, top,
// right, bottom.
short_rect srect(int16_t top, int16_t left, int16_t bottom, int16_t right) {
  return short_rect{top, left, bottom, right};
}

bool same(const short_rect& a, const short_rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}
bool same(const int_rect& a, const int_rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// ---- directions -----------------------------------------------------------------------------

TEST_F(Geometry, DirectionToPoint) {
  // Direction 0 points to negative y, 16 to negative x, 32 to positive y and 48 to positive x, at
  // 5.625 degrees a step. Equal points give 0. For (1000, -100) the angle is about 5.7 degrees,
  // past the 2.8125-degree half-sector of 48, so the answer is 49.
  const struct {
    int32_t x, y;
    int16_t direction;
  } cases[] = {{0, -5, 0},
               {-5, 0, 16},
               {0, 5, 32},
               {5, 0, 48},
               {0, 0, 0},
               {5, -5, 56},
               {-5, -5, 8},
               {-5, 5, 24},
               {5, 5, 40},
               {1000, -17, 48},  // 1 degree: direction 48's sector wraps
                                 // through 0
               {1000, 17, 48},   // 359 degrees
               {1000, -100, 49},
               {100, -1000, 63}};
  for (const auto& c : cases) EXPECT_EQ(get_direction_to_point(0, 0, c.x, c.y), c.direction) << c.x << "," << c.y;
  // Far-apart points give the same answer as near ones.
  EXPECT_EQ(get_direction_to_point(-1, -1, 32767, 32767), 40);
  // The x difference here is near -2^32. The expected 16 holds only if that difference is taken
  // without wrapping.
  EXPECT_EQ(get_direction_to_point(INT_MAX, 0, INT_MIN, 1), 16);
}

TEST_F(Geometry, EveryDirectionRoundTrips) {
  for (int16_t d = 0; d < direction_count; ++d) {
    int16_t x = 0, y = 0;
    get_direction_vector(1000, d, x, y);
    EXPECT_EQ(get_direction_to_point(500, 500, 500 + x, 500 + y), d) << "direction " << d;
    // Its own angle lies inside its own sector.
    double angle = degrees_to_radians(90 + 5.625 * d);
    double low = direction_lower_bound(d), high = direction_lower_bound(d + 1);
    // A sector whose bounds wrap past 2pi is skipped. Direction 48 runs from 357.1875 to 2.8125
    // degrees, so its lower bound exceeds its upper one.
    if (low < high) {
      EXPECT_LT(low, angle);
      EXPECT_LT(angle, high);
    }
  }
  // The bounds of 49-63 wrapped past 2pi: smaller than that of 48.
  EXPECT_LT(direction_lower_bound(49), direction_lower_bound(48));
  EXPECT_NEAR(direction_lower_bound(49), degrees_to_radians(2.8125), 1e-12);
}

TEST_F(Geometry, DirectionVector) {
  // The 5-long diagonal has components of about 3.54, which come out as 4 and -4 rather than being
  // cut toward zero.
  const struct {
    int16_t length, direction, x, y;
  } cases[] = {{100, 0, 0, -100},  {100, 16, -100, 0}, {100, 32, 0, 100},
               {100, 48, 100, 0},  {5, 56, 4, -4},      // 3.54 and -3.54
               {100, 64, 0, -100}, {100, -16, 100, 0},  // any index taken modulo 64
               {0, 7, 0, 0}};
  for (const auto& c : cases) {
    // Preset to 99 so that the zero-length case proves the outputs are written.
    int16_t x = 99, y = 99;
    get_direction_vector(c.length, c.direction, x, y);
    EXPECT_EQ(x, c.x) << c.length << " along " << c.direction;
    EXPECT_EQ(y, c.y) << c.length << " along " << c.direction;
  }
}

TEST_F(Geometry, AnglesAndTables) {
  const double pi = geometry_pi();
  EXPECT_DOUBLE_EQ(pi, std::acos(0.0) * 2);
  EXPECT_DOUBLE_EQ(geometry_half_pi(), std::acos(0.0));
  // Any angle folds into the range from 0 up to 2pi: -90 gives 1.5pi, 720.5 gives half a degree,
  // and infinity gives 0.
  EXPECT_DOUBLE_EQ(degrees_to_radians(360), 0);
  EXPECT_DOUBLE_EQ(degrees_to_radians(-90), pi * 1.5);
  EXPECT_NEAR(degrees_to_radians(720.5), 0.5 * pi / 180, 1e-12);
  EXPECT_NEAR(degrees_to_radians(1e300), degrees_to_radians(std::fmod(1e300, 360.0)), 1e-12);
  EXPECT_DOUBLE_EQ(degrees_to_radians(INFINITY), 0);
  EXPECT_DOUBLE_EQ(sin_degree(90), 1);
  EXPECT_DOUBLE_EQ(cos_degree(180), -1);
  EXPECT_DOUBLE_EQ(sin_degree(-270), 1);

  // The angle at the middle point is unsigned and runs from 0 to pi. A right angle turned either
  // way gives pi/2.
  const point o{0, 0};
  EXPECT_DOUBLE_EQ(get_angle_at_vertex({10, 0}, o, {0, 10}), pi / 2);
  EXPECT_DOUBLE_EQ(get_angle_at_vertex({10, 0}, o, {0, -10}), pi / 2);
  EXPECT_DOUBLE_EQ(get_angle_at_vertex({10, 0}, o, {-10, 0}), pi);
  EXPECT_DOUBLE_EQ(get_angle_at_vertex({10, 5}, o, {20, 10}), 0);
  EXPECT_NEAR(get_angle_at_vertex({110, 110}, {100, 100}, {100, 90}), pi * 3 / 4, 1e-12);
}

// ---- distances ------------------------------------------------------------------------------

TEST_F(Geometry, Distances) {
  // dist_approx halves both differences until they fit the table, then shifts the root back. For
  // 300 and 400: halved twice to 75 and 100, root 125, times 4 gives 500. For 32768 on both axes:
  // halved nine times to 64, root 90, shifted back to 46080. dist_exact gives 46340, the floor of
  // the root of 2^31.
  const struct {
    int32_t x1, y1, x2, y2;
    int32_t approx, exact, max_axis;
  } cases[] = {
      {0, 0, 3, 4, 5, 5, 4},
      {0, 0, 300, 0, 300, 300, 300},  // halves twice to 75, 75 << 2
      {0, 0, 127, 127, 179, 179, 127},
      {0, 0, 1, 1, 1, 1, 1},  // truncated
      {10, 10, 10, 10, 0, 0, 0},
      {500, 100, 200, 500, 500, 500, 400},  // halves to (75,100),
      // The none point against a far corner: 2^31 as a sum of squares.
      {-1, -1, 32767, 32767, 46080, 46340, 32768},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")");
    EXPECT_EQ(dist_approx(c.x1, c.y1, c.x2, c.y2), c.approx);
    EXPECT_EQ(dist_approx(c.x2, c.y2, c.x1, c.y1), c.approx);
    EXPECT_EQ(dist_exact(c.x1, c.y1, c.x2, c.y2), c.exact);
    // Axis differences are kept to 16 bits, so a difference of 70000 comes out as 70000 - 65536,
    // which is 4464.
    EXPECT_EQ(dist_max_axis(c.x1, c.y1, c.x2, c.y2), c.max_axis);
  }
  // The axis differences are 16-bit values.
  EXPECT_EQ(dist_max_axis(0, 0, 70000, 0), 4464);
  // Beyond 32 bits the answers hold at the limit.
  EXPECT_EQ(dist_exact(INT_MIN, INT_MIN, INT_MAX, INT_MAX), INT32_MAX);
  EXPECT_EQ(dist_approx(INT_MIN, INT_MIN, INT_MAX, INT_MAX), INT32_MAX);
  // INT_MAX halved 24 times is 127, and 127 shifted back by 24 falls short of INT_MAX.
  EXPECT_EQ(dist_approx(0, 0, INT_MAX, 0), 127 << 24);
}

// The table is indexed dx * 128 + dy, and each entry is the whole-number floor of the root: 127
// and 127 give 179.6, stored as 179.
TEST_F(Geometry, DistanceTableHoldsWholeRoots) {
  const uint8_t* table = distance_table();
  EXPECT_EQ(table[3 * 128 + 4], 5);
  EXPECT_EQ(table[127 * 128 + 127], 179);
  EXPECT_EQ(table[0], 0);
  for (int dx = 0; dx < 128; ++dx)
    for (int dy = 0; dy < 128; ++dy) {
      int v = table[dx * 128 + dy];
      ASSERT_LE(v * v, dx * dx + dy * dy);
      ASSERT_GT((v + 1) * (v + 1), dx * dx + dy * dy);
    }
}

// ---- points and edges -----------------------------------------------------------------------

TEST_F(Geometry, PointHelpers) {
  point p = make_point(3, 4);
  offset_point(p, -10, 2);
  EXPECT_EQ(p.x, -7);
  EXPECT_EQ(p.y, 6);
  set_point_none(p);
  EXPECT_TRUE(points_equal(p.x, p.y, -1, -1));
  clear_point(p);
  EXPECT_TRUE(points_equal(p.x, p.y, 0, 0));
  set_point(p, -1, 200);
  // Snapping rounds down to a multiple of 64: 200 becomes 192 and -1 becomes -64. With 128, -129
  // becomes -256.
  snap_point_to_64(p);
  EXPECT_EQ(p.x, -64);  // toward minus infinity
  EXPECT_EQ(p.y, 192);
  set_point(p, 255, -129);
  snap_point_to_128(p);
  EXPECT_EQ(p.x, 128);
  EXPECT_EQ(p.y, -256);
}

TEST_F(Geometry, EdgeConvention) {
  short_rect s;
  set_rect(s, 10, 20, 30, 40);  // left, top, right, bottom
  EXPECT_TRUE(same(s, srect(20, 10, 40, 30)));
  const int_rect r = make_int_rect(20, 10, 40, 30);
  // The rectangle spans x 10 to 30 and y 20 to 40. Points on the right or bottom edge count only
  // for the inclusive test.
  const struct {
    int32_t x, y;
    bool inside, inclusive;
  } cases[] = {{10, 20, true, true},  {29, 39, true, true},  {30, 25, false, true},  {15, 40, false, true},
               {30, 40, false, true}, {9, 25, false, false}, {15, 19, false, false}, {31, 25, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(point_in_rect(c.x, c.y, s), c.inside);
    EXPECT_EQ(point_in_int_rect(c.x, c.y, r), c.inside);
    EXPECT_EQ(point_in_int_rect_inclusive(c.x, c.y, r), c.inclusive);
  }
  EXPECT_EQ(rect_width(s), 20);
  EXPECT_EQ(int_rect_height(r), 20);
  EXPECT_FALSE(rect_is_empty(s));
  // A zero or negative height or width makes a rectangle empty, as with top 6 over bottom 5.
  EXPECT_TRUE(rect_is_empty(srect(5, 0, 5, 10)));
  EXPECT_TRUE(int_rect_is_empty(make_int_rect(0, 10, 5, 10)));
  EXPECT_TRUE(int_rect_is_empty(make_int_rect(6, 0, 5, 10)));
}

TEST_F(Geometry, ValueAndRangeTests) {
  // Both functions take bounds in either order. value_between includes its ends, while ranges that
  // only touch do not overlap.
  EXPECT_TRUE(value_between(10, 0, 0));
  EXPECT_TRUE(value_between(0, 10, 10));
  EXPECT_FALSE(value_between(0, 10, 11));
  EXPECT_FALSE(ranges_overlap(0, 10, 10, 20));  // touching ends
  EXPECT_TRUE(ranges_overlap(10, 0, 30, 5));
  EXPECT_FALSE(ranges_overlap(20, 30, 10, 0));
}

// ---- rectangles -----------------------------------------------------------------------------

TEST_F(Geometry, OverlapGapAndContainment) {
  const int_rect a = make_int_rect(0, 0, 10, 10);
  const int_rect beside = make_int_rect(0, 10, 10, 20);  // shares a's right edge
  const int_rect below = make_int_rect(10, 0, 20, 10);
  const int_rect apart = make_int_rect(0, 25, 10, 30);
  const int_rect inside = make_int_rect(2, 2, 8, 8);
  EXPECT_FALSE(int_rects_overlap(a, beside));
  EXPECT_FALSE(int_rects_intersect(a, below));
  EXPECT_TRUE(int_rects_overlap(a, inside));
  EXPECT_EQ(int_rect_gap(a, beside), 0);
  EXPECT_EQ(int_rect_gap(a, apart), 15);
  EXPECT_EQ(int_rect_gap(apart, a), 15);
  // The gap is the larger axis gap: this box is 2 apart across and 5 apart down, so the answer is
  // 5.
  EXPECT_EQ(int_rect_gap(a, make_int_rect(-30, 12, -5, 14)), 5);
  EXPECT_EQ(int_rect_gap(a, inside), 0);
  EXPECT_TRUE(int_rect_in_int_rect(a, a));
  EXPECT_TRUE(int_rect_in_int_rect(inside, a));
  EXPECT_FALSE(int_rect_in_int_rect(a, inside));

  const short_rect s = srect(0, 0, 10, 10);
  EXPECT_FALSE(rects_overlap(s, srect(0, 10, 10, 20)));
  EXPECT_TRUE(rects_overlap(s, srect(9, 9, 20, 20)));
  EXPECT_TRUE(rect_in_rect(s, s));
}

TEST_F(Geometry, UnionAndIntersection) {
  EXPECT_TRUE(same(rect_intersection(srect(0, 0, 10, 10), srect(20, 20, 30, 30)), short_rect{}));
  EXPECT_TRUE(same(rect_intersection(srect(0, 0, 10, 10), srect(0, 10, 10, 20)), short_rect{}));
  EXPECT_TRUE(same(rect_intersection(srect(0, 0, 10, 10), srect(5, -5, 20, 8)), srect(5, 0, 10, 8)));
  EXPECT_TRUE(same(rect_union(srect(0, 0, 10, 10), srect(20, -5, 30, 8)), srect(0, -5, 30, 10)));
  EXPECT_TRUE(same(int_rect_intersection(make_int_rect(0, 0, 10, 10), make_int_rect(20, 0, 30, 10)), int_rect{}));
  EXPECT_TRUE(same(int_rect_union(make_int_rect(0, 0, 0, 0), make_int_rect(5, 5, 6, 6)),
                   make_int_rect(0, 0, 6, 6)));  // an empty box still counts
}

TEST_F(Geometry, MovingAndSizing) {
  short_rect s = srect(10, 20, 30, 60);
  // inset_rect moves left and right in by its first amount and top and bottom by its second, so -2
  // grows the height from 20 to 24.
  offset_rect(s, 5, -10);
  EXPECT_TRUE(same(s, srect(0, 25, 20, 65)));
  inset_rect(s, 5, -2);
  EXPECT_TRUE(same(s, srect(-2, 30, 22, 60)));
  move_rect_to_origin(s);
  EXPECT_TRUE(same(s, srect(0, 0, 24, 30)));
  // (-3 + 0) >> 1 is -2, where a division would give -1.
  EXPECT_EQ(rect_center(srect(0, -3, 3, 0)).x, -2);  // arithmetic shift
  EXPECT_EQ(rect_center(srect(0, -3, 3, 0)).y, 1);

  int_rect r = make_int_rect(0, 0, 10, 10);
  offset_int_rect(r, 100, 200);
  inset_int_rect(r, -1, 2);
  // The offset box spans x 100 to 110 and y 200 to 210. The inset by (-1, 2) gives x 99 to 111 and
  // y 202 to 208.
  EXPECT_TRUE(same(r, make_int_rect(202, 99, 208, 111)));
  EXPECT_EQ(int_rect_center(r).x, 105);
  // Left plus right exceeds INT_MAX here, yet the centre comes out right.
  EXPECT_EQ(int_rect_center(make_int_rect(INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX)).x, INT_MAX - 1);

  short_rect c = srect(0, 0, 10, 11);
  // Left is (100 - 11) / 2, which is 44, and top is (100 - 10) / 2, which is 45. In the 5-square
  // area these become -3 and -2.
  center_rect_in(c, srect(0, 0, 100, 100));
  EXPECT_TRUE(same(c, srect(45, 44, 55, 55)));
  c = srect(0, 0, 10, 11);
  center_rect_in(c, srect(0, 0, 5, 5));  // larger than the bounds: divisions toward zero
  EXPECT_TRUE(same(c, srect(-2, -3, 8, 8)));
}

TEST_F(Geometry, MoveRectInto) {
  const short_rect bounds = srect(0, 0, 100, 200);
  // A rectangle larger than the bounds ends flush with the right or bottom edge.
  const struct {
    short_rect r, moved;
  } cases[] = {
      {srect(10, 10, 20, 20), srect(10, 10, 20, 20)},        // inside: unchanged
      {srect(0, 0, 100, 200), srect(0, 0, 100, 200)},        // edges inclusive
      {srect(-5, -10, 5, 10), srect(0, 0, 10, 20)},          // pushed right and down
      {srect(95, 190, 105, 210), srect(90, 180, 100, 200)},  // pushed left and up
      {srect(10, -50, 20, 250), srect(10, -100, 20, 200)},   // wider: flush right
      {srect(-50, 10, 150, 20), srect(-100, 10, 100, 20)},   // taller: flush with the bottom
  };
  for (const auto& c : cases) {
    short_rect r = c.r;
    move_rect_into(r, bounds);
    EXPECT_TRUE(same(r, c.moved)) << c.r.top << "," << c.r.left << "," << c.r.bottom << "," << c.r.right;
  }
}

TEST_F(Geometry, ScaleRect) {
  const short_rect r = srect(0, 0, 100, 200);
  // Anchor 0 keeps the centre, 1 the top, 2 the left, 3 the bottom and 4 the right, and 9 acts as
  // the centre. A width of 200 times 0.333 is 66.6, kept as 66 with 67 on each side.
  const struct {
    float xf, yf;
    int16_t anchor;
    short_rect scaled;
  } cases[] = {
      {1.0f, 1.0f, 1, srect(0, 0, 100, 200)},    {0.5f, 0.5f, 0, srect(25, 50, 75, 150)},
      {0.5f, 0.5f, 1, srect(0, 50, 50, 150)},    {0.5f, 0.5f, 2, srect(25, 0, 75, 100)},
      {0.5f, 0.5f, 3, srect(50, 50, 100, 150)},  {0.5f, 0.5f, 4, srect(25, 100, 75, 200)},
      {0.333f, 1.0f, 0, srect(0, 67, 100, 133)}, {2.0f, 1.0f, 9, srect(0, -100, 100, 300)},
  };
  for (const auto& c : cases) {
    short_rect s = r;
    scale_rect(s, c.xf, c.yf, c.anchor);
    EXPECT_TRUE(same(s, c.scaled)) << c.xf << " " << c.yf << " anchor " << c.anchor << ": " << s.top << "," << s.left
                                   << "," << s.bottom << "," << s.right;
  }
}

TEST_F(Geometry, TrimRectSide) {
  const short_rect r = srect(0, 0, 100, 200);
  // Sides 0 to 3 are top, left, bottom and right, and each moves in by amount / extent of the size
  // on its axis. The bottom loses 10/30 of 100, which is 33, and the right loses 66 of 200.
  const struct {
    int16_t amount, extent, side;
    short_rect trimmed;
  } cases[] = {
      {10, 0, 1, r},                         // no extent
      {50, 50, 1, r},                        // the whole extent: unchanged
      {10, 200, 1, srect(0, 10, 100, 200)},  // extent equals the width: exact
      {10, 100, 1, srect(0, 20, 100, 200)},  // a tenth of the width
      {10, 100, 0, srect(10, 0, 100, 200)},  // extent equals the height
      {10, 30, 2, srect(0, 0, 67, 200)},     // a third of 100, rounded down to 33
      {10, 30, 3, srect(0, 0, 100, 134)},
      {10, 30, 7, r},  // no such side
  };
  for (const auto& c : cases) {
    short_rect s = r;
    trim_rect_side(s, c.amount, c.extent, c.side);
    EXPECT_TRUE(same(s, c.trimmed)) << c.amount << "/" << c.extent << " side " << c.side;
  }
}

TEST_F(Geometry, MergeAdjacent) {
  const int_rect a = make_int_rect(0, 0, 10, 10);
  // Rectangles merge only when they share a whole edge. On failure, out keeps its preset 7s.
  const struct {
    int_rect b;
    bool merged;
    int_rect out;
  } cases[] = {
      {make_int_rect(0, 10, 10, 25), true, make_int_rect(0, 0, 10, 25)},
      {make_int_rect(0, -5, 10, 0), true, make_int_rect(0, -5, 10, 10)},
      {make_int_rect(10, 0, 30, 10), true, make_int_rect(0, 0, 30, 10)},
      {make_int_rect(-4, 0, 0, 10), true, make_int_rect(-4, 0, 10, 10)},
      {make_int_rect(0, 10, 11, 25), false, {}},  // rows differ
      {make_int_rect(0, 11, 10, 25), false, {}},  // a gap
  };
  for (const auto& c : cases) {
    int_rect out = make_int_rect(7, 7, 7, 7);
    EXPECT_EQ(merge_adjacent_int_rects(a, c.b, out), c.merged);
    EXPECT_TRUE(same(out, c.merged ? c.out : make_int_rect(7, 7, 7, 7)));
  }
}

TEST_F(Geometry, BoxesPlacedAroundOthers) {
  // An 11-wide, 7-high box centred on (100, 50) has left 100 - 5 and top 50 - 3.
  EXPECT_TRUE(same(center_int_rect_on(make_int_rect(0, 0, 7, 11), {100, 50}), make_int_rect(47, 95, 54, 106)));
  const int_rect r = make_int_rect(100, 100, 200, 300);  // 200 wide, 100 high
  // A 20-wide, 30-high box is placed 5 from r, going counterclockwise from 0 above to 7
  // above-right. Directions 8 and -1 put it at r's top-left corner.
  const struct {
    int16_t direction;
    int32_t left, top;
  } cases[] = {{0, 100, 65},  {1, 75, 65},   {2, 75, 100}, {3, 75, 205},  {4, 100, 205},
               {5, 305, 205}, {6, 305, 100}, {7, 305, 65}, {8, 100, 100}, {-1, 100, 100}};
  for (const auto& c : cases) {
    int_rect b = int_rect_beside(r, 20, 30, c.direction, 5);
    EXPECT_TRUE(same(b, make_int_rect(c.top, c.left, c.top + 30, c.left + 20))) << "direction " << c.direction;
  }
}

TEST_F(Geometry, DrawOrderOfWorldBoxes) {
  const int_rect back = make_int_rect(0, 0, 100, 100);
  const int_rect below = make_int_rect(200, 200, 300, 300);  // same screen column, nearer
  // The box lower down and the box further right are in front of back, never the reverse.
  EXPECT_TRUE(int_rect_in_front(below, back));
  EXPECT_FALSE(int_rect_in_front(back, below));
  const int_rect right = make_int_rect(-50, 120, 50, 220);
  EXPECT_TRUE(int_rect_in_front(right, back));
  EXPECT_FALSE(int_rect_in_front(back, right));
  // Screen spans that miss each other: unordered both ways.
  const int_rect far_right = make_int_rect(0, 300, 100, 400);
  EXPECT_FALSE(int_rect_in_front(back, far_right));
  EXPECT_FALSE(int_rect_in_front(far_right, back));
  // Overlapping on both axes: the tile column and row, then the centre sums.
  const int_rect big = make_int_rect(0, 0, 512, 512);
  const int_rect small_inside = make_int_rect(300, 300, 320, 320);
  EXPECT_TRUE(int_rect_in_front(small_inside, big));
  EXPECT_FALSE(int_rect_in_front(big, small_inside));  // lower tile column
  EXPECT_FALSE(int_rect_in_front(big, big));
  // Across the diagonal where the centre sums pass 32767 the order still follows the sums.
  const int_rect wide = make_int_rect(16128, 16128, 16640, 16640);   // centre sum 32768
  const int_rect inner = make_int_rect(16200, 16200, 16260, 16260);  // centre sum 32460
  EXPECT_FALSE(int_rect_in_front(inner, wide));
  EXPECT_TRUE(int_rect_in_front(wide, inner));
}

// ---- lines ----------------------------------------------------------------------------------

TEST_F(Geometry, OffsetAlongLine) {
  // The point starts from the second end and moves along the line's heading. Sideways takes an
  // east heading to negative y and a south heading to positive x. Along (30, 40), 10 units add 6
  // and 8.
  const struct {
    int32_t x1, y1, x2, y2;
    int16_t along, sideways;
    int32_t x, y;
  } cases[] = {{0, 0, 100, 0, 10, 0, 110, 0}, {0, 0, 100, 0, 0, 10, 100, -10}, {0, 0, 0, 100, -20, 5, 5, 80},
               {5, 5, 5, 5, 10, 10, 5, 5},    {0, 0, 30, 40, 0, 0, 30, 40},    {0, 0, 30, 40, 10, 0, 36, 48}};
  for (const auto& c : cases) {
    point p = offset_point_along_line(c.x1, c.y1, c.x2, c.y2, c.along, c.sideways);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
  }
}

TEST_F(Geometry, SegmentAgainstBox) {
  const int_rect box = make_int_rect(40, 40, 60, 60);
  // Being half-open, the box is missed along x 60 or y 60 but hit along x 59 or y 40.
  const struct {
    int32_t x1, y1, x2, y2;
    bool hit;
  } cases[] = {
      {45, 45, 55, 55, true},                                 // wholly inside
      {0, 50, 45, 50, true},                                  // ends inside
      {60, 0, 60, 100, false},                                // along the outside of the right edge
      {59, 0, 59, 100, true},                                 // just inside it
      {0, 60, 100, 60, false},                                // along the bottom edge
      {0, 40, 100, 40, true},                                 // along the top edge, which is inside
      {0, 0, 100, 100, true},                                 // diagonal through
      {0, 100, 100, 0, true},       {0, 50, 50, 100, false},  // diagonal passing the corner
      {0, 30, 30, 0, false},                                  // wholly left and above
      {-1, -1, 32767, 32767, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(segment_hits_int_rect(c.x1, c.y1, c.x2, c.y2, box), c.hit)
        << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")";
  // A box of zero height is never hit.
  EXPECT_FALSE(segment_hits_int_rect(0, 0, 100, 100, make_int_rect(50, 50, 50, 60)));
}

TEST_F(Geometry, RectOnWindow) {
  // The window is 1024 wide and 600 high, and overlapping it is enough. A rectangle starting at
  // its bottom edge does not count.
  set_rect(window_rect, 0, 0, 1024, 600);
  EXPECT_TRUE(rect_on_window(srect(590, 1000, 700, 1100)));
  EXPECT_FALSE(rect_on_window(srect(600, 0, 700, 100)));
  EXPECT_FALSE(rect_on_window(srect(-50, -50, 0, 0)));
  window_rect = short_rect{};
}

}  // namespace
