/*
 * Converts between world units, 256-unit tiles, 128-unit cells and screen pixels, and holds the
 * view state that the screen conversions read. Tile and cell helpers are integer arithmetic plus
 * range and flag tests against the zone grid and the current layer's bounds. world_to_screen goes
 * through world_to_iso and then offsets by view_iso_point and screen_center, while screen_to_world
 * inverts this around view_center. The two directions agree only while view_iso_point equals
 * world_to_iso(view_center).
 */
#include "world/coordinates.h"

#include "world/char_slots.h"
#include "world/blockage.h"
#include "world/creatures.h"
#include "world/map_body.h"
#include "world/zone.h"

point view_center{0, 0};
point view_iso_point{0, 0};
point screen_center{0, 0};
point view_center_tile{0, 0};

namespace {

constexpr int32_t tile_size = 256;
constexpr int32_t cell_size = 128;

int16_t to_short(int32_t v) { return static_cast<int16_t>(v); }

}  // namespace

void construct_coordinates_tables() { view_center = view_iso_point = screen_center = view_center_tile = point{0, 0}; }

// The shift divides by 256 rounding down, so 511 gives tile 1 and 512 gives tile 2.
point world_to_tile(int32_t x, int32_t y) { return point{x >> 8, y >> 8}; }

// Adds half a tile, so tile (1, 2) has its centre at (384, 640).
point get_tile_center(int32_t tx, int32_t ty) { return point{tx * tile_size + 128, ty * tile_size + 128}; }

// The values run ty * 256, tx * 256 and then both plus 256, so tile (2, 1) gives 256, 512, 512,
// 768.
int_rect get_tile_rect(int32_t tx, int32_t ty) {
  return int_rect{ty * tile_size, tx * tile_size, ty * tile_size + tile_size, tx * tile_size + tile_size};
}

int_rect get_tile_rect_at(int32_t x, int32_t y) { return get_tile_rect(x / tile_size, y / tile_size); }

bool tile_in_range(int32_t tx, int32_t ty) { return tx >= 0 && tx < zone_tiles && ty >= 0 && ty < zone_tiles; }

bool loc_in_map_bounds(int32_t x, int32_t y) {
  // In 64 bits: the bounds come from the campaign file, and a wild value times 256 must not
  // overflow into a box that holds the point.
  const int_rect& b = current_zone_map().bounds;
  // Bounds are in tiles. With right 127, the right edge becomes 128 * 256 = 32768, so x 32767
  // passes and 32768 fails.
  const int64_t top = int64_t{b.top} * tile_size, left = int64_t{b.left} * tile_size;
  const int64_t bottom = (int64_t{b.bottom} + 1) * tile_size;
  const int64_t right = (int64_t{b.right} + 1) * tile_size;
  return left <= x && x < right && top <= y && y < bottom;
}

point world_to_cell(int32_t x, int32_t y) { return point{x / cell_size, y / cell_size}; }

point get_cell_corner(int32_t cx, int32_t cy) { return point{cx * cell_size, cy * cell_size}; }

int_rect get_cell_rect(int32_t cx, int32_t cy) {
  return int_rect{cy * cell_size, cx * cell_size, (cy + 1) * cell_size, (cx + 1) * cell_size};
}

int_rect get_cell_rect_at(int32_t x, int32_t y) { return get_cell_rect(x / cell_size, y / cell_size); }

// Rounds toward zero to the cell corner, so 300 gives 256 and -100 gives 0.
point snap_point_to_cell(int32_t x, int32_t y) { return point{x / cell_size * cell_size, y / cell_size * cell_size}; }

bool cell_in_range(int32_t cx, int32_t cy) { return cx >= 0 && cx < cells_per_side && cy >= 0 && cy < cells_per_side; }

bool cell_is_blocked(int32_t cx, int32_t cy) {
  if (!cell_in_range(cx, cy)) return true;
  // Only the low four flag bits decide blocking.
  return (get_cell_flags(cx, cy) & 0x0f) != 0;
}

bool cell_next_to_foe(int32_t cx, int32_t cy, int side) {
  // Off the grid nothing counts as near, unlike cell_is_blocked, which treats it as blocked. Sides
  // other than 0 and 2 answer false.
  if (!cell_in_range(cx, cy)) return false;
  if (side == 0) return (get_cell_flags(cx, cy) & cell_flag_near_hostile) != 0;
  if (side == 2) return (get_cell_flags(cx, cy) & cell_flag_near_friend) != 0;
  return false;
}

int who_cell_dist_max_axis(int16_t a, int16_t b) {
  // Each creature is measured by the cell holding its centre, so distances count cells of 128
  // units.
  const point ca = get_who_center_cell(a), cb = get_who_center_cell(b);
  return dist_max_axis(ca.x, ca.y, cb.x, cb.y);
}

int who_cell_dist_approx(int16_t a, int16_t b) {
  const point ca = get_who_center_cell(a), cb = get_who_center_cell(b);
  return dist_approx(ca.x, ca.y, cb.x, cb.y);
}

// Computed in 64 bits: positions from bad data must not overflow on the way.
point world_to_iso(int32_t x, int32_t y) {
  // Example: (256, 0) gives (60, 40) and (0, 256) gives (-60, 40).
  return point{static_cast<int32_t>((int64_t{x} - y) * 15 / 64), static_cast<int32_t>((int64_t{x} + y) * 10 / 64)};
}

point world_to_screen(int32_t x, int32_t y) {
  const point iso = world_to_iso(x, y);
  // The view centre lands on screen_center only while view_iso_point is world_to_iso(view_center).
  return point{iso.x - view_iso_point.x + screen_center.x, iso.y - view_iso_point.y + screen_center.y};
}

point screen_to_world(int32_t sx, int32_t sy) {
  const int64_t dx = int64_t{sx} - screen_center.x;
  const int64_t dy = int64_t{sy} - screen_center.y;
  // Solves the iso equations x - y = 64 dx / 15 and x + y = 64 dy / 10, halving each. Example: dx
  // 60, dy 40 gives view_center plus (256, 0). Truncation can leave a round trip a few units off.
  return point{static_cast<int32_t>(view_center.x + (dy * 32) / 10 + (dx * 32) / 15),
               static_cast<int32_t>(view_center.y + (dy * 32) / 10 - (dx * 32) / 15)};
}

short_rect world_rect_to_screen_rect(const int_rect& r) {
  short_rect s;
  // Each edge takes the corner reaching furthest on screen. (left, top) has the smallest x + y,
  // giving the top. (left, bottom) has the smallest x - y, giving the left, and so on.
  s.top = to_short(world_to_screen(r.left, r.top).y);
  s.left = to_short(world_to_screen(r.left, r.bottom).x);
  s.bottom = to_short(world_to_screen(r.right, r.bottom).y);
  s.right = to_short(world_to_screen(r.right, r.top).x);
  return s;
}

short_rect get_sprite_screen_rect(const int_rect& box, int w, int h) {
  // The bottom-right corner has the largest x + y, the lowest screen point, and the picture is
  // centred on it. Example: w 40, h 60, feet (100, 200) give left 80, top 140, right 120, bottom
  // 200.
  const point s = world_to_screen(box.right, box.bottom);
  short_rect r;
  r.left = to_short(s.x - w / 2);
  r.top = to_short(s.y - h);
  r.right = to_short(r.left + w);
  r.bottom = to_short(s.y);
  return r;
}

point offset_loc_by_dir(int32_t x, int32_t y, int16_t direction, int32_t n) {
  if (direction < 0 || direction > 7) return point{x, y};
  // Diagonals move the full n along both axes, so direction 1 with n 10 takes 10 from both x and
  // y.
  if (direction == 0 || direction == 1 || direction == 7) y -= n;
  if (direction == 1 || direction == 2 || direction == 3) x -= n;
  if (direction == 3 || direction == 4 || direction == 5) y += n;
  if (direction == 5 || direction == 6 || direction == 7) x += n;
  return point{x, y};
}
