#pragma once
// The current zone: two 128 x 128 tile layers with everything the campaign's author put on
// them, the campaign header that lists the zones, and the script-driven tile edits.
//
// Both records are read from the campaign file and written into save games exactly as they
// lie in memory, so every layout below is a file format: little-endian, natural alignment,
// padding named and zeroed. Tile arrays are indexed [x][y].

#include <cstddef>
#include <cstdint>

#include "world/geometry.h"
#include "world/party_record.h"  // zone_tiles, num_zones, the current layer

constexpr int zone_layers = 2;           // the surface and the second level
constexpr int max_zones = num_zones;     // zones a campaign header can list
constexpr int zone_special_rects = 120;  // special rectangles per layer
constexpr int zone_exit_rects = 4;
constexpr int zone_waypoints = 600;
constexpr int zone_named_locs = 8;
constexpr int zone_patrol_routes = 12;
constexpr int patrol_route_points = 24;
constexpr int zone_region_rects = 24;
constexpr int zone_placed_texts = 10;
constexpr int zone_placed_text_chars = 256;
constexpr int zone_map_places = 20;
constexpr int zone_map_place_chars = 40;
constexpr int zone_item_placements = 600;
constexpr int zone_object_placements = 600;
constexpr int zone_creature_starts = 200;
constexpr int zone_entry_points = 4;
constexpr int zone_script_name_chars = 16;
constexpr int zone_name_chars = 32;
constexpr int placement_script_chars = 16;
constexpr int waypoint_links = 8;

// One line of the campaign's zone list: the name shown on entry and in save headers, and the
// zone's group on the travel map.
struct zone_list_entry {
  char name[zone_name_chars];
  point position;
  int16_t reserved;
  int16_t travel_group;
};

struct campaign_header_record {
  int16_t zone_count;  // zones 0 .. zone_count - 1 exist
  int16_t reserved;
  zone_list_entry zones[max_zones];
  int16_t reserved_words[25];
  uint8_t padding[2];
};

// A pathfinding waypoint of one layer; links name other waypoints of the same layer.
struct waypoint {
  int16_t in_use;
  uint8_t padding[2];
  point tile;
  int16_t links[waypoint_links];  // -1 none
};

// A patrol route for the script function follow_path, in world units; the route ends at the
// first point whose x is negative.
struct patrol_route {
  int16_t in_use;
  uint8_t padding[2];
  point points[patrol_route_points];
};

struct item_placement {
  int16_t type;  // -1 none
  uint8_t padding1[2];
  int16_t layer;
  uint8_t padding2[2];
  int32_t x, y;  // world units
  int16_t amount;
  uint8_t flags;  // as the item record's flag byte
  uint8_t enhancement;
};

// Object placement j becomes map object slot j when the zone is entered.
struct object_placement {
  int16_t type;  // -1 none
  uint8_t padding1[2];
  int16_t layer;
  uint8_t padding2[2];
  int32_t x, y;  // world units
  char script[placement_script_chars];
  int16_t memory[10];
  uint8_t initial_state;
  uint8_t reserved;
  int16_t reserved_words[5];
};

// Creature start i becomes creature slot i + 8 when the zone is entered.
struct creature_start_record {
  int16_t type;  // -1 none
  int16_t reserved;
  int16_t layer;
  uint8_t padding[2];
  int32_t x, y;                         // world units
  char script[placement_script_chars];  // "" = the creature type's own script
  int16_t memory[10];
  int16_t start_items[2];   // -1 none
  int16_t item_chances[2];  // percent
  int16_t event_code;       // above 0: spawned only when a script activates the code
  int16_t attitude_code;    // 0-5
  int16_t wander_group;     // 1-99, 0 none
  int16_t wander_chance;    // percent
  int16_t copied_value;
  int16_t facing;       // 0-3
  int16_t no_respawn;   // respawn rolls and wandering groups take only starts where it is 0
  int16_t copied_flag;  // copied into the creature when above 0
  int16_t group;        // creature group 1-39 joined when above 0
  int16_t reserved_words[9];
};

// One layer of a zone.
struct zone_map {
  uint8_t floor_layer[zone_tiles][zone_tiles];  // bit 3 water, bit 4 lava, 2/5/6 no ambients
  uint8_t floor[zone_tiles][zone_tiles];        // floor type, 255 no floor
  uint8_t light[zone_tiles][zone_tiles];        // base light 0-4
  int16_t terrain[zone_tiles][zone_tiles];      // terrain type, 0 none
  int_rect special_rects[zone_special_rects];   // tiles, edges inclusive
  int16_t special_codes[zone_special_rects];    // -1 unused
  int_rect exit_rects[zone_exit_rects];         // tiles, edges inclusive, (-1,-1,-1,-1) unused
  waypoint waypoints[zone_waypoints];
  point named_locs[zone_named_locs];
  patrol_route routes[zone_patrol_routes];
  int_rect region_rects[zone_region_rects];  // tiles
  int16_t region_codes[zone_region_rects];   // -1 unused
  int_rect bounds;                           // playable area in tiles
  int16_t wall_graphic[2];
  int16_t wall_coloradj[2];
  int16_t ground_graphic;
  int16_t ground_coloradj;
  int16_t overlay_graphic[8];
  int16_t overlay_coloradj[8];
  int16_t dark;                        // 0 fully lit, else the light map applies
  int16_t ambient[3];                  // colour shift red, green, blue
  point text_locs[zone_placed_texts];  // x -1 unused
  char texts[zone_placed_texts][zone_placed_text_chars];
  point place_locs[zone_map_places];  // x -1 unused
  char place_names[zone_map_places][zone_map_place_chars];
  int16_t reserved[10];
};

struct zone_record {
  zone_map maps[zone_layers];
  char script[zone_script_name_chars];  // "NullZoneSc" means none
  item_placement items[zone_item_placements];
  object_placement objects[zone_object_placements];
  creature_start_record creatures[zone_creature_starts];
  point entry_points[zone_entry_points];  // tiles
  int16_t respawn_chance;                 // percent, rolled at zone entry
  int16_t script_word;                    // read by a script procedure
  int16_t reserved[20];
};

// The layouts are file formats: pin them.
static_assert(sizeof(zone_list_entry) == 44);
static_assert(offsetof(zone_list_entry, position) == 32);
static_assert(offsetof(zone_list_entry, travel_group) == 42);
static_assert(sizeof(campaign_header_record) == 4456);
static_assert(offsetof(campaign_header_record, zones) == 4);
static_assert(offsetof(campaign_header_record, reserved_words) == 4404);
static_assert(offsetof(campaign_header_record, padding) == 4454);
static_assert(sizeof(waypoint) == 28);
static_assert(offsetof(waypoint, tile) == 4);
static_assert(offsetof(waypoint, links) == 12);
static_assert(sizeof(patrol_route) == 196);
static_assert(offsetof(patrol_route, points) == 4);
static_assert(sizeof(item_placement) == 20);
static_assert(offsetof(item_placement, layer) == 4);
static_assert(offsetof(item_placement, x) == 8);
static_assert(offsetof(item_placement, y) == 12);
static_assert(offsetof(item_placement, amount) == 16);
static_assert(offsetof(item_placement, flags) == 18);
static_assert(offsetof(item_placement, enhancement) == 19);
static_assert(sizeof(object_placement) == 64);
static_assert(offsetof(object_placement, layer) == 4);
static_assert(offsetof(object_placement, x) == 8);
static_assert(offsetof(object_placement, script) == 16);
static_assert(offsetof(object_placement, memory) == 32);
static_assert(offsetof(object_placement, initial_state) == 52);
static_assert(offsetof(object_placement, reserved_words) == 54);
static_assert(sizeof(creature_start_record) == 96);
static_assert(offsetof(creature_start_record, layer) == 4);
static_assert(offsetof(creature_start_record, x) == 8);
static_assert(offsetof(creature_start_record, script) == 16);
static_assert(offsetof(creature_start_record, memory) == 32);
static_assert(offsetof(creature_start_record, start_items) == 52);
static_assert(offsetof(creature_start_record, item_chances) == 56);
static_assert(offsetof(creature_start_record, event_code) == 60);
static_assert(offsetof(creature_start_record, attitude_code) == 62);
static_assert(offsetof(creature_start_record, wander_group) == 64);
static_assert(offsetof(creature_start_record, wander_chance) == 66);
static_assert(offsetof(creature_start_record, copied_value) == 68);
static_assert(offsetof(creature_start_record, facing) == 70);
static_assert(offsetof(creature_start_record, no_respawn) == 72);
static_assert(offsetof(creature_start_record, copied_flag) == 74);
static_assert(offsetof(creature_start_record, group) == 76);
static_assert(offsetof(creature_start_record, reserved_words) == 78);
static_assert(sizeof(zone_map) == 107480);
static_assert(offsetof(zone_map, floor) == 16384);
static_assert(offsetof(zone_map, light) == 32768);
static_assert(offsetof(zone_map, terrain) == 49152);
static_assert(offsetof(zone_map, special_rects) == 81920);
static_assert(offsetof(zone_map, special_codes) == 83840);
static_assert(offsetof(zone_map, exit_rects) == 84080);
static_assert(offsetof(zone_map, waypoints) == 84144);
static_assert(offsetof(zone_map, named_locs) == 100944);
static_assert(offsetof(zone_map, routes) == 101008);
static_assert(offsetof(zone_map, region_rects) == 103360);
static_assert(offsetof(zone_map, region_codes) == 103744);
static_assert(offsetof(zone_map, bounds) == 103792);
static_assert(offsetof(zone_map, wall_graphic) == 103808);
static_assert(offsetof(zone_map, wall_coloradj) == 103812);
static_assert(offsetof(zone_map, ground_graphic) == 103816);
static_assert(offsetof(zone_map, ground_coloradj) == 103818);
static_assert(offsetof(zone_map, overlay_graphic) == 103820);
static_assert(offsetof(zone_map, overlay_coloradj) == 103836);
static_assert(offsetof(zone_map, dark) == 103852);
static_assert(offsetof(zone_map, ambient) == 103854);
static_assert(offsetof(zone_map, text_locs) == 103860);
static_assert(offsetof(zone_map, texts) == 103940);
static_assert(offsetof(zone_map, place_locs) == 106500);
static_assert(offsetof(zone_map, place_names) == 106660);
static_assert(offsetof(zone_map, reserved) == 107460);
static_assert(sizeof(zone_record) == 284652);
static_assert(offsetof(zone_record, maps) + sizeof(zone_map) == 107480);
static_assert(offsetof(zone_record, script) == 214960);
static_assert(offsetof(zone_record, items) == 214976);
static_assert(offsetof(zone_record, objects) == 226976);
static_assert(offsetof(zone_record, creatures) == 265376);
static_assert(offsetof(zone_record, entry_points) == 284576);
static_assert(offsetof(zone_record, respawn_chance) == 284608);
static_assert(offsetof(zone_record, script_word) == 284610);
static_assert(offsetof(zone_record, reserved) == 284612);

// The one campaign header and the current zone of the run.
extern campaign_header_record campaign_header;
extern zone_record current_zone_record;

// Construction: every byte (padding too) is zeroed first, so saved records are reproducible.
void construct_zone_list_entry(zone_list_entry& e);
void construct_campaign_header(campaign_header_record& h);
void construct_zone_map(zone_map& m);
void clear_zone_map(zone_map& m);
void construct_zone_record(zone_record& z);
void construct_item_placement(item_placement& p);
void construct_object_placement(object_placement& p);
void construct_creature_start(creature_start_record& c);

// Rebuilds the campaign header and the current zone (part of the start-of-run construction).
void construct_zone_tables();

// Ends every text field of a record read from a file with a NUL, so that nothing downstream
// reads past a field whatever the file held.
void terminate_zone_texts(zone_record& z);
void terminate_campaign_texts(campaign_header_record& h);

// Whether every item, object and creature placement of a zone names a type of its table (or
// none) on layer 0 or 1. A zone read from the campaign file drops the others as it comes in
// (answering how many went), so that no zone the game plays, and so no save of it, holds one.
bool zone_placements_ok(const zone_record& z);
int clear_unknown_placements(zone_record& z);

// The current layer of the current zone, as the party record keeps it. The word comes back
// from save games: a number other than 0 or 1 gets one red log line and answers -1.
int current_zone_layer();
// The current layer's map. Under a bad layer number it is an empty stand-in with no floor and
// no tile inside its bounds, never the other layer.
zone_map& current_zone_map();

// Index 0-3 of the first exit rectangle of the current layer holding tile (x, y) with all
// edges inclusive, else -1.
int get_exit_rect_at(int x, int y);
// True unless left < x < right and top < y < bottom of the current layer's bounds (tiles).
bool tile_outside_map_bounds(int x, int y);
bool tile_out_of_bounds_or_exit(int x, int y);
// The same in world units, strict on every side.
bool loc_outside_map_bounds(int32_t wx, int32_t wy);

// Script tile edits on layer 0 or 1 of the current zone. A layer or tile outside the map
// gets one red log line and changes nothing.
void set_terrain(int layer, int x, int y, int terrain);
void set_floor(int layer, int x, int y, int floor);

// The waypoints of the current layer linked to every other in sight within 6 tiles; relinking
// near a tile does the same for the waypoints within `tiles` of it after the map changed there.
void link_all_waypoints();
void relink_waypoints_near(int32_t tile_x, int32_t tile_y, int16_t tiles);

// A tile edit's checks (the layer and the tile on the map; a red log line otherwise) and its
// common tail on the current layer: the blockage rebuilt there and the waypoints near it
// relinked.
bool check_tile_edit(int layer, int x, int y);
void after_tile_edit(int layer, int x, int y);
