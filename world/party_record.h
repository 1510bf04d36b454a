// The party record: the state of a game apart from the live tables of creatures, objects and
// items (zone states, coins, the stuff-done flags through which scripts remember everything,
// the current zone and layer, shop stocks, special items, the turn counter, the per-zone
// creature and object bits, quests and their map marks, creature groups, the difficulty and a
// few interface placements). Beside it live the other stores saved with a game: the two
// explored maps (automap bits of every zone, one per layer), the zone item store (what lies in
// each zone, with the junk bag) and the journal.
//
// The party record, the explored maps and the item store are written to save files byte for
// byte as they lie in memory, so their layouts are file formats and are pinned below.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "world/geometry.h"
#include "world/items.h"

inline constexpr int num_zones = 100;
inline constexpr int sdf_rows = 110;
inline constexpr int sdf_columns = 80;
inline constexpr int num_shops = 100;
inline constexpr int shop_stock_entries = 75;  // index 75 of a shop row is its stocked flag
inline constexpr int num_special_items = 60;
inline constexpr int num_quests = 300;
inline constexpr int num_creature_groups = 40;
inline constexpr int creature_group_size = 10;
inline constexpr int num_quest_marks = 16;
inline constexpr int num_ui_flags = 50;
inline constexpr int num_misc_words = 20;
inline constexpr int32_t max_party_coins = 30000;
inline constexpr int16_t turn_counter_period = 10000;

// Quest states: 0 not given, 1 just added (announced once, then 2), 2 active, 3-9 further
// stages, 10 completed, 11 closed; a hidden quest has 100 added.
inline constexpr uint8_t quest_hidden_offset = 100;

// Stuff-done rows with fixed meanings.
inline constexpr int sdf_row_campaign = 100;  // column 0 story stage, 16 finished, 23 defeat kind
inline constexpr int sdf_row_new_game = 101;  // column 0 is 1 for a new game
inline constexpr int sdf_row_hints = 102;     // tutorial hints 0-27
inline constexpr int sdf_row_medals = 103;

// The miscellaneous words at the end of the party record.
enum party_misc_word : int {
  misc_travel_map_a = 0,
  misc_travel_map_b = 1,
  misc_zone_ambience = 2,         // ambience kind chosen at zone entry
  misc_saved_in_combat = 3,       // written by the save
  misc_lowest_difficulty = 4,     // lowest difficulty played
  misc_leave_zone_countdown = 5,  // the leave-zone prompt countdown
  misc_cheat_used = 6,            // set by typed commands, cleared at zone entry
  // The game area (window pixels) the roster and map panels were placed in, saved with their
  // places so that a game loaded at another screen size keeps each panel by the edges it was
  // near; all 0 when not yet known (a new game, a game saved without them).
  misc_panel_area_left = 12,
  misc_panel_area_top = 13,
  misc_panel_area_right = 14,
  misc_panel_area_bottom = 15,
};

struct party_record {
  int16_t zone_states[num_zones];  // 0 never entered or cleared, 3 left with items stored
  int32_t coins;
  uint8_t stuff_done_flags[sdf_rows][sdf_columns];
  int16_t current_layer;  // 0 or 1; comes back from saves, so checked where it indexes
  int16_t reserved_9006;
  int16_t current_zone;  // 0-99; comes back from saves, so checked where it indexes
  int16_t zone_script_state;
  uint8_t personalities_met[num_zones][3];  // 24 bits per zone
  // An entry is (count - 1) * 1000 + item type, 28000 + type for an unlimited one, -1 empty.
  int16_t shop_stock[num_shops][shop_stock_entries + 1];
  int16_t special_items[num_special_items];
  int16_t current_tick;  // turn counter 0-9999
  uint8_t creature_gone[num_zones][25];
  uint8_t object_destroyed[num_zones][75];
  uint8_t quest_states[num_quests];
  uint8_t exits_found[num_zones];  // bits 1, 2, 4, 8 for exits 0-3
  // The creature-gone bits of creature slots 200-207 in zone 99 (the last row has no next
  // row to spill into; see set_char_killed_in_zone).
  int16_t zone_99_last_creatures;
  int16_t creature_groups[num_creature_groups][creature_group_size];  // creature slots, -1 none
  int16_t difficulty;                                                 // 0 Casual, 1 Normal, 2 Hard, 3 Torment
  int16_t roster_panel[3];                                            // shown flag, x, y
  int16_t map_panel[3];                                               // shown flag, x, y
  int16_t console_shown;    // message log panel shown; kept by clear_party_record
  int16_t party_only_mode;  // only party slots count as usable; kept by clear_party_record
  int16_t ui_flags[num_ui_flags];
  uint8_t pad_35954[2];
  point quest_places[num_quest_marks];  // destination of each quest mark
  int16_t quest_mark_a[num_quest_marks];
  int16_t quest_mark_b[num_quest_marks];
  int16_t quest_mark_quests[num_quest_marks];  // quest of each mark, -1 none
  point reserved_point;
  int16_t misc_words[num_misc_words];  // indexed by party_misc_word
};
static_assert(sizeof(party_record) == 36228);
static_assert(offsetof(party_record, zone_states) == 0);
static_assert(offsetof(party_record, coins) == 200);
static_assert(offsetof(party_record, stuff_done_flags) == 204);
static_assert(offsetof(party_record, current_layer) == 9004);
static_assert(offsetof(party_record, reserved_9006) == 9006);
static_assert(offsetof(party_record, current_zone) == 9008);
static_assert(offsetof(party_record, zone_script_state) == 9010);
static_assert(offsetof(party_record, personalities_met) == 9012);
static_assert(offsetof(party_record, shop_stock) == 9312);
static_assert(offsetof(party_record, special_items) == 24512);
static_assert(offsetof(party_record, current_tick) == 24632);
static_assert(offsetof(party_record, creature_gone) == 24634);
static_assert(offsetof(party_record, object_destroyed) == 27134);
static_assert(offsetof(party_record, quest_states) == 34634);
static_assert(offsetof(party_record, exits_found) == 34934);
static_assert(offsetof(party_record, zone_99_last_creatures) == 35034);
static_assert(offsetof(party_record, creature_groups) == 35036);
static_assert(offsetof(party_record, difficulty) == 35836);
static_assert(offsetof(party_record, roster_panel) == 35838);
static_assert(offsetof(party_record, map_panel) == 35844);
static_assert(offsetof(party_record, console_shown) == 35850);
static_assert(offsetof(party_record, party_only_mode) == 35852);
static_assert(offsetof(party_record, ui_flags) == 35854);
static_assert(offsetof(party_record, pad_35954) == 35954);
static_assert(offsetof(party_record, quest_places) == 35956);
static_assert(offsetof(party_record, quest_mark_a) == 36084);
static_assert(offsetof(party_record, quest_mark_b) == 36116);
static_assert(offsetof(party_record, quest_mark_quests) == 36148);
static_assert(offsetof(party_record, reserved_point) == 36180);
static_assert(offsetof(party_record, misc_words) == 36188);

extern party_record party;

// Builds the record from nothing: every byte zero, then clear_party_record.
void construct_party_record();
// A new game: every field back to its starting value, except the console-shown word and the
// party-only mode word, which keep theirs. Also used by character creation.
void clear_party_record();

// Stuff-done flags. Out-of-range requests log a red line and change nothing.
bool flag_in_range(int row, int column);
uint8_t get_flag(int row, int column);
bool set_flag(int row, int column, int value);   // stores the low byte of value
bool inc_flag(int row, int column, int amount);  // result clamped to 0-255

void set_spec_item(int item, int amount);
void advance_current_tick();
bool tick_is_multiple_of(int n);
void change_crime_level(int level);

void toggle_quest(int quest, int state);
void toggle_quest_vis(int quest, int flag);
// Zone -1 means the current zone. Close: 1 -> 0, others -> 4. Clear: 0, 1 -> 1; 4 -> 3.
void change_zone_state(int zone, int close);
void alter_party_coins(int16_t amount);

// Per-zone bits of the zone creatures (slots 8-207) that are gone and the map objects
// (slots 0-599) that are destroyed.
void set_char_killed_in_zone(int zone, int slot, int clear);
bool char_killed_in_zone(int zone, int slot);
void set_object_destroyed_in_zone(int zone, int object);
bool object_destroyed_in_zone(int zone, int object);

// ---------------------------------------------------------------------------------------------
// Explored maps: one bit per tile of every zone, one map per layer. For zone z, tile (x, y) is
// bit x % 8 of byte z * 2048 + (x / 8) * 128 + y.

inline constexpr int zone_tiles = 128;
inline constexpr int explored_bytes_per_zone = zone_tiles / 8 * zone_tiles;

struct explored_map {
  uint8_t bits[num_zones * explored_bytes_per_zone];
};
static_assert(sizeof(explored_map) == 204800);

extern explored_map explored_maps[2];  // index = layer

void clear_explored_map(explored_map& map);
// The explored map of the current layer; null (with a red line) when the layer is bad.
explored_map* current_explored_map();
// Test and set the bit of tile (x, y) of the current zone; tiles off the map answer false.
bool tile_in_explored_map(const explored_map& map, int x, int y);
void set_tile_in_explored_map(explored_map& map, int x, int y);
// Fold the tiles seen in this visit into the current zone's bits (never clears a bit).
void store_explored_tiles(explored_map& map);
// Mark every tile whose bit is set as explored in the live tile map.
void restore_explored_tiles(const explored_map& map);

// ---------------------------------------------------------------------------------------------
// Zone item store: 100 rows of 800 items, row z for zone z; row 99 is the junk bag.

inline constexpr int zone_store_row_items = 800;
inline constexpr int junk_bag_row = 99;

struct zone_item_store {
  item_record items[num_zones][zone_store_row_items];
};
static_assert(sizeof(zone_item_store) == 4800000);
static_assert(sizeof(zone_item_store) == 80000 * 60);

extern zone_item_store stored_zone_items;

// Every entry free (item type -1); all other bytes zero so saved files are reproducible.
void clear_zone_item_store();
// The row of a zone; null (with a red line) for a zone outside 0-99.
item_record* get_zone_item_row(int zone);

// ---------------------------------------------------------------------------------------------
// Journal: up to 200 entries, each with its slot index and ten texts (empty = none).

inline constexpr int max_journal_entries = 200;
inline constexpr int journal_entry_texts = 10;

struct journal_entry_record {
  int16_t index = -1;
  std::array<std::string, journal_entry_texts> texts;
};

extern std::array<std::unique_ptr<journal_entry_record>, max_journal_entries> journal_entries;

void init_journal();
// Adds an entry unless one with the same first five texts exists (null and empty are the same)
// or the journal is full. Answers the slot used, or -1.
int add_journal_entry(const std::array<const char*, journal_entry_texts>& texts);
int16_t count_journal_entries();
void delete_journal_entry(int n);
void clear_journal();

// Start-of-run construction of everything this module owns: the party record, both explored
// maps, the zone item store and the journal.
void construct_party_record_tables();
