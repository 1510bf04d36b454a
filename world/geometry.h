#pragma once
// Points, the two rectangle kinds, the 64 compass directions and the three distances: the
// value types and pure functions with which every subsystem measures the world and the screen.
//
// Rectangle edges: for both kinds the left and top edges are inside, the right and bottom
// edges outside (width = right - left). A rectangle with top >= bottom or left >= right is
// empty. Functions that include all four edges say so.
//
// Directions: an index 0-63. Direction d points at 90 + 5.625 * d degrees measured from +x
// toward -y: 0 points up the screen (-y), 16 toward -x, 32 toward +y, 48 toward +x. Each owns
// a sector of 5.625 degrees centred on its angle.
//
// Everything here is pure and allocation-free; only init_geometry_tables writes, once.
#include <cstddef>
#include <cstdint>

// A position in world units (256 per tile) or pixels. (-1,-1) means no point.
struct point {
  int32_t x = 0;
  int32_t y = 0;
};
static_assert(sizeof(point) == 8);

// A world box: blockage, footprints, the draw list.
struct int_rect {
  int32_t top = 0;
  int32_t left = 0;
  int32_t bottom = 0;
  int32_t right = 0;
};
static_assert(sizeof(int_rect) == 16);
static_assert(offsetof(int_rect, top) == 0 && offsetof(int_rect, left) == 4 && offsetof(int_rect, bottom) == 8 &&
              offsetof(int_rect, right) == 12);

// A screen or interface box, in pixels.
struct short_rect {
  int16_t top = 0;
  int16_t left = 0;
  int16_t bottom = 0;
  int16_t right = 0;
};
static_assert(sizeof(short_rect) == 8);
static_assert(offsetof(short_rect, top) == 0 && offsetof(short_rect, left) == 2 && offsetof(short_rect, bottom) == 4 &&
              offsetof(short_rect, right) == 6);

constexpr int direction_count = 64;

// ---- points and rectangle construction ------------------------------------------------------

void clear_point(point& p);
point make_point(int32_t x, int32_t y);
void set_point(point& p, int32_t x, int32_t y);
void set_point_none(point& p);
void offset_point(point& p, int32_t dx, int32_t dy);
// Clear the low 6 or 7 bits of both coordinates (negative values move toward minus infinity).
void snap_point_to_64(point& p);
void snap_point_to_128(point& p);

void clear_int_rect(int_rect& r);
int_rect make_int_rect(int32_t top, int32_t left, int32_t bottom, int32_t right);
void set_int_rect(int_rect& r, int32_t top, int32_t left, int32_t bottom, int32_t right);
// Note the argument order: left, top, right, bottom.
void set_rect(short_rect& r, int16_t left, int16_t top, int16_t right, int16_t bottom);
// A rectangle from its corners, and from its top-left corner and size (window pixels). Built by
// the compiler where the numbers are constants: the screens' fixed rectangles are then data,
// set up by no code at start-up.
constexpr short_rect corners(int left, int top, int right, int bottom) {
  return short_rect{static_cast<int16_t>(top), static_cast<int16_t>(left), static_cast<int16_t>(bottom),
                    static_cast<int16_t>(right)};
}
constexpr short_rect sized(int left, int top, int width, int height) {
  return corners(left, top, left + width, top + height);
}

// ---- angles and directions ------------------------------------------------------------------

// Fills the direction, degree and square-root tables. Called once at start-up (the start-of-run
// construction does it, so nothing can read them unfilled); filling again changes nothing.
void init_geometry_tables();

// pi/2 (as acos(0)) and pi, as the tables use them.
double geometry_half_pi();
double geometry_pi();
// sin and cos of a whole degree; any integer is taken modulo 360.
double sin_degree(int32_t degrees);
double cos_degree(int32_t degrees);
// The lower sector bound of direction d in radians, wrapped into 0..2pi; any d is taken
// modulo 64.
double direction_lower_bound(int32_t d);

// The whole part of sqrt(dx*dx + dy*dy) for dx and dy in 0..127 (entry dx * 128 + dy, at most
// 179): dist_approx reads it, and so does the pathfinder.
constexpr int distance_table_side = 128;
const uint8_t* distance_table();

// Brings degrees into 0..360 by whole turns, then converts to radians.
double degrees_to_radians(double degrees);
// The direction (0-63) from point 1 toward point 2; 0 when they are the same point.
int16_t get_direction_to_point(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// A step of the given length along a direction, each component rounded half up. Any direction
// value is taken modulo 64 (the same angle).
void get_direction_vector(int16_t length, int16_t direction, int16_t& x, int16_t& y);
// The unsigned angle 0..pi between the rays from the vertex to the two points, in radians.
double get_angle_at_vertex(point first, point vertex, point second);

// ---- distances ------------------------------------------------------------------------------
// All three take world units (or any other unit, consistently) and never overflow: the sums are
// taken in 64 bits and an answer beyond 32 bits is held at INT32_MAX.

// max(|dx|, |dy|), the differences taken as 16-bit values.
int32_t dist_max_axis(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The whole part of the true distance.
int32_t dist_exact(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// A table look-up with halving: exact while both differences are under 128, else it loses up
// to one unit per halving, times the scale. The hot distance check of the rules.
int32_t dist_approx(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// ---- tests on values and points -------------------------------------------------------------

bool points_equal(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
bool point_in_rect(int32_t x, int32_t y, const short_rect& r);
bool point_in_int_rect(int32_t x, int32_t y, const int_rect& r);
// All four edges inside.
bool point_in_int_rect_inclusive(int32_t x, int32_t y, const int_rect& r);
// v lies between a and b in either order, ends included.
bool value_between(int32_t a, int32_t b, int32_t v);
// The ranges (a, b) and (c, d), each in either order, share more than an end point.
bool ranges_overlap(int32_t a, int32_t b, int32_t c, int32_t d);

// ---- rectangles -----------------------------------------------------------------------------

int32_t rect_width(const short_rect& r);
int32_t rect_height(const short_rect& r);
int32_t int_rect_width(const int_rect& r);
int32_t int_rect_height(const int_rect& r);
bool rect_is_empty(const short_rect& r);
bool int_rect_is_empty(const int_rect& r);
// Rectangles that only touch do not overlap.
bool rects_overlap(const short_rect& a, const short_rect& b);
bool int_rects_overlap(const int_rect& a, const int_rect& b);
bool int_rects_intersect(const int_rect& a, const int_rect& b);
// The first lies inside the second, all edges inclusive.
bool rect_in_rect(const short_rect& inner, const short_rect& outer);
bool int_rect_in_int_rect(const int_rect& inner, const int_rect& outer);
// The smallest box holding both (empty inputs are not special).
short_rect rect_union(const short_rect& a, const short_rect& b);
int_rect int_rect_union(const int_rect& a, const int_rect& b);
// The common part when they overlap, else all four 0.
short_rect rect_intersection(const short_rect& a, const short_rect& b);
int_rect int_rect_intersection(const int_rect& a, const int_rect& b);
void offset_rect(short_rect& r, int32_t dx, int32_t dy);
void offset_int_rect(int_rect& r, int32_t dx, int32_t dy);
// Moves each side inward (negative values grow the rectangle).
void inset_rect(short_rect& r, int32_t dx, int32_t dy);
void inset_int_rect(int_rect& r, int32_t dx, int32_t dy);
// ((left + right) >> 1, (top + bottom) >> 1).
point rect_center(const short_rect& r);
point int_rect_center(const int_rect& r);
// Keeps the size, puts the top-left corner at (0,0).
void move_rect_to_origin(short_rect& r);
// Keeps r's size and centres it in bounds.
void center_rect_in(short_rect& r, const short_rect& bounds);
// Moves r (without resizing) so that it lies inside bounds; one larger than the bounds ends
// flush with their right and bottom edges.
void move_rect_into(short_rect& r, const short_rect& bounds);
// Resizes r by the factors about its centre, then pins one side to where it was: anchor 1 top,
// 2 left, 3 bottom, 4 right, anything else stays centred.
void scale_rect(short_rect& r, float x_factor, float y_factor, int16_t anchor);
// Cuts a picture's source rectangle in proportion when its destination was clipped by amount
// of extent on one side (0 top, 1 left, 2 bottom, 3 right).
void trim_rect_side(short_rect& r, int16_t amount, int16_t extent, int16_t side);
// 0 when they overlap (or touch), else the largest gap between them along an axis.
int32_t int_rect_gap(const int_rect& a, const int_rect& b);
// Joins two boxes that share a whole edge; false (out untouched) when they do not.
bool merge_adjacent_int_rects(const int_rect& a, const int_rect& b, int_rect& out);
// A box of r's size centred on the point.
int_rect center_int_rect_on(const int_rect& r, point p);
// A w x h box beside r in one of eight directions (0 above, then counter-clockwise to 7
// above-right), gap units away. Any other direction puts it at r's top-left corner.
int_rect int_rect_beside(const int_rect& r, int16_t w, int16_t h, int16_t direction, int16_t gap);
// Whether box a is drawn in front of box b in the isometric view. This is not a strict weak
// ordering (it is not transitive and boxes whose screen spans miss each other are unordered
// both ways): the draw list orders with its own exchange sort; never hand it to std::sort.
bool int_rect_in_front(const int_rect& a, const int_rect& b);

// ---- lines ----------------------------------------------------------------------------------

// Point 2 moved `along` units further along the line from point 1 and `sideways` units across
// it.
point offset_point_along_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t along, int16_t sideways);
// Whether the segment from point 1 to point 2 crosses the box.
bool segment_hits_int_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const int_rect& r);

// ---- the whole window -----------------------------------------------------------------------

// r overlaps the whole window (window_rect, set by the program entry).
bool rect_on_window(const short_rect& r);
