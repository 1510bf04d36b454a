// Faults of a zone record (see world/zone_faults.h).
#include "world/zone_faults.h"

#include <map>
#include <utility>

#include "world/definitions.h"
#include "world/party_record.h"

namespace {

constexpr int map_units = zone_tiles * 256;  // a layer's width in world units

std::string where(const char* what, int index, int layer = -1) {
  std::string s = layer >= 0 ? "layer " + std::to_string(layer) + " " : std::string();
  return s + what + " " + std::to_string(index) + ": ";
}

bool tile_ok(int v) { return v >= 0 && v < zone_tiles; }

// A placed thing: its type within the table, its layer one the zone has, its position (world
// units, 256 a tile) on the map.
void check_placement(std::vector<std::string>& out, const std::string& at, int type, int types, int layer, int32_t x,
                     int32_t y) {
  if (type >= types)
    out.push_back(at + "type " + std::to_string(type) + " lies past the table of " + std::to_string(types));
  if (layer < 0 || layer >= zone_layers) out.push_back(at + "layer " + std::to_string(layer) + " (a zone has 0 and 1)");
  if (x < 0 || x >= map_units || y < 0 || y >= map_units)
    out.push_back(at + "position (" + std::to_string(x) + ", " + std::to_string(y) +
                  ") is off the map (world units, 0 to " + std::to_string(map_units - 1) + ")");
}

std::string rect_text(const int_rect& r) {
  return "[" + std::to_string(r.top) + ", " + std::to_string(r.left) + ", " + std::to_string(r.bottom) + ", " +
         std::to_string(r.right) + "]";
}

// A rectangle in tiles, {top, left, bottom, right} with every edge inside: top <= bottom and
// left <= right, on the map. True when it is sound.
bool check_rect(std::vector<std::string>& out, const std::string& at, const int_rect& r) {
  if (r.left > r.right || r.top > r.bottom) {
    out.push_back(at + "rectangle " + rect_text(r) +
                  " is reversed (top, left, bottom, right: top <= bottom, left <= right)");
    return false;
  }
  if (!tile_ok(r.left) || !tile_ok(r.right) || !tile_ok(r.top) || !tile_ok(r.bottom)) {
    out.push_back(at + "rectangle is off the map (tiles, 0 to 127)");
    return false;
  }
  return true;
}

// Whether a world position lies in a layer's bounds as the game places and walks things: every
// tile of the bounds, their edges included.
bool in_bounds(const int_rect& b, int32_t x, int32_t y) {
  return x / 256 >= b.left && x / 256 <= b.right && y / 256 >= b.top && y / 256 <= b.bottom;
}

// Creatures given one creature group that are sure to stand in it together: those placed at
// the zone's entry, and those a script brings in at once by one event code. A group holds 10;
// the game refuses the rest one by one.
void check_group_sizes(std::vector<std::string>& out, const zone_record& z) {
  std::map<std::pair<int16_t, int16_t>, int> given;  // (group, event code or 0) -> creatures so far
  for (int i = 0; i < zone_creature_starts; ++i) {
    const creature_start_record& c = z.creatures[i];
    if (c.type < 0 || c.group < 1 || c.group >= num_creature_groups) continue;
    const int16_t code = c.event_code > 0 ? c.event_code : int16_t{0};
    if (++given[{c.group, code}] != creature_group_size + 1) continue;
    out.push_back(where("creature", i) + "it is the " + std::to_string(creature_group_size + 1) + "th creature " +
                  (code > 0 ? "of event code " + std::to_string(code) + " " : std::string("placed at entry ")) +
                  "given creature group " + std::to_string(c.group) + ", which holds " +
                  std::to_string(creature_group_size) + " (\"assigned to full group\")");
  }
}

}  // namespace

std::string entry_point_fault(const zone_record& z, int layer, int entry) {
  const point& p = z.entry_points[entry];
  const int_rect& b = z.maps[layer].bounds;
  if (!tile_ok(p.x) || !tile_ok(p.y) || in_bounds(b, p.x * 256, p.y * 256)) return std::string();
  return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") lies outside layer " + std::to_string(layer) +
         "'s bounds " + rect_text(b) +
         ": the party cannot be placed there (\"Couldn't place party when entering zone.\")";
}

std::vector<std::string> find_zone_record_faults(const zone_record& z) {
  std::vector<std::string> out;
  bool bounds_sound[zone_layers];
  for (int layer = 0; layer < zone_layers; ++layer) {
    const zone_map& m = z.maps[layer];
    bounds_sound[layer] = check_rect(out, "layer " + std::to_string(layer) + " bounds: ", m.bounds);
    for (int i = 0; i < zone_special_rects; ++i)
      if (m.special_codes[i] != -1) check_rect(out, where("special rectangle", i, layer), m.special_rects[i]);
    for (int i = 0; i < zone_exit_rects; ++i) {
      const int_rect& r = m.exit_rects[i];
      if (!(r.left == -1 && r.top == -1 && r.right == -1 && r.bottom == -1))
        check_rect(out, where("exit", i, layer), r);
    }
    for (int i = 0; i < zone_region_rects; ++i)
      if (m.region_codes[i] != -1) check_rect(out, where("region", i, layer), m.region_rects[i]);
    for (int i = 0; i < zone_placed_texts; ++i) {
      const point& p = m.text_locs[i];
      if (p.x != -1 && (!tile_ok(p.x) || !tile_ok(p.y)))
        out.push_back(where("placed text", i, layer) + "position is off the map (tiles, 0 to 127)");
    }
  }
  for (int i = 0; i < zone_entry_points; ++i) {
    const point& p = z.entry_points[i];
    if (!tile_ok(p.x) || !tile_ok(p.y))
      out.push_back(where("entry point", i) + "(" + std::to_string(p.x) + ", " + std::to_string(p.y) +
                    ") is off the map (tiles, 0 to 127)");
    // The travel map brings the party in on layer 0 at any entry point.
    else if (const std::string fault = bounds_sound[0] ? entry_point_fault(z, 0, i) : std::string(); !fault.empty())
      out.push_back(where("entry point", i) + fault);
  }
  for (int i = 0; i < zone_item_placements; ++i) {
    const item_placement& p = z.items[i];
    if (p.type >= 0) check_placement(out, where("item", i), p.type, num_item_types, p.layer, p.x, p.y);
  }
  for (int i = 0; i < zone_object_placements; ++i) {
    const object_placement& p = z.objects[i];
    if (p.type >= 0) check_placement(out, where("object", i), p.type, num_object_types, p.layer, p.x, p.y);
  }
  for (int i = 0; i < zone_creature_starts; ++i) {
    const creature_start_record& c = z.creatures[i];
    if (c.type < 0) continue;
    const std::string at = where("creature", i);
    check_placement(out, at, c.type, num_creature_types, c.layer, c.x, c.y);
    if (c.attitude_code < 0 || c.attitude_code > 5)
      out.push_back(at + "attitude " + std::to_string(c.attitude_code) + " is outside 0 to 5");
    if (c.facing < 0 || c.facing > 3) out.push_back(at + "facing " + std::to_string(c.facing) + " is outside 0 to 3");
    if (c.group < 0 || c.group > 39) out.push_back(at + "group " + std::to_string(c.group) + " is outside 0 to 39");
    if (c.wander_group < 0 || c.wander_group > 99)
      out.push_back(at + "wandering group " + std::to_string(c.wander_group) + " is outside 0 to 99");
    for (int k = 0; k < 2; ++k)
      if (c.start_items[k] >= num_item_types)
        out.push_back(at + "start item type " + std::to_string(c.start_items[k]) + " lies past the table of " +
                      std::to_string(num_item_types));
    // One placed at entry appears where it starts: on no floor it is never seen, outside the
    // bounds never reached. (A script may bring a hidden one in beside another creature.)
    if (c.event_code > 0 || c.layer < 0 || c.layer >= zone_layers || c.x < 0 || c.x >= map_units || c.y < 0 ||
        c.y >= map_units)
      continue;
    const zone_map& m = z.maps[c.layer];
    // Named only in a fault: most creatures stand where they should.
    const auto position = [&] { return at + "position (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ") "; };
    if (m.floor[c.x / 256][c.y / 256] == 255)
      out.push_back(position() + "lies on tile (" + std::to_string(c.x / 256) + ", " + std::to_string(c.y / 256) +
                    "), which has no floor (255): it is never seen");
    else if (bounds_sound[c.layer] && !in_bounds(m.bounds, c.x, c.y))
      out.push_back(position() + "lies outside layer " + std::to_string(c.layer) + "'s bounds " + rect_text(m.bounds) +
                    ": it can never be reached");
  }
  check_group_sizes(out, z);
  return out;
}
