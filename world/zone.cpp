/*
 * Holds the campaign header and the current zone, builds their defaults, repairs records read from
 * files, answers bounds and exit queries for the layer the party stands on, and applies script
 * tile edits. Every layer lookup passes through current_layer_ok, so a bad layer number from a
 * save reaches the empty no-layer map instead of indexing past the two maps. Each tile edit runs
 * check_tile_edit first and after_tile_edit last; on the current layer, the second rebuilds
 * blockage and relinks nearby waypoints.
 */
#include "world/zone.h"

#include <cstring>
#include <string>

#include "world/message_log.h"
#include "world/blockage.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/tile_maps.h"

campaign_header_record campaign_header{};
zone_record current_zone_record{};

namespace {

// Copies a text into a fixed field, cut to fit and always NUL-terminated.
template <size_t N>
void set_text(char (&field)[N], const char* text) {
  std::memset(field, 0, N);
  // strncpy copies at most N - 1 characters and the memset already zeroed the rest, so a 16-byte
  // field given "NullZoneSc" ends in six zero bytes.
  std::strncpy(field, text, N - 1);
}

// Records are zeroed byte for byte, padding included, so saved files are reproducible.
template <class T>
void zero_bytes(T& record) {
  std::memset(static_cast<void*>(&record), 0, sizeof record);
}

template <size_t N>
void terminate(char (&field)[N]) {
  // Only the last byte is forced to zero; any bytes after an earlier NUL stay as they were read.
  field[N - 1] = 0;
}

// Copied byte for byte into each cleared layer's overlay_graphic, so its eight entries must match
// that field's size.
constexpr int16_t default_overlay_graphics[8] = {2, 1, 10, 8, 9, 18, 12, 0};

bool layer_in_range(int layer) { return layer >= 0 && layer < zone_layers; }
bool tile_on_map(int x, int y) { return tile_in_range(x, y); }

}  // namespace

// The common tail of every tile edit: what changes for movement, sight and paths.
void after_tile_edit(int layer, int x, int y) {
  // Edits to the other layer only change stored tiles, because blockage and waypoints follow the
  // current layer alone; a bad current layer answers -1 here, so nothing is refreshed.
  if (layer != current_zone_layer()) return;
  // The dirty mark comes before the refresh so the rebuild covers this tile; the relink within 8
  // tiles then tests sight against the rebuilt blockage.
  mark_blockage_dirty(get_tile_rect(x, y));
  refresh_dirty_blockage();
  relink_waypoints_near(x, y, 8);
}

bool check_tile_edit(int layer, int x, int y) {
  if (!layer_in_range(layer)) {
    add_log_line("Error: Zone layer out of range.", 1);
    return false;
  }
  if (!tile_on_map(x, y)) {
    add_log_line("Error: Tile out of range.", 1);
    return false;
  }
  return true;
}

namespace {

// What a layer number outside the zone's two layers gets in place of a map: no floor anywhere
// and bounds that hold no tile, so every query about it answers "nothing here" and no edit
// made through it reaches a real layer.
zone_map no_layer_map{};
// The bad layer number last reported, so a query asked for every tile logs it once.
int reported_bad_layer = 0;

void construct_no_layer_map() {
  clear_zone_map(no_layer_map);
  std::memset(no_layer_map.floor, 255, sizeof no_layer_map.floor);
  // Right and bottom lie below left and top, so the strict test 0 < x < -1 fails for every tile
  // and every tile reads as outside.
  no_layer_map.bounds = int_rect{0, 0, -1, -1};
  reported_bad_layer = 0;
}

// The current layer comes back from save games: a number outside 0-1 is reported (once) and
// indexes nothing.
bool current_layer_ok() {
  const int layer = party.current_layer;
  if (layer_in_range(layer)) {
    // A valid layer clears the memory, so a later bad number logs again, even one already
    // reported.
    reported_bad_layer = 0;
    return true;
  }
  // Queries made for every tile under a bad layer 7 give one log line; a switch to 9 gives
  // another.
  if (reported_bad_layer != layer) {
    reported_bad_layer = layer;
    add_log_line("Error: Layer out of range.", log_kind_red);
  }
  return false;
}

}  // namespace

void construct_zone_list_entry(zone_list_entry& e) {
  zero_bytes(e);
  set_text(e.name, "Zone Name");
}

void construct_campaign_header(campaign_header_record& h) {
  zero_bytes(h);
  // A fresh header lists one zone, and every entry carries the placeholder name.
  h.zone_count = 1;
  for (auto& e : h.zones) construct_zone_list_entry(e);
}

void clear_zone_map(zone_map& m) {
  zero_bytes(m);
  // -1 marks unused codes, links and exit rectangles, because 0 is a valid index or tile.
  for (auto& c : m.special_codes) c = -1;
  for (auto& r : m.exit_rects) r = int_rect{-1, -1, -1, -1};
  for (auto& w : m.waypoints)
    for (auto& l : w.links) l = -1;
  for (auto& c : m.region_codes) c = -1;
  // With the strict bounds test, these bounds leave tiles 1-126 inside; rows and columns 0 and 127
  // count as outside.
  m.bounds = int_rect{0, 0, 127, 127};
  std::memcpy(m.overlay_graphic, default_overlay_graphics, sizeof m.overlay_graphic);
  for (auto& p : m.text_locs) p = point{-1, 0};
  for (auto& p : m.place_locs) p = point{-1, 0};
}

void construct_zone_map(zone_map& m) { clear_zone_map(m); }

void construct_item_placement(item_placement& p) {
  zero_bytes(p);
  // Type -1 is an empty slot, which placement_ok accepts on any layer.
  p.type = -1;
}

void construct_object_placement(object_placement& p) {
  zero_bytes(p);
  p.type = -1;
}

void construct_creature_start(creature_start_record& c) {
  zero_bytes(c);
  c.type = -1;
  c.reserved = -1;
  c.start_items[0] = c.start_items[1] = -1;
  c.item_chances[0] = c.item_chances[1] = 100;
  c.attitude_code = 1;
  c.copied_value = -1;
}

void construct_zone_record(zone_record& z) {
  zero_bytes(z);
  for (auto& m : z.maps) construct_zone_map(m);
  set_text(z.script, "NullZoneSc");
  for (auto& p : z.items) construct_item_placement(p);
  for (auto& p : z.objects) construct_object_placement(p);
  for (auto& c : z.creatures) construct_creature_start(c);
  // One entry point per edge: centred at 64 and 8 tiles in from that edge, inside the default
  // bounds.
  z.entry_points[0] = point{64, 8};
  z.entry_points[1] = point{8, 64};
  z.entry_points[2] = point{64, 120};
  z.entry_points[3] = point{120, 64};
}

void construct_zone_tables() {
  construct_campaign_header(campaign_header);
  construct_zone_record(current_zone_record);
  // The no-layer map is built here as well, so its empty bounds are set before any query can fall
  // back on it.
  construct_no_layer_map();
}

// Item placements hold no text, so they are left as read.
void terminate_zone_texts(zone_record& z) {
  for (auto& m : z.maps) {
    for (auto& t : m.texts) terminate(t);
    for (auto& t : m.place_names) terminate(t);
  }
  terminate(z.script);
  for (auto& p : z.objects) terminate(p.script);
  for (auto& c : z.creatures) terminate(c.script);
}

namespace {

template <class Placement>
bool placement_ok(const Placement& p, int type_count) {
  // A type must be -1 or below its table's count, and only a real type needs layer 0 or 1: type 5
  // on layer 2 fails, while type -1 on layer 7 passes.
  if (p.type < -1 || p.type >= type_count) return false;
  return p.type < 0 || p.layer == 0 || p.layer == 1;
}

}  // namespace

bool zone_placements_ok(const zone_record& z) {
  for (const auto& p : z.items)
    if (!placement_ok(p, num_item_types)) return false;
  for (const auto& p : z.objects)
    if (!placement_ok(p, num_object_types)) return false;
  for (const auto& p : z.creatures)
    if (!placement_ok(p, num_creature_types)) return false;
  return true;
}

int clear_unknown_placements(zone_record& z) {
  int cleared = 0;
  // A failing placement is rebuilt by its own constructor into an empty slot at the same index, so
  // object j and creature start i still map to slots j and i + 8.
  auto clear = [&](auto& p, int count, auto construct) {
    if (placement_ok(p, count)) return;
    construct(p);
    ++cleared;
  };
  for (auto& p : z.items) clear(p, num_item_types, construct_item_placement);
  for (auto& p : z.objects) clear(p, num_object_types, construct_object_placement);
  for (auto& p : z.creatures) clear(p, num_creature_types, construct_creature_start);
  return cleared;
}

void terminate_campaign_texts(campaign_header_record& h) {
  for (auto& e : h.zones) terminate(e.name);
}

// Answers -1 under a bad layer, so a comparison with 0 or 1 never matches.
int current_zone_layer() { return current_layer_ok() ? party.current_layer : -1; }

zone_map& current_zone_map() {
  return current_layer_ok() ? current_zone_record.maps[party.current_layer] : no_layer_map;
}

int get_exit_rect_at(int x, int y) {
  const zone_map& m = current_zone_map();
  for (int i = 0; i < zone_exit_rects; ++i)
    if (point_in_int_rect_inclusive(x, y, m.exit_rects[i])) return i;
  return -1;
}

bool tile_outside_map_bounds(int x, int y) {
  const int_rect& b = current_zone_map().bounds;
  // Strict on every side: with bounds (0,0,127,127), tile 0 or 127 on either axis is outside.
  return !(b.left < x && x < b.right && b.top < y && y < b.bottom);
}

bool tile_out_of_bounds_or_exit(int x, int y) { return tile_outside_map_bounds(x, y) || get_exit_rect_at(x, y) >= 0; }

bool loc_outside_map_bounds(int32_t wx, int32_t wy) {
  // In 64 bits: bounds from the campaign file times 256 must not overflow.
  const int_rect& b = current_zone_map().bounds;
  // With right at 127 the world limit is 32512, so wx must stay below it.
  const int64_t x = wx, y = wy;
  return !(int64_t{b.left} * 256 < x && x < int64_t{b.right} * 256 && int64_t{b.top} * 256 < y &&
           y < int64_t{b.bottom} * 256);
}

void set_terrain(int layer, int x, int y, int terrain) {
  if (!check_tile_edit(layer, x, y)) return;
  current_zone_record.maps[layer].terrain[x][y] = static_cast<int16_t>(terrain);
  after_tile_edit(layer, x, y);
}

void set_floor(int layer, int x, int y, int floor) {
  if (!check_tile_edit(layer, x, y)) return;
  // Only the low byte is kept, so 256 stores 0 and 511 stores 255, which means no floor.
  current_zone_record.maps[layer].floor[x][y] = static_cast<uint8_t>(floor & 0xff);
  after_tile_edit(layer, x, y);
}

// ---- waypoints --------------------------------------------------------------------------------

namespace {

bool waypoints_see_each_other(const waypoint& a, const waypoint& b) {
  // Each waypoint is taken at its tile's centre in world units, tile * 256 + 128, so tile 3 sits
  // at 896.
  return dist_max_axis(a.tile.x, a.tile.y, b.tile.x, b.tile.y) <= 6 &&
         !line_is_blocked(a.tile.x * 256 + 128, a.tile.y * 256 + 128, b.tile.x * 256 + 128, b.tile.y * 256 + 128, 1,
                          false, 0, 0);
}

void add_link(waypoint& w, int16_t other) {
  // The link goes into the first free entry; when all eight are taken, the new link is dropped.
  for (int16_t& l : w.links)
    if (l < 0) {
      l = other;
      return;
    }
}

}  // namespace

void link_all_waypoints() {
  waypoint* w = current_zone_map().waypoints;
  // Links are cleared on unused waypoints too, so no link read from the file survives.
  for (int i = 0; i < zone_waypoints; ++i)
    for (int16_t& l : w[i].links) l = -1;
  for (int16_t i = 0; i < zone_waypoints; ++i) {
    if (w[i].in_use <= 0) continue;
    // Each pair is tested once, with j above i, and linked both ways.
    for (int16_t j = static_cast<int16_t>(i + 1); j < zone_waypoints; ++j)
      if (w[j].in_use > 0 && waypoints_see_each_other(w[i], w[j])) {
        add_link(w[i], j);
        add_link(w[j], i);
      }
  }
}

void relink_waypoints_near(int32_t tile_x, int32_t tile_y, int16_t tiles) {
  waypoint* w = current_zone_map().waypoints;
  for (int16_t i = 0; i < zone_waypoints; ++i) {
    // Only the lists of waypoints near the tile are rebuilt, each by testing every other waypoint
    // in use; the lists of waypoints further away stay as they were.
    if (w[i].in_use <= 0 || dist_max_axis(w[i].tile.x, w[i].tile.y, tile_x, tile_y) > tiles) continue;
    for (int16_t& l : w[i].links) l = -1;
    for (int16_t j = 0; j < zone_waypoints; ++j)
      if (j != i && w[j].in_use > 0 && waypoints_see_each_other(w[i], w[j])) add_link(w[i], j);
  }
}
