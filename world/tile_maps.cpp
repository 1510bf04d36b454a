/*
 * Keeps five 128 x 128 byte maps of the current zone layer and answers tile queries from them and
 * from the zone map. build_region_map paints regions from the second layer's rectangles.
 * update_visible_tiles clears visible_tiles, casts sight lines from each party watcher, marks seen
 * tiles in explored_tiles and compares the result with previous_visible_tiles to report a change.
 * update_light_map adds nearby lit objects to each tile's base light. get_tile_visibility and
 * tile_is_explored hide tiles of other regions on layer 1, so the regions must be built before
 * those reads; the remaining functions are stand-alone tests on terrain, floors, routes and
 * distances to the party.
 */
#include "world/tile_maps.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "world/char_slots.h"
#include "world/message_log.h"
#include "world/blockage.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/map_objects.h"
#include "world/party_record.h"
#include "world/utilities.h"

uint8_t region_map[zone_tiles][zone_tiles];
uint8_t visible_tiles[zone_tiles][zone_tiles];
// The visible_tiles of the last update_visible_tiles call, kept only to tell whether the next pass
// differs.
uint8_t previous_visible_tiles[zone_tiles][zone_tiles];
uint8_t explored_tiles[zone_tiles][zone_tiles];
uint8_t light_map[zone_tiles][zone_tiles];

namespace {

constexpr int sight_radius = 12;  // tiles seen around each party member
constexpr int light_reach = 8;    // tiles a light source can reach
// A floor value whose tiles update_visible_tiles never marks as seen or explored.
constexpr int16_t no_floor = 255;
// The floor whose tiles pick_floor_59_icon draws as connected pieces.
constexpr int16_t joined_floor = 59;
constexpr int status_light = 24;  // a party member carrying light
// Returned by the party distance helpers when no party member is on the current layer.
constexpr int32_t no_party_distance = 30000;
// Returned by party_box_gap when no party slot passes char_ok, or at once for a box at or left of
// x 0.
constexpr int32_t no_party_gap = 32000;

bool on_map(int32_t x, int32_t y) { return tile_in_range(x, y); }

int current_terrain(int32_t x, int32_t y) { return current_zone_map().terrain[x][y]; }

// True when the terrain number at the tile falls in any of the inclusive ranges; a tile off the
// map fails before its terrain is read.
bool terrain_in(int32_t x, int32_t y, std::initializer_list<std::pair<int, int>> ranges) {
  if (!on_map(x, y)) return false;
  const int t = current_terrain(x, y);
  for (const auto& r : ranges)
    if (t >= r.first && t <= r.second) return true;
  return false;
}

// A point counts as seen when nothing blocks the straight line from `from` to it; both are world
// coordinates.
bool sees_from(const point& from, int32_t x, int32_t y) {
  return !line_is_blocked(from.x, from.y, x, y, 0, false, 0, 0);
}

// The creatures whose sight counts for the party: on the current layer and either a PC or
// player-controlled.
bool party_watcher(int16_t n) {
  return char_on_current_layer(creatures[n]) && (char_is_pc(creatures[n]) || char_is_player_controlled(n));
}

bool floor_59_at(int32_t x, int32_t y) { return tile_has_floor_59(x, y); }

// The smallest distance, compared as a 16-bit value, from a world point to a party member on
// the current layer. A distance past 32767 (corner to corner of a map is about 46000 by
// dist_approx) counts as 32767: wrapped, it would turn negative and pass for the nearest.
int32_t nearest_party_distance(int32_t x, int32_t y, int32_t (*measure)(int32_t, int32_t, int32_t, int32_t)) {
  // The loop starts from 30000, so with nobody on the layer that value comes back; measure is
  // dist_max_axis or dist_approx.
  int32_t best = no_party_distance;
  for (int n = 0; n < party_slots; ++n) {
    if (!char_on_current_layer(creatures[n])) continue;
    const point& p = creatures[n].body.position;
    best = std::min<int32_t>(best, std::min<int32_t>(measure(x, y, p.x, p.y), INT16_MAX));
  }
  return best;
}

}  // namespace

void construct_tile_maps_tables() {
  std::memset(region_map, 0, sizeof region_map);
  std::memset(visible_tiles, 0, sizeof visible_tiles);
  std::memset(previous_visible_tiles, 0, sizeof previous_visible_tiles);
  std::memset(explored_tiles, 0, sizeof explored_tiles);
  std::memset(light_map, 0, sizeof light_map);
}

void build_region_map() {
  // The whole map is cleared first, so tiles outside every rectangle read region 0; where
  // rectangles overlap, the later one in the list wins.
  std::memset(region_map, 0, sizeof region_map);
  // Regions come only from the second layer's map (index 1), whichever layer is current.
  const zone_map& m = current_zone_record.maps[1];
  for (int i = 0; i < zone_region_rects; ++i) {
    const int16_t code = m.region_codes[i];
    // A code of 0 or below marks an unused rectangle and paints nothing.
    if (code <= 0) continue;
    if (code > 255) {  // the map holds a byte per tile: cut down it would name another region
      add_log_line("Error: Region code out of range.", log_kind_red);
      continue;
    }
    const int_rect& r = m.region_rects[i];
    // Rectangles from the file are clipped to the map, edges inclusive.
    const int x0 = std::max(r.left, 0), x1 = std::min(r.right, zone_tiles - 1);
    const int y0 = std::max(r.top, 0), y1 = std::min(r.bottom, zone_tiles - 1);
    for (int x = x0; x <= x1; ++x)
      for (int y = y0; y <= y1; ++y) region_map[x][y] = static_cast<uint8_t>(code);
  }
}

int16_t get_tile_region(int32_t x, int32_t y) { return on_map(x, y) ? region_map[x][y] : 0; }

int16_t get_tile_region_short(int16_t x, int16_t y) { return get_tile_region(x, y); }

int16_t get_party_region() {
  // A negative member number means group 0 is empty, which gives region 0; otherwise the leader's
  // world position is turned into a tile.
  const int16_t n = first_group_member(0);
  if (n < 0) return 0;
  const point t = world_to_tile(creatures[n].body.position.x, creatures[n].body.position.y);
  return get_tile_region(t.x, t.y);
}

void clear_visible_tiles() { std::memset(visible_tiles, 0, sizeof visible_tiles); }

int16_t get_tile_visibility(int32_t x, int32_t y) {
  if (!on_map(x, y)) return 0;
  // On layer 1, a tile in a different region from the leader's reads as unseen, so rooms apart
  // from the party stay dark even where sight reached them.
  if (current_zone_layer() == 1 && get_tile_region(x, y) != get_party_region()) return 0;
  return visible_tiles[x][y];
}

int16_t get_box_tile_visibility(const int_rect& box, int32_t x, int32_t y) {
  // Tried in two steps: the tile's centre seen from the box's centre gives 2; otherwise any of
  // four points just outside the tile's corners gives 1; none gives 0.
  const point from = int_rect_center(box);
  const point centre = get_tile_center(x, y);
  if (sees_from(from, centre.x, centre.y)) return 2;
  const int_rect t = get_tile_rect(x, y);
  const point corners[4] = {{t.left - 1, t.top - 1}, {t.left - 1, t.bottom}, {t.right, t.bottom}, {t.right, t.top - 1}};
  for (const point& c : corners)
    if (sees_from(from, c.x, c.y)) return 1;
  return 0;
}

int16_t get_char_tile_visibility(int16_t slot, int32_t x, int32_t y) {
  // A slot out of range, or a creature off the current layer, sees nothing.
  if (slot < 0 || slot >= creature_slots || !char_on_current_layer(creatures[slot])) return 0;
  return get_box_tile_visibility(creatures[slot].body.box, x, y);
}

bool update_visible_tiles() {
  // Every pass starts from nothing, so a tile stays visible only while some watcher still sees it.
  clear_visible_tiles();
  const zone_map& m = current_zone_map();
  for (int16_t n = 0; n < creature_slots; ++n) {
    if (!party_watcher(n)) continue;
    const point t = world_to_tile(creatures[n].body.position.x, creatures[n].body.position.y);
    // Only a square reaching 12 tiles each way is tested; a watcher on tile (5, 60) checks x 0-17
    // after clipping and y 48-72.
    for (int32_t x = t.x - sight_radius; x <= t.x + sight_radius; ++x)
      for (int32_t y = t.y - sight_radius; y <= t.y + sight_radius; ++y) {
        // A tile that an earlier watcher already set is not tested again, so the first watcher to
        // see it decides between 1 and 2.
        if (!on_map(x, y) || visible_tiles[x][y] != 0 || m.floor[x][y] == no_floor) continue;
        const int16_t v = get_char_tile_visibility(n, x, y);
        if (v <= 0) continue;
        visible_tiles[x][y] = static_cast<uint8_t>(v);
        mark_tile_explored(x, y);
      }
  }
  // The change test runs before the copy, so previous_visible_tiles always holds this pass for the
  // next comparison.
  const bool changed = std::memcmp(visible_tiles, previous_visible_tiles, sizeof visible_tiles) != 0;
  std::memcpy(previous_visible_tiles, visible_tiles, sizeof visible_tiles);
  return changed;
}

bool rect_visible_on_tile(const int_rect& box, int32_t x, int32_t y) {
  // A tile seen at its centre settles the question and an unseen tile rules it out; a tile seen
  // only at a corner needs a direct line from some watcher's position to the box's centre.
  const int16_t v = get_tile_visibility(x, y);
  if (v == 2) return true;
  if (v == 0) return false;
  const point centre = int_rect_center(box);
  for (int16_t n = 0; n < creature_slots; ++n)
    if (party_watcher(n) && sees_from(creatures[n].body.position, centre.x, centre.y)) return true;
  return false;
}

bool rect_in_party_view(const int_rect& box, bool corners) {
  const point c = int_rect_center(box);
  // Judged by the tile under the box's centre; a centre off the map is out of view.
  const point t = world_to_tile(c.x, c.y);
  if (!on_map(t.x, t.y)) return false;
  if (!corners) return rect_visible_on_tile(box, t.x, t.y);
  // With corners, the tile must be seen at all, and some party creature must also see a point just
  // outside the box's corners.
  return get_tile_visibility(t.x, t.y) != 0 && party_can_see_rect(box, true);
}

int32_t party_box_gap(const int_rect& box) {
  if (box.right <= 0) return no_party_gap;
  int32_t best = no_party_gap;
  for (int n = 0; n < party_slots; ++n)
    if (char_ok(creatures[n])) best = std::min(best, int_rect_gap(box, creatures[n].body.box));
  return best;
}

void clear_explored_tiles() { std::memset(explored_tiles, 0, sizeof explored_tiles); }

bool tile_is_explored(int x, int y) {
  if (!on_map(x, y)) return false;
  if (current_zone_layer() == 1 && get_tile_region(x, y) != get_party_region()) return false;
  return explored_tiles[x][y] != 0;
}

// Unlike tile_is_explored, this has no region filter, and a tile off the map counts as explored.
bool tile_is_explored_or_off_map(int x, int y) { return on_map(x, y) ? explored_tiles[x][y] != 0 : true; }

void mark_tile_explored(int x, int y) {
  if (on_map(x, y)) explored_tiles[x][y] = 1;
}

int32_t party_dist_max_axis(int32_t x, int32_t y) { return nearest_party_distance(x, y, dist_max_axis); }

int32_t party_dist_approx(int32_t x, int32_t y) { return nearest_party_distance(x, y, dist_approx); }

bool terrain_trait_is_20(int32_t x, int32_t y) {
  if (!on_map(x, y)) return false;
  const int t = current_terrain(x, y);
  // A terrain number outside the type table never matches.
  return t >= 0 && t < num_terrain_types && terrain_types[t].terrain_trait == terrain_trait_bridge;
}

int16_t get_terrain_vertical_offset_at(int32_t wx, int32_t wy) {
  // Negative world coordinates are refused before dividing: the division truncates toward zero, so
  // -100 / 256 would land on tile 0.
  if (wx < 0 || wy < 0) return 0;
  // A tile is 256 world units, so the point (700, 300) lies on tile (2, 1).
  const int32_t x = wx / 256, y = wy / 256;
  if (!on_map(x, y)) return 0;
  const int t = current_terrain(x, y);
  // Terrain 0 and numbers outside the table give no offset.
  return t > 0 && t < num_terrain_types ? terrain_types[t].terrain_vertical_offset : 0;
}

bool terrain_is_wall(int32_t x, int32_t y) { return terrain_in(x, y, {{1, 11}, {16, 46}, {51, 70}}); }

bool terrain_is_natural_obstacle(int32_t x, int32_t y) {
  return terrain_in(x, y, {{71, 82}, {198, 205}, {281, 282}, {296, 308}, {340, 341}});
}

bool tile_has_floor_59(int32_t x, int32_t y) { return on_map(x, y) && current_zone_map().floor[x][y] == joined_floor; }

bool pick_floor_59_icon(int32_t x, int32_t y, int16_t* group, int16_t* variant) {
  if (!tile_has_floor_59(x, y)) return false;
  // v starts from the caller's variant, so a tile with no joined neighbour keeps that variant with
  // group 0.
  int16_t g = 0, v = variant ? *variant : 0;
  const bool up = floor_59_at(x, y - 1), down = floor_59_at(x, y + 1);
  const bool left = floor_59_at(x - 1, y), right = floor_59_at(x + 1, y);
  // Straight runs are tested first, then the four corners; any tile with three or four joined
  // neighbours matches one of these pairs. Only a tile with at most one neighbour reaches the last
  // branch, where that neighbour picks an end piece: a neighbour only to the left gives group 2,
  // variant 1.
  if (up && down) {
    v = 0;
  } else if (left && right) {
    v = 1;
  } else if (left && up) {
    g = 1, v = 0;
  } else if (left && down) {
    v = 3;
  } else if (right && down) {
    v = 2;
  } else if (right && up) {
    g = 1, v = 1;
  } else {
    if (down) g = 1, v = 2;
    if (left) g = 2, v = 1;
    if (up) g = 2, v = 0;
    if (right) g = 2, v = 3;
  }
  // Each output is written only when its pointer is non-null.
  if (group) *group = g;
  if (variant) *variant = v;
  return true;
}

bool tile_has_floor_layer_2_5_or_6(int32_t x, int32_t y) {
  if (!on_map(x, y)) return true;
  // The mask is 4 | 32 | 64; any one of the three bits set is enough.
  return (current_zone_map().floor_layer[x][y] & ((1 << 2) | (1 << 5) | (1 << 6))) != 0;
}

bool find_random_open_spot(int32_t x, int32_t y, int32_t goal_x, int32_t goal_y, int16_t distance, int16_t tries,
                           int32_t size, point* out) {
  bool found = false;
  point best{};
  // Each try takes its direction from a random offset of -50 to 50 on each axis; a zero offset has
  // no direction and is skipped, which still uses up the try.
  for (int i = 0; i < tries; ++i) {
    const int32_t cx = x + get_ran(1, 0, 100) - 50;
    const int32_t cy = y + get_ran(1, 0, 100) - 50;
    if (cx == x && cy == y) continue;
    // 128 tiles or more pass the 16-bit range: held at its edge (off the map, so refused)
    // rather than wrapped round to a spot near the start.
    const int32_t along = std::clamp<int32_t>(distance * 256, INT16_MIN, INT16_MAX);
    // The spot lies `distance` tiles of 256 units along that direction and is snapped to 128, so
    // distance 3 puts it 768 units out.
    point p = offset_point_along_line(x, y, cx, cy, static_cast<int16_t>(along), 0);
    snap_point_to_128(p);
    if (loc_outside_map_bounds(p.x, p.y)) continue;
    // A spot counts only when a size-square box at it is passable and the straight path from the
    // start is clear for that size.
    if (!rect_is_passable(int_rect{p.y, p.x, p.y + size, p.x + size}, nullptr, true)) continue;
    if (line_is_blocked(x, y, p.x, p.y, 1, false, size / 2, size / 2)) continue;
    // With goal_x below 1, every accepted spot replaces the last, so the last good try wins;
    // otherwise the spot nearest the goal by dist_approx is kept.
    if (goal_x < 1 || !found || dist_approx(p.x, p.y, goal_x, goal_y) < dist_approx(best.x, best.y, goal_x, goal_y))
      best = p;
    found = true;
  }
  if (found && out) *out = best;
  return found;
}

void rebuild_light_map() { update_light_map(0, 0, zone_tiles - 1, zone_tiles - 1); }

void update_light_map(int32_t top, int32_t left, int32_t bottom, int32_t right) {
  // The arguments are tiles in the order top, left, bottom, right, and they are clipped to the map
  // first.
  top = std::max(top, 0), left = std::max(left, 0);
  bottom = std::min(bottom, zone_tiles - 1), right = std::min(right, zone_tiles - 1);
  const zone_map& m = current_zone_map();
  // The lit objects, gathered once: a whole-map rebuild would otherwise ask all 600 objects
  // about each of the 16384 tiles.
  int16_t lit[map_object_slots];
  int lit_count = 0;
  for (int16_t n = 0; n < map_object_slots; ++n)
    if (object_on_current_layer(map_objects[n]) && map_objects[n].light_level > 0) lit[lit_count++] = n;
  for (int32_t x = left; x <= right; ++x)
    for (int32_t y = top; y <= bottom; ++y) {
      // The map's levels run 0-4; a base level beyond them from the file is held at 4.
      int32_t light = std::min<int32_t>(m.light[x][y], 4);
      for (int i = 0; i < lit_count; ++i) {
        const map_object_record& o = map_objects[lit[i]];
        const point& ot = o.body.tile;
        // An object lights only tiles within 8 tiles on both axes that have a sight line from its
        // box.
        if (dist_max_axis(x, y, ot.x, ot.y) > light_reach) continue;
        if (get_box_tile_visibility(o.body.box, x, y) <= 0) continue;
        // The gain falls by one per tile of exact distance: light_level 3 at distance 2 adds 2,
        // turning a base of 1 into 3; the sum is held at 4.
        const int32_t add = o.light_level + 1 - dist_exact(x, y, ot.x, ot.y);
        if (add > 0) light = std::clamp(light + add, 0, 4);
      }
      light_map[x][y] = static_cast<uint8_t>(light);
    }
}

int16_t get_tile_light(int32_t x, int32_t y) {
  // A zone that is not dark reads fully lit everywhere, even off the map.
  if (current_zone_map().dark == 0) return 4;
  if (!on_map(x, y)) return 0;
  const int16_t light = light_map[x][y];
  // While any active party member has the light status, every tile below 4 reads 3, wherever that
  // member stands.
  if (light < 4)
    for (int16_t n = 0; n < party_slots; ++n)
      if (char_is_active(n) && creatures[n].statuses[status_light] > 0) return 3;
  return light;
}

int16_t count_route_points(const patrol_route& route) {
  // The first point with a negative x ends the list; a list with no such point counts all its
  // points.
  if (route.in_use == 0) return -1;
  for (int16_t i = 0; i < patrol_route_points; ++i)
    if (route.points[i].x < 0) return i;
  return patrol_route_points;
}

int16_t get_route_length(const patrol_route& route, int16_t first_point) {
  const int16_t count = count_route_points(route);
  if (count < 0) return -1;
  // A start past the route's end (but inside the list) has no length left; one outside the
  // list is no point at all.
  if (first_point < 0 || first_point >= patrol_route_points) {
    add_log_line("Error: Route point out of range.", log_kind_red);
    return 0;
  }
  // A long patrol (once round the map is over 100000 units) passes the 16-bit range: the sum
  // stops at 32767 rather than wrapping to a negative length that would look shortest.
  int64_t length = 0;
  // The legs are summed from first_point to the last counted point: a 5-point route from point 3
  // sums only the leg from 3 to 4, and a start at point 5 or later sums nothing.
  for (int16_t i = first_point; i + 1 < count; ++i)
    length += dist_approx(route.points[i].x, route.points[i].y, route.points[i + 1].x, route.points[i + 1].y);
  return static_cast<int16_t>(std::min<int64_t>(length, INT16_MAX));
}

bool party_can_see_rect(const int_rect& box, bool corners) {
  // Four points one unit outside the box's corners, in the same layout get_box_tile_visibility
  // uses for a tile.
  const point c[4] = {
      {box.left - 1, box.top - 1}, {box.left - 1, box.bottom}, {box.right, box.bottom}, {box.right, box.top - 1}};
  for (int16_t n = 0; n < creature_slots; ++n) {
    // Watchers are present creatures that are either in party slots or player-controlled in any
    // other slot.
    if (!char_is_present(n) || !(n < party_slots || char_is_player_controlled(n))) continue;
    if (!corners) {
      if (char_can_see_rect(creatures[n], box)) return true;
      continue;
    }
    for (const point& p : c)
      if (char_can_see_point(creatures[n], p.x, p.y)) return true;
  }
  return false;
}
