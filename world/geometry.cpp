/*
 * Plane geometry for the world and the window: points, two rectangle forms, directions, angles,
 * distances and segment tests. short_rect holds 16-bit sides and int_rect 32-bit ones, and both
 * are stored top, left, bottom, right. Arithmetic on them wraps to their width through to16 and
 * wrap32 instead of overflowing. Direction, angle and degree calls read the shared tables, which
 * stay zero until init_geometry_tables has run, so that must be called first. dist_approx reads a
 * root table built at compile time, while dist_exact takes the square root itself.
 */
#include "world/geometry.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "world/game_window.h"
#include "world/utilities.h"

namespace {

// Filled once by init_geometry_tables. Before that call every field is zero, so the sine, cosine
// and direction calls answer 0.
struct geometry_tables {
  double half_pi = 0;
  double pi = 0;
  // Where direction d's sector starts: half a step (2.8125 degrees) before its centre at 90 +
  // 5.625 * d degrees.
  double lower_bound[direction_count] = {};  // radians, wrapped into 0..2pi
  double cos_dir[direction_count] = {};
  double sin_dir[direction_count] = {};
  // Indexed by whole degrees 0 to 359; sin_degree and cos_degree wrap their argument into that
  // range first.
  double sin_deg[360] = {};
  double cos_deg[360] = {};
};
geometry_tables tables;

// The whole part of the distance from (0, 0) to (dx, dy), at dx * side + dy. Built by the
// compiler, so it lies ready in the program file and costs no start-up work. Walking dy upward
// the root only grows, so each entry starts from the one before it.
constexpr std::array<uint8_t, distance_table_side* distance_table_side> distance_roots = [] {
  // For example, dx 3 and dy 4 give square 25; the root climbs from 3 through 4 to 5 and stops
  // because 36 > 25, so the entry is 5.
  std::array<uint8_t, distance_table_side * distance_table_side> table{};
  for (int dx = 0; dx < distance_table_side; ++dx) {
    int root = dx;
    for (int dy = 0; dy < distance_table_side; ++dy) {
      const int square = dx * dx + dy * dy;
      while ((root + 1) * (root + 1) <= square) ++root;
      table[static_cast<size_t>(dx * distance_table_side + dy)] = static_cast<uint8_t>(root);
    }
  }
  return table;
}();

// World boxes come from files and scripts too: sums of their coordinates wrap the way 32-bit
// machine arithmetic does instead of being undefined.
int32_t wrap32(int64_t v) { return static_cast<int32_t>(v); }

// Wraps any value, negatives included, into 0 to direction_count - 1: -1 becomes direction_count -
// 1.
int dir_index(int32_t d) { return static_cast<int>(((d % direction_count) + direction_count) % direction_count); }

// Keeps the low 16 bits, so a value outside the int16_t range wraps round.
int16_t to16(int32_t v) { return static_cast<int16_t>(v); }

}  // namespace

// ---- points and rectangle construction ------------------------------------------------------

void clear_point(point& p) { p = point{}; }
point make_point(int32_t x, int32_t y) { return point{x, y}; }
void set_point(point& p, int32_t x, int32_t y) { p = point{x, y}; }
// (-1, -1) is the marker for no point.
void set_point_none(point& p) { p = point{-1, -1}; }
void offset_point(point& p, int32_t dx, int32_t dy) {
  p.x = wrap32(int64_t{p.x} + dx);
  p.y = wrap32(int64_t{p.y} + dy);
}
// Clears the low six bits, which rounds down toward negative infinity: 130 becomes 128 and -1
// becomes -64.
void snap_point_to_64(point& p) {
  p.x &= ~int32_t{63};
  p.y &= ~int32_t{63};
}
void snap_point_to_128(point& p) {
  p.x &= ~int32_t{127};
  p.y &= ~int32_t{127};
}

void clear_int_rect(int_rect& r) { r = int_rect{}; }
int_rect make_int_rect(int32_t top, int32_t left, int32_t bottom, int32_t right) {
  return int_rect{top, left, bottom, right};
}
void set_int_rect(int_rect& r, int32_t top, int32_t left, int32_t bottom, int32_t right) {
  r = int_rect{top, left, bottom, right};
}
// The arguments come in left, top, right, bottom order but are stored top, left, bottom, right.
void set_rect(short_rect& r, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  r = short_rect{top, left, bottom, right};
}

// ---- angles and directions ------------------------------------------------------------------

void init_geometry_tables() {
  // acos(0) is pi / 2.
  tables.half_pi = std::acos(0.0);
  tables.pi = tables.half_pi * 2;
  for (int d = 0; d < direction_count; ++d) {
    // Direction 0 is at 90 degrees and 16 at 180; y grows downward, so 0 points up the screen and
    // 48, at 0 degrees, points right.
    double angle = 90.0 + 5.625 * d;
    // degrees_to_radians wraps bounds past 360 degrees. lower_bound[48] is 357.1875 degrees, but
    // lower_bound[49] is 2.8125 degrees, so the bounds are not in rising order.
    tables.lower_bound[d] = degrees_to_radians(angle - 2.8125);
    tables.cos_dir[d] = std::cos(degrees_to_radians(angle));
    tables.sin_dir[d] = std::sin(degrees_to_radians(angle));
  }
  for (int deg = 0; deg < 360; ++deg) {
    tables.sin_deg[deg] = std::sin(degrees_to_radians(deg));
    tables.cos_deg[deg] = std::cos(degrees_to_radians(deg));
  }
}

double geometry_half_pi() { return tables.half_pi; }
double geometry_pi() { return tables.pi; }
// The double modulo maps negative degrees too: -90 reads entry 270.
double sin_degree(int32_t degrees) { return tables.sin_deg[((degrees % 360) + 360) % 360]; }
double cos_degree(int32_t degrees) { return tables.cos_deg[((degrees % 360) + 360) % 360]; }
double direction_lower_bound(int32_t d) { return tables.lower_bound[dir_index(d)]; }
const uint8_t* distance_table() { return distance_roots.data(); }

// Answers radians in 0 up to 2 pi, and 0 for a NaN or an infinity. It works pi out itself, so it
// is right even before init_geometry_tables has run.
double degrees_to_radians(double degrees) {
  if (!std::isfinite(degrees)) return 0.0;
  // Whole turns off at once: the same answer as subtracting 360 one turn at a time, without
  // a loop that a huge value could keep busy.
  double d = std::fmod(degrees, 360.0);
  if (d < 0) d += 360.0;
  return d * (std::acos(0.0) * 2) / 180.0;
}

int16_t get_direction_to_point(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // A straight vertical or horizontal line is answered without trigonometry. Target below gives
  // 32, above gives 0, right gives 48 and left gives 16.
  if (x1 == x2) return y1 < y2 ? 32 : 0;
  if (y1 == y2) return x1 < x2 ? 48 : 16;
  const double two_pi = tables.pi * 2;
  // Source y minus target y, because screen y grows downward. The divisor cannot be zero, since
  // equal x was answered above; adding pi for a leftward target gives the full circle.
  double e = std::atan((double(y1) - double(y2)) / (double(x2) - double(x1)));
  if (double(x2) - double(x1) < 0) e += tables.pi;
  while (e < 0) e += two_pi;
  while (e >= two_pi) e -= two_pi;
  // A value on a shared bound goes to the lower direction, since the loop tries it first. The
  // pairs end at 62 and 63.
  for (int d = 0; d < direction_count - 1; ++d)
    if (tables.lower_bound[d] <= e && e <= tables.lower_bound[d + 1]) return static_cast<int16_t>(d);
  // Direction 63 runs from lower_bound[63] (81.5625 degrees) to lower_bound[0] (87.1875 degrees),
  // which the loop's pairs never cover.
  if (tables.lower_bound[63] <= e && e <= tables.lower_bound[0]) return 63;
  // Direction 48's sector is the one that wraps through angle 0.
  return 48;
}

void get_direction_vector(int16_t length, int16_t direction, int16_t& x, int16_t& y) {
  int d = dir_index(direction);
  // y is negated for the downward screen axis. Length 10 toward direction 0 gives x 0 and y -10.
  x = to16(round_half_up(length * tables.cos_dir[d]));
  y = to16(round_half_up(-length * tables.sin_dir[d]));
}

// The unsigned angle between the rays to first and to second, in 0 to pi radians. With vertex
// (0,0), first (1,0) and second (0,1), d is -pi/2, which becomes 3pi/2 and then folds to pi/2. A
// point on the vertex counts as a ray at pi/2.
double get_angle_at_vertex(point first, point vertex, point second) {
  auto ray_angle = [](double dx, double dy) {
    if (dx == 0) return dy >= 0 ? tables.half_pi : -tables.half_pi;
    double a = std::atan(dy / dx);
    return dx > 0 ? a : a + tables.pi;
  };
  const double two_pi = tables.pi * 2;
  double a1 = ray_angle(double(first.x) - vertex.x, double(first.y) - vertex.y);
  double a2 = ray_angle(double(second.x) - vertex.x, double(second.y) - vertex.y);
  double d = a1 - a2;
  while (d > two_pi) d -= two_pi;
  while (d < 0) d += two_pi;
  if (d > tables.pi) d = two_pi - d;
  return d;
}

// ---- distances ------------------------------------------------------------------------------

int32_t dist_max_axis(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Each difference is cut to 16 bits before abs, so a difference of 70000 counts as 4464.
  int32_t dx = std::abs(int32_t{to16(wrap32(int64_t{x1} - x2))});
  int32_t dy = std::abs(int32_t{to16(wrap32(int64_t{y1} - y2))});
  return dx > dy ? dx : dy;
}

int32_t dist_exact(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Far-apart points (the none point against a far corner) pass 32 bits when squared.
  double dx = double(int64_t{x1} - x2);
  double dy = double(int64_t{y1} - y2);
  return whole_part_int32(std::sqrt(dx * dx + dy * dy));
}

// Halves both differences until each is under 128, reads the root and shifts it back, so low bits
// can be lost. For (300, 400): two halvings give (75, 100), the root of 15625 is 125, and 125 << 2
// is 500.
int32_t dist_approx(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  uint32_t dx = static_cast<uint32_t>(std::llabs(int64_t{x1} - x2));
  uint32_t dy = static_cast<uint32_t>(std::llabs(int64_t{y1} - y2));
  int s = 0;
  while (dx >= 128) {
    dx >>= 1;
    dy >>= 1;
    ++s;
  }
  while (dy >= 128) {
    dx >>= 1;
    dy >>= 1;
    ++s;
  }
  return hold_int32(int64_t{distance_roots[static_cast<size_t>(dx * distance_table_side + dy)]} << s);
}

// ---- tests on values and points -------------------------------------------------------------

bool points_equal(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { return x1 == x2 && y1 == y2; }

// Half-open: a point on the right or bottom edge is outside. The inclusive form below counts both
// edges.
bool point_in_rect(int32_t x, int32_t y, const short_rect& r) {
  return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

bool point_in_int_rect(int32_t x, int32_t y, const int_rect& r) {
  return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

bool point_in_int_rect_inclusive(int32_t x, int32_t y, const int_rect& r) {
  return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}

// The ends may come in either order and are included.
bool value_between(int32_t a, int32_t b, int32_t v) { return a <= b ? (a <= v && v <= b) : (b <= v && v <= a); }

// Each range is put in order first. Overlap must be strict, so 0 to 5 and 5 to 9 do not overlap.
bool ranges_overlap(int32_t a, int32_t b, int32_t c, int32_t d) {
  if (a > b) std::swap(a, b);
  if (c > d) std::swap(c, d);
  return a < d && c < b;
}

// ---- rectangles -----------------------------------------------------------------------------

int32_t rect_width(const short_rect& r) { return r.right - r.left; }
int32_t rect_height(const short_rect& r) { return r.bottom - r.top; }
int32_t int_rect_width(const int_rect& r) { return wrap32(int64_t{r.right} - r.left); }
int32_t int_rect_height(const int_rect& r) { return wrap32(int64_t{r.bottom} - r.top); }
// A zero or negative width or height counts as empty.
bool rect_is_empty(const short_rect& r) { return r.top >= r.bottom || r.left >= r.right; }
bool int_rect_is_empty(const int_rect& r) { return r.top >= r.bottom || r.left >= r.right; }

namespace {
// Strict comparisons, so rectangles that share only an edge do not overlap; int_rects_intersect
// answers the same as int_rects_overlap.
template <typename R>
bool overlap(const R& a, const R& b) {
  return b.left < a.right && a.left < b.right && a.top < b.bottom && b.top < a.bottom;
}
template <typename R>
bool inside(const R& inner, const R& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}
template <typename R>
R union_of(const R& a, const R& b) {
  return R{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom), std::max(a.right, b.right)};
}
// Rectangles that do not overlap give the all-zero rectangle.
template <typename R>
R intersection_of(const R& a, const R& b) {
  if (!overlap(a, b)) return R{};
  return R{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom), std::min(a.right, b.right)};
}
}  // namespace

bool rects_overlap(const short_rect& a, const short_rect& b) { return overlap(a, b); }
bool int_rects_overlap(const int_rect& a, const int_rect& b) { return overlap(a, b); }
bool int_rects_intersect(const int_rect& a, const int_rect& b) { return overlap(a, b); }
bool rect_in_rect(const short_rect& inner, const short_rect& outer) { return inside(inner, outer); }
bool int_rect_in_int_rect(const int_rect& inner, const int_rect& outer) { return inside(inner, outer); }
short_rect rect_union(const short_rect& a, const short_rect& b) { return union_of(a, b); }
int_rect int_rect_union(const int_rect& a, const int_rect& b) { return union_of(a, b); }
short_rect rect_intersection(const short_rect& a, const short_rect& b) { return intersection_of(a, b); }
int_rect int_rect_intersection(const int_rect& a, const int_rect& b) { return intersection_of(a, b); }

void offset_rect(short_rect& r, int32_t dx, int32_t dy) {
  r.left = to16(r.left + dx);
  r.right = to16(r.right + dx);
  r.top = to16(r.top + dy);
  r.bottom = to16(r.bottom + dy);
}

void offset_int_rect(int_rect& r, int32_t dx, int32_t dy) {
  r.left = wrap32(int64_t{r.left} + dx);
  r.right = wrap32(int64_t{r.right} + dx);
  r.top = wrap32(int64_t{r.top} + dy);
  r.bottom = wrap32(int64_t{r.bottom} + dy);
}

// Positive amounts shrink every side and negative ones grow it; short_rect sides wrap at 16 bits.
void inset_rect(short_rect& r, int32_t dx, int32_t dy) {
  r.left = to16(r.left + dx);
  r.right = to16(r.right - dx);
  r.top = to16(r.top + dy);
  r.bottom = to16(r.bottom - dy);
}

void inset_int_rect(int_rect& r, int32_t dx, int32_t dy) {
  r.left = wrap32(int64_t{r.left} + dx);
  r.right = wrap32(int64_t{r.right} - dx);
  r.top = wrap32(int64_t{r.top} + dy);
  r.bottom = wrap32(int64_t{r.bottom} - dy);
}

// >> 1 rounds toward negative infinity: left -3 and right 0 give x -2.
point rect_center(const short_rect& r) { return point{(r.left + r.right) >> 1, (r.top + r.bottom) >> 1}; }

point int_rect_center(const int_rect& r) {
  return point{wrap32((int64_t{r.left} + r.right) >> 1), wrap32((int64_t{r.top} + r.bottom) >> 1)};
}

void move_rect_to_origin(short_rect& r) { offset_rect(r, -r.left, -r.top); }

// Division truncates toward zero. A width of 10 in bounds of 15 sits 2 from the left, and a
// rectangle larger than the bounds starts before them.
void center_rect_in(short_rect& r, const short_rect& bounds) {
  int32_t w = rect_width(r), h = rect_height(r);
  int32_t left = bounds.left + (rect_width(bounds) - w) / 2;
  int32_t top = bounds.top + (rect_height(bounds) - h) / 2;
  r = short_rect{to16(top), to16(left), to16(top + h), to16(left + w)};
}

// Left is pushed before right and top before bottom. A rectangle wider or taller than the bounds
// therefore ends flush with their right or bottom edge.
void move_rect_into(short_rect& r, const short_rect& bounds) {
  if (rect_in_rect(r, bounds)) return;
  if (r.left < bounds.left) offset_rect(r, bounds.left - r.left, 0);
  if (r.right > bounds.right) offset_rect(r, bounds.right - r.right, 0);
  if (r.top < bounds.top) offset_rect(r, 0, bounds.top - r.top);
  if (r.bottom > bounds.bottom) offset_rect(r, 0, bounds.bottom - r.bottom);
}

// The new size is the truncated product of each side and its factor, first centred on r. Anchor 1
// keeps the top, 2 the left, 3 the bottom and 4 the right; the other axis stays centred. Width 100
// with x factor 0.5 and anchor 2 keeps left and sets right to left + 50.
void scale_rect(short_rect& r, float x_factor, float y_factor, int16_t anchor) {
  if (x_factor == 1.0f && y_factor == 1.0f) return;
  int32_t w = whole_part_int32(double(rect_width(r) * x_factor));
  int32_t h = whole_part_int32(double(rect_height(r) * y_factor));
  short_rect s{0, 0, to16(h), to16(w)};
  center_rect_in(s, r);
  switch (anchor) {
    case 1:
      s.top = r.top;
      s.bottom = to16(r.top + h);
      break;
    case 2:
      s.left = r.left;
      s.right = to16(r.left + w);
      break;
    case 3:
      s.bottom = r.bottom;
      s.top = to16(r.bottom - h);
      break;
    case 4:
      s.right = r.right;
      s.left = to16(r.right - w);
      break;
    default: break;
  }
  r = s;
}

// Sides are 0 top, 1 left, 2 bottom and 3 right. amount is a share of extent, scaled to the
// rectangle's size on that axis: 10 of 50 on a rectangle 200 high with side 0 moves top down by
// 40. An extent equal to the size uses the amount as it is.
void trim_rect_side(short_rect& r, int16_t amount, int16_t extent, int16_t side) {
  if (extent == 0 || amount == extent || side < 0 || side > 3) return;
  int32_t size = (side == 0 || side == 2) ? rect_height(r) : rect_width(r);
  int32_t cut = amount;
  if (extent != size) cut = whole_part_int32(double(float(amount) / float(extent) * float(size)));
  switch (side) {
    case 0: r.top = to16(r.top + cut); break;
    case 1: r.left = to16(r.left + cut); break;
    case 2: r.bottom = to16(r.bottom - cut); break;
    default: r.right = to16(r.right - cut); break;
  }
}

// The largest of the four side gaps, with 0 for overlapping or touching boxes. Boxes apart on both
// axes get the larger gap, not the diagonal distance: a.right 10 and b.left 25 give 15.
int32_t int_rect_gap(const int_rect& a, const int_rect& b) {
  if (int_rects_overlap(a, b)) return 0;
  int64_t gap = 0;
  for (int64_t g :
       {int64_t{b.left} - a.right, int64_t{a.left} - b.right, int64_t{a.top} - b.bottom, int64_t{b.top} - a.bottom})
    if (g > gap) gap = g;
  return hold_int32(gap);
}

// Merges only when the boxes share a whole edge, on the right, left, bottom or top in that order.
// out is left untouched when false.
bool merge_adjacent_int_rects(const int_rect& a, const int_rect& b, int_rect& out) {
  bool same_rows = a.top == b.top && a.bottom == b.bottom;
  bool same_columns = a.left == b.left && a.right == b.right;
  if (a.right == b.left && same_rows) {
    out = a;
    out.right = b.right;
  } else if (a.left == b.right && same_rows) {
    out = a;
    out.left = b.left;
  } else if (a.bottom == b.top && same_columns) {
    out = a;
    out.bottom = b.bottom;
  } else if (a.top == b.bottom && same_columns) {
    out = a;
    out.top = b.top;
  } else {
    return false;
  }
  return true;
}

// w / 2 truncates, so an odd width puts the extra column to the right of p.
int_rect center_int_rect_on(const int_rect& r, point p) {
  int32_t w = int_rect_width(r), h = int_rect_height(r);
  int32_t left = wrap32(int64_t{p.x} - w / 2);
  int32_t top = wrap32(int64_t{p.y} - h / 2);
  return int_rect{top, left, wrap32(int64_t{top} + h), wrap32(int64_t{left} + w)};
}

// Directions run anticlockwise from 0 above: 1 above-left, 2 left, 3 below-left, 4 below, 5
// below-right, 6 right, 7 above-right. gap separates the new w by h box from r. Any other
// direction puts it at r's top-left corner.
int_rect int_rect_beside(const int_rect& r, int16_t w, int16_t h, int16_t direction, int16_t gap) {
  int64_t rw = int_rect_width(r), rh = int_rect_height(r);
  int64_t dx = 0, dy = 0;
  switch (direction) {
    case 0: dy = -h - gap; break;
    case 1:
      dx = -w - gap;
      dy = -h - gap;
      break;
    case 2: dx = -w - gap; break;
    case 3:
      dx = -w - gap;
      dy = rh + gap;
      break;
    case 4: dy = rh + gap; break;
    case 5:
      dx = rw + gap;
      dy = rh + gap;
      break;
    case 6: dx = rw + gap; break;
    case 7:
      dx = rw + gap;
      dy = -h - gap;
      break;
    default: break;
  }
  int32_t left = wrap32(r.left + dx), top = wrap32(r.top + dy);
  return int_rect{top, left, wrap32(int64_t{top} + h), wrap32(int64_t{left} + w)};
}

bool int_rect_in_front(const int_rect& a, const int_rect& b) {
  // A box's screen column spans from left - bottom to right - top in world terms.
  if (int64_t{a.left} - a.bottom >= int64_t{b.right} - b.top || int64_t{b.left} - b.bottom >= int64_t{a.right} - a.top)
    return false;
  // Boxes whose screen columns meet are ordered first by y: a wholly below b comes first. After
  // that they are ordered by x.
  if (a.top >= b.bottom) return true;
  if (b.top >= a.bottom) return false;
  if (a.left >= b.right) return true;
  if (b.left >= a.right) return false;
  // Division truncates toward zero, so -255 to 255 share block 0. If a's left or top lies in an
  // earlier 256-unit block than b's, the answer is false before the centres are compared.
  if (a.left / 256 < b.left / 256 || a.top / 256 < b.top / 256) return false;
  // The centre sums reach 65535 in a full-size zone. Cutting them to 16 bits would flip the
  // order of two overlapping boxes on either side of the diagonal x + y = 32768, so they are
  // compared whole.
  auto centre_sum = [](const int_rect& r) { return (int64_t{r.left} + r.right) / 2 + (int64_t{r.top} + r.bottom) / 2; };
  return centre_sum(a) > centre_sum(b);
}

// ---- lines ----------------------------------------------------------------------------------

point offset_point_along_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t along, int16_t sideways) {
  // Moves from (x2, y2) by along in the direction from the first point to the second, and by
  // sideways on the perpendicular (vy, -vx). Both are scaled by the exact length and truncated.
  // From (0,0) to (10,0) with along 5 and sideways 2 the answer is (15, -2).
  if ((x1 == x2 && y1 == y2) || (along == 0 && sideways == 0)) return point{x2, y2};
  int64_t vx = int64_t{x2} - x1, vy = int64_t{y2} - y1;
  int64_t px = vy, py = -vx;
  int64_t length = to16(dist_exact(x1, y1, x2, y2));
  if (length == 0) return point{x2, y2};
  return point{wrap32(x2 + (along * vx + sideways * px) / length), wrap32(y2 + (along * vy + sideways * py) / length)};
}

bool segment_hits_int_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const int_rect& r) {
  // The box is half-open. The first test rejects a segment whose two ends lie beyond the same
  // side, and a segment with an end inside is a hit at once.
  if (int_rect_is_empty(r)) return false;
  if ((x1 < r.left && x2 < r.left) || (y1 < r.top && y2 < r.top) || (x1 >= r.right && x2 >= r.right) ||
      (y1 >= r.bottom && y2 >= r.bottom))
    return false;
  if (point_in_int_rect(x1, y1, r) || point_in_int_rect(x2, y2, r)) return true;
  if (x1 == x2) return r.left <= x1 && x1 < r.right && ranges_overlap(y1, y2, r.top, r.bottom);
  if (y1 == y2) return r.top <= y1 && y1 < r.bottom && ranges_overlap(x1, x2, r.left, r.right);

  // The remaining segments are neither vertical nor horizontal, so neither dx nor dy is zero. The
  // crossings at each edge are found by truncating division.
  const int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
  auto y_at = [&](int64_t x) { return y1 + dy * (x - x1) / dx; };
  auto x_at = [&](int64_t y) { return x1 + dx * (y - y1) / dy; };
  auto row_inside = [&](int64_t y) { return r.top <= y && y < r.bottom; };
  auto column_inside = [&](int64_t x) { return r.left <= x && x < r.right; };
  if (value_between(x1, x2, r.left) && row_inside(y_at(r.left))) return true;
  if (value_between(x1, x2, wrap32(int64_t{r.right} - 1)) && row_inside(y_at(r.right))) return true;
  if (value_between(y1, y2, r.top) && column_inside(x_at(r.top))) return true;
  if (value_between(y1, y2, wrap32(int64_t{r.bottom} - 1)) && column_inside(x_at(r.bottom))) return true;
  return false;
}

// ---- the whole window -----------------------------------------------------------------------

bool rect_on_window(const short_rect& r) {
  // The window's own rectangle moved to the origin: r is taken in window coordinates, and touching
  // only its edge does not count.
  short_rect whole{0, 0, to16(rect_height(window_rect)), to16(rect_width(window_rect))};
  return rects_overlap(r, whole);
}
