/*
 * Moves the party between zones and layers and fills each zone from its campaign record.
 * enter_zone clears the per-zone tables, loads the zone, restores stored floor items or lays the
 * placed ones, rolls returning creatures, spawns the starts, builds objects and their scripts,
 * picks the ambience and only then places the party; leave_zone autosaves and stores the floor
 * items and the zone state that the next entry reads. place_party_in_zone and place_party_at_entry
 * serve entering, changing layer and teleporting alike, and the flag placement_fallback carries a
 * failed placement over to the following leave_zone. Spawning, wandering groups and script edits
 * of floor layers also live here.
 */
#include "rules/zones.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "render/map_drawing.h"
#include "render/markers.h"
#include "render/missiles.h"
#include "world/sound.h"
#include "render/sfx.h"
#include "render/sprite_cache.h"
#include "render/text.h"
#include "world/char_slots.h"
#include "rules/groups.h"
#include "rules/health.h"
#include "rules/main_loop.h"
#include "rules/movement.h"
#include "rules/pathfinding.h"
#include "rules/summoning.h"
#include "rules/object_script_seam.h"
#include "world/text_libraries.h"
#include "rules/screen_seam.h"
#include "world/message_log.h"
#include "rules/selection.h"
#include "world/blockage.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/equipment.h"
#include "world/files.h"
#include "world/items.h"
#include "world/map_objects.h"
#include "world/notices.h"
#include "world/party_record.h"
#include "rules/save_games.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"

// The interface fills this table; loading_step draws the loading screen through it.
constinit screen_seam_table screen_seam;

namespace {

// Attitudes given by a creature start's code 0-5.
constexpr int16_t start_attitude_map[6] = {1, 2, 3, 4, 10, 11};
// spawn_creature checks a start's code against this count before indexing start_attitude_map; code
// 4, for example, gives attitude 10.
constexpr int16_t start_attitude_codes = 6;

// Ambience class of each zone (zones past 20 are class 0).
int16_t ambience_class(int16_t zone) {
  // Zone 12, for example, gives class 4, which choose_ambience meets with its default: ambience 0
  // and no darkening.
  switch (zone) {
    case 0:
    case 2: return 1;
    case 1: return 2;
    case 5:
    case 19:
    case 20: return 3;
    case 6: return 5;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14: return 4;
    default: return 0;
  }
}

// Set while the party is being sent to zone 0 because it could not be placed: the autosave of
// that leave would store the broken arrival, and a second failure must not ask again.
bool placement_fallback = false;

// The tile of the last wandering-group check.
point last_wander_check{-1000, -1000};

// The tip of this zone entry's loading screen (text library 9), shown again in play once the
// party stands in the zone.
char entry_tip[256] = "";

void loading_step(int16_t percent, const char* text) {
  // Each step draws a new tip, so when enter_zone ends entry_tip holds the one drawn at its last
  // loading step, and that is the tip later set on the leader's tile.
  get_text_library_string(entry_tip, sizeof entry_tip, 9, get_ran(1, 0, 34));
  screen_seam.draw_loading(percent, text, entry_tip);
}

// Logs the value in red and returns the fallback, so a check and its replacement fit one
// assignment: a zone of 99 logs "Error: Zone 99 out of range." and becomes 0.
int16_t bad_value(const char* what, int16_t value, int16_t fallback) {
  char line[80];
  std::snprintf(line, sizeof line, "Error: %s %d out of range.", what, value);
  add_log_line(line, log_kind_red);
  return fallback;
}

void zone_items_from_placements() {
  for (int i = 0; i < zone_item_placements; ++i) {
    const item_placement& p = current_zone_record.items[i];
    // A negative type marks an unused placement; a type past item_type_count is logged and
    // skipped.
    if (p.type < 0) continue;
    if (p.type >= item_type_count) {
      bad_value("Item type", p.type, -1);
      continue;
    }
    item_record item;
    construct_item_record(item);
    item.type = p.type;
    int16_t amount = p.amount;
    // An amount of 0 means the type's own charges when it has any: a type with 20 charges placed
    // with amount 0 starts with 20.
    if (amount == 0) amount = item_types[p.type].charges > 0 ? item_types[p.type].charges : int16_t{0};
    item.amount = amount;
    item.item_flags = p.flags;
    item.enhancement = p.enhancement;
    place_floor_item(item, p.x, p.y, nullptr, p.layer, false);
  }
}

// A start's killed record is kept 8 places on from its index, the same i + 8 that enter_zone
// passes to spawn_creature as the slot.
bool creature_gone(int16_t zone, int16_t start) { return char_killed_in_zone(zone, start + 8); }

void returning_creatures(int16_t zone) {
  const int16_t chance = current_zone_record.respawn_chance;
  for (int16_t i = 0; i < zone_creature_starts; ++i) {
    const creature_start_record& s = current_zone_record.creatures[i];
    // Ungrouped starts that were killed and may respawn each take their own roll, and only a roll
    // below the zone's respawn_chance changes their killed record.
    if (s.type < 0 || !creature_gone(zone, i) || s.no_respawn != 0 || s.group > 0) continue;
    if (get_ran(1, 1, 100) < chance) set_char_killed_in_zone(zone, i + 8, 1);
  }
  // Grouped starts share one roll per group, so all killed members of a group are marked together
  // or none are.
  for (int16_t g = 1; g < num_creature_groups; ++g) {
    if (get_ran(1, 1, 100) >= chance) continue;
    for (int16_t i = 0; i < zone_creature_starts; ++i) {
      const creature_start_record& s = current_zone_record.creatures[i];
      if (s.type >= 0 && s.group == g && s.no_respawn == 0 && creature_gone(zone, i))
        set_char_killed_in_zone(zone, i + 8, 1);
    }
  }
}

void zone_objects_from_placements(int16_t zone) {
  // The placement index doubles as the map object slot, so the loop stops at whichever count is
  // smaller.
  for (int16_t i = 0; i < zone_object_placements && i < map_object_slots; ++i) {
    const object_placement& p = current_zone_record.objects[i];
    if (p.type < 0) continue;
    map_object_record& o = map_objects[i];
    // An object destroyed earlier in this zone starts in state 1 instead of its placed state.
    const int16_t state = object_destroyed_in_zone(zone, i) ? int16_t{1} : int16_t{p.initial_state};
    // The script name is copied into a zeroed buffer one longer than the field, so a name that
    // fills the field still ends.
    char script[placement_script_chars + 1] = {};
    std::memcpy(script, p.script, placement_script_chars);
    // A placement whose init fails is left without its memory cells.
    if (!init_object_of_type(o, p.type, p.x, p.y, state, script, p.layer)) continue;
    std::memcpy(o.memory_cells, p.memory, sizeof o.memory_cells);
  }
}

void free_markers() {
  for (marker_record& m : marker_table) init_marker(m);
}

void choose_ambience(int16_t zone) {
  // A reference into the party record, so the chosen ambience is kept with the party.
  int16_t& ambience = party.misc_words[misc_zone_ambience];
  int16_t shift = 0;
  // Classes 0 and 3: two rolls, each darkening the zone a little when it succeeds.
  auto two_rolls = [&](int16_t first, int16_t second) {
    // The analyser loses the captured reference to the party's word; it is always set above.
    ambience = 0;  // NOLINT(clang-analyzer-core.NullDereference)
    if (get_ran(1, 0, 100) < first) {
      ambience = 2;
      shift -= 2;
    }
    if (get_ran(1, 0, 100) < second) {
      ambience = 4;
      shift -= 2;
    }
  };
  // Class 0 rolls against 15 twice and class 3 against 40 then 30; class 5 always darkens by 2,
  // and class 2 sets level 1 without a shift.
  switch (ambience_class(zone)) {
    case 0: two_rolls(15, 15); break;
    case 2: ambience = 1; break;
    case 3: two_rolls(40, 30); break;
    case 5:
      ambience = 2;
      shift = -2;
      break;
    case 6: ambience = 5; break;
    case 7: ambience = 6; break;
    default: ambience = 0; break;
  }
  // The shift moves every ambient value of the loaded map: 10 with a shift of -4 becomes 6.
  for (int16_t& a : current_zone_map().ambient) a = static_cast<int16_t>(a + shift);
}

bool valid_zone_number(int16_t zone) { return zone >= 0 && zone < campaign_header.zone_count && zone < num_zones; }

}  // namespace

// ---- entering and leaving ---------------------------------------------------------------------

void enter_zone(int16_t zone, int16_t level, int16_t entry) {
  // Zone changes come from scripts and dialogs with whatever numbers they were given.
  if (!valid_zone_number(zone)) zone = bad_value("Zone", zone, 0);
  // A level or entry out of range is logged and becomes 0, like the zone.
  if (level < 0 || level >= zone_layers) level = bad_value("Zone level", level, 0);
  if (entry < 0 || entry >= zone_entry_points) entry = bad_value("Zone entry", entry, 0);

  // Party members keep their records and only lose their statuses; every other slot, object, floor
  // item, missile, effect, script and the selection are reset before the new zone is read.
  stop_background_sounds();
  loading_step(5, "Clearing Data");
  for (item_record& i : floor_items) construct_item_record(i);
  for (missile_record& m : missile_table) m.type = -1;
  for (sfx_record& s : sfx_table) s.type = -1;
  for (int16_t n = 0; n < party_slots; ++n)
    for (int16_t& s : creatures[n].statuses) s = 0;
  for (int16_t n = party_slots; n < creature_slots; ++n) reset_char(creatures[n]);
  for (map_object_record& o : map_objects) reset_object(o);
  clear_selection();
  clear_blockage();
  object_script_seam.free_all();
  reset_sprite_cache(false);
  reset_char_actions();
  clear_group();

  loading_step(10, "Loading Zone Data");
  // A failed load is logged, but the entry goes on with whatever the zone record holds.
  if (!load_campaign_zone(zone)) add_log_line("Error: Couldn't load zone.", log_kind_red);
  // The zone left behind picks the arrival point further down.
  const int16_t previous = party.current_zone;
  party.current_zone = zone;
  party.current_layer = level;
  // Entering any zone but 0 ends party-only mode; entering zone 0 keeps it.
  if (zone != 0) party.party_only_mode = 0;
  build_region_map();

  loading_step(20, "Initializing Items");
  // A state above 1 means the zone was entered before, so its stored floor items replace the
  // placements; with no stored row the floor stays as cleared above.
  if (party.zone_states[zone] > 1) {
    const item_record* row = get_zone_item_row(zone);
    if (row)
      for (int i = 0; i < floor_item_count; ++i) floor_items[i] = row[i];
  } else {
    zone_items_from_placements();
  }

  loading_step(30, "Initializing Creatures");
  // Returning rolls run only while the zone's state is not 3, the value leave_zone sets.
  if (party.zone_states[zone] != 3) returning_creatures(zone);
  for (int16_t i = 0; i < zone_creature_starts; ++i) {
    const creature_start_record& s = current_zone_record.creatures[i];
    // Starts with a positive event_code stay out until activate_hidden_group names their code.
    if (s.type >= 0 && s.event_code <= 0 && !creature_gone(zone, i)) spawn_creature(static_cast<int16_t>(i + 8), -1);
  }

  loading_step(40, "Initializing Objects");
  zone_objects_from_placements(zone);
  free_markers();

  loading_step(50, "Setting Blockage Arrays");
  loading_step(60, "Loading Zone Script");
  object_script_seam.create_zone();
  loading_step(70, "Loading Dialogue Script");
  object_script_seam.create_zone_dialogue();
  loading_step(80, "Loading Object Scripts");
  // Only objects that exist and are in state 0 get an object script, after the zone and dialogue
  // scripts.
  for (int n = 0; n < map_object_slots; ++n)
    if (object_exists(map_objects[n]) && map_objects[n].state == 0) object_script_seam.create_object(n);

  loading_step(90, "Preparing Graphics");
  choose_ambience(zone);
  party.misc_words[misc_cheat_used] = 0;
  reset_sprite_cache(true);
  // The zone's graphic sheets are loaded here, behind the loading screen, so that no frame of
  // play stops to read a sheet.
  preload_zone_sheets();
  purge_unused_sounds();
  screen_seam.free_loading_art();

  point arrival{};
  const point tile = current_zone_record.entry_points[entry];
  // An entry point off the map is logged and the party is sent to a fixed point instead.
  if (tile_in_range(tile.x, tile.y)) {
    arrival = get_tile_center(tile.x, tile.y);
  } else {
    bad_value("Entry point", entry, 0);
    arrival = point{16384, 16384};
  }
  // Fixed arrivals replace the entry point for some pairs of zone and level or zone and previous
  // zone.
  if (zone == 3 && level == 1) arrival = point{new_game_arrival_x, new_game_arrival_y};
  if (zone == 0 && previous == 2) arrival = point{13824, 15360};
  if (zone == 0 && previous == 1) arrival = point{10752, 26624};
  place_party_in_zone(arrival.x, arrival.y, level, entry);
  // Raised to 2 on first entry and never lowered, so a zone left before keeps state 3.
  if (party.zone_states[zone] < 2) party.zone_states[zone] = 2;

  // strnlen bounds the name, since it may fill its field without an end mark.
  const std::string name(campaign_header.zones[zone].name, strnlen(campaign_header.zones[zone].name, zone_name_chars));
  add_log_line(("Now Entering: " + name + ".").c_str(), log_kind_blue);
  view_center_tile = world_to_tile(view_center.x, view_center.y);
  // Blocks for two seconds in 10 ms sleeps before the background sounds start again.
  const uint32_t until = get_time_ms() + 2000;
  while (!time_reached(get_time_ms(), until)) wait_ms(10);
  clear_background_sound_wait();
  update_background_sounds();
  const int16_t leader = get_first_pc();
  if (leader >= 0) {
    const point t = creatures[leader].body.tile;
    // Skipped when get_first_pc finds no party member.
    set_terrain_string_range(entry_tip, static_cast<int16_t>(t.x), static_cast<int16_t>(t.y), 1);
  }
}

void leave_zone() {
  const int16_t zone = party.current_zone;
  // The zone-0 fallback leaves without saving, so the autosave of the last good place stays.
  if (!placement_fallback) autosave_game();
  // The explored tiles are stored before the zone number is checked, so they are kept even when
  // the zone is out of range.
  if (explored_map* m = current_explored_map()) store_explored_tiles(*m);
  if (zone < 0 || zone >= num_zones) {
    bad_value("Zone", zone, 0);
    return;
  }
  // State 3 and the stored items are what the next enter_zone reads to restore this zone instead
  // of laying it out anew; the zone script is run with state 1 before the items are stored.
  party.zone_states[zone] = 3;
  object_script_seam.run_zone_state(1);
  if (item_record* row = get_zone_item_row(zone))
    for (int i = 0; i < floor_item_count; ++i) row[i] = floor_items[i];
}

// ---- placing the party ------------------------------------------------------------------------

void place_party_in_zone(int32_t x, int32_t y, int16_t level, int16_t entry) {
  party.current_layer = level;
  stop_background_sounds();
  clear_blockage();
  // The party's own bodies are left out of the full rebuild, so their old places do not block
  // their arrival, and are counted again right after.
  for (int16_t n = 0; n < party_slots; ++n) creatures[n].ignore_in_blockage = 1;
  rebuild_blockage(int_rect{0, 0, 32768, 32768});
  for (int16_t n = 0; n < party_slots; ++n) creatures[n].ignore_in_blockage = 0;
  link_all_waypoints();
  free_markers();
  // Every other creature drops its target and friend target across the move.
  for (int16_t n = party_slots; n < creature_slots; ++n) {
    creatures[n].target = -1;
    creatures[n].friend_target = -1;
  }
  for (int16_t n = 0; n < party_slots; ++n) {
    if (!char_ok(creatures[n])) continue;
    // Party bodies are parked at 0,0 on the new level before the formation is tested.
    move_map_body_to(creatures[n].body, 0, 0);
    creatures[n].body.layer = level;
  }
  bool placed = place_party_at_entry(x, y, entry, false);
  // On a second try, nearby creatures that both stand and belong on this level are sent back to
  // their start locations, and the party retries at entry 0 with random spots allowed; nearby
  // means within 1024 world units of the arrival along the larger axis.
  if (!placed) {
    for (int16_t n = party_slots; n < creature_slots; ++n) {
      creature_record& c = creatures[n];
      if (!char_ok(c) || c.body.layer != level || c.home_layer != level) continue;
      if (dist_max_axis(c.body.position.x, c.body.position.y, x, y) > 1024) continue;
      place_char_at_loc(n, c.start_loc.x, c.start_loc.y, c.start_loc.x, c.start_loc.y, false);
    }
    placed = place_party_at_entry(x, y, 0, true);
  }
  if (!placed) {
    add_log_line("Error! Couldn't place party when entering zone.", log_kind_red);
    // Zone 0 is the way out of a zone the party cannot stand in; when zone 0 itself fails (or
    // the way out was already taken) the party stays where it is instead of asking forever.
    if (!placement_fallback && party.current_zone != 0) {
      // Asks for zone 0, entry 1 through the pending fields and returns before the view and
      // visibility are rebuilt.
      placement_fallback = true;
      pending_zone = 0;
      pending_zone_level = 0;
      pending_zone_entry = 1;
      return;
    }
  }
  // Cleared both after a success and after a failure that asks for no fallback.
  placement_fallback = false;
  set_view_center(x, y);
  for (int16_t n = 0; n < party_slots; ++n)
    if (char_ok(creatures[n])) mark_blockage_dirty(creatures[n].body.box);
  refresh_dirty_blockage();
  rebuild_light_map();
  clear_visible_tiles();
  clear_explored_tiles();
  update_visible_tiles();
  // Visibility is rebuilt from scratch, then the stored explored tiles of this map are laid back
  // over it.
  if (const explored_map* m = current_explored_map()) restore_explored_tiles(*m);
}

bool place_party_at_entry(int32_t x, int32_t y, int16_t entry, bool allow_random) {
  // The entry's low two bits pick direction 0, 2, 4 or 6, so entry 5 gives 2; the formation starts
  // 100 units out along that direction, and the party faces a point 500 units the other way.
  const int16_t d = static_cast<int16_t>(2 * (entry & 3));
  const point from = offset_loc_by_dir(x, y, d, 100);
  const point face = offset_loc_by_dir(x, y, d, -500);
  point slots[formation_slots];
  bool usable[formation_slots];
  for (int k = 0; k < formation_slots; ++k) {
    // Formation offsets are scaled by 32 and laid along the line from that start to the arrival
    // point, and each slot is snapped to the 64-unit grid.
    point p = offset_point_along_line(from.x, from.y, x, y, static_cast<int16_t>(32 * formation_offsets[k][0]),
                                      static_cast<int16_t>(32 * formation_offsets[k][1]));
    snap_point_to_64(p);
    slots[k] = p;
    usable[k] = loc_in_map_bounds(p.x, p.y);
  }
  for (int16_t n = 0; n < party_slots; ++n) {
    creature_record& c = creatures[n];
    if (!char_ok(c)) continue;
    set_pc_inactive(n, 0);
    bool done = false;
    // Each member takes the first free slot it can stand on with an open line from the arrival
    // point, and that slot is then used up.
    for (int k = 0; k < formation_slots && !done; ++k) {
      if (!usable[k] || !char_can_stand_at(n, slots[k].x, slots[k].y)) continue;
      if (line_is_blocked(x, y, slots[k].x, slots[k].y, 0, false, 0, 0)) continue;
      move_map_body_to(c.body, slots[k].x, slots[k].y);
      face_char_to_point(c, face.x, face.y);
      usable[k] = false;
      done = true;
    }
    if (done) continue;
    point spot;
    // Without a free slot the member goes to a random open spot near the point when allowed;
    // otherwise the call fails, and members placed before it stay where they were put.
    if (!allow_random || !find_random_open_spot(x, y, -1, -1, 2, 25, 128, &spot)) return false;
    move_map_body_to(c.body, spot.x, spot.y);
    face_char_to_point(c, face.x, face.y);
  }
  for (int16_t n = 0; n < party_slots; ++n)
    if (char_ok(creatures[n])) rebuild_cell_maps(creatures[n].body.box);
  return true;
}

namespace {
// After the party moved: each pet comes along to its owner's layer and side; turrets and mines
// stay behind, so they are erased.
void bring_summons_after_party() {
  for (int16_t n = 0; n < party_slots; ++n) {
    if (!char_is_present(n)) continue;
    const int16_t pet = get_pet(n);
    if (pet >= 0) {
      // A pet is moved to the party's layer before being teleported to its owner.
      creatures[pet].body.layer = party.current_layer;
      telep_char_to_char(pet, n);
    }
  }
  for (int16_t n = 0; n < creature_slots; ++n) {
    const creature_record& c = creatures[n];
    if (!char_ok(c) || c.summon_level <= 0) continue;
    const int16_t species = get_char_species(c);
    // Every summon of these species is killed, whoever summoned it.
    if (species == 1 || species == 2) kill_char(n, true);
  }
}
}  // namespace

void change_layer(int16_t x, int16_t y, int16_t entry) {
  // The explored tiles of the layer being left are stored before current_layer flips.
  if (explored_map* m = current_explored_map()) store_explored_tiles(*m);
  // Toggles between layers 0 and 1; any layer other than 0 goes to 0.
  const int16_t layer = party.current_layer == 0 ? int16_t{1} : int16_t{0};
  party.current_layer = layer;
  for (int16_t n = 0; n < party_slots; ++n) {
    creatures[n].body.layer = layer;
    stop_char_moving(n);
    creatures[n].action = 0;
  }
  const point centre = get_tile_center(x, y);
  place_party_in_zone(centre.x, centre.y, layer, entry);
  bring_summons_after_party();
}

void teleport_party(int16_t x, int16_t y, int16_t facing) {
  if (explored_map* m = current_explored_map()) store_explored_tiles(*m);
  const point centre = get_tile_center(x, y);
  for (int16_t n = 0; n < party_slots; ++n) {
    if (!char_ok(creatures[n])) continue;
    stop_char_moving(n);
    creatures[n].action = 0;
  }
  // The formation first, then anywhere near the point; only when neither fits is the party
  // placed as on entering the layer, which may fall back to the zone's way out.
  if (!place_party_at_entry(centre.x, centre.y, facing, false) &&
      !place_party_at_entry(centre.x, centre.y, facing, true))
    place_party_in_zone(centre.x, centre.y, party.current_layer, facing);
  set_view_center(centre.x, centre.y);
  bring_summons_after_party();
}

// ---- spawning ---------------------------------------------------------------------------------

bool spawn_creature(int16_t slot, int16_t at_creature) {
  // The start index is the slot less party_slots, so only slots that match a zone creature start
  // can spawn.
  if (slot < party_slots || slot >= party_slots + zone_creature_starts) {
    add_log_line("Error: Creature out of range spawned.", log_kind_red);
    return false;
  }
  // A slot that already holds a creature char_ok accepts is left alone and reports false, so a
  // repeated activation does not double a creature.
  if (char_ok(creatures[slot])) return false;
  const creature_start_record& s = current_zone_record.creatures[slot - party_slots];
  if (s.type < 0 || s.type >= num_creature_types) return false;
  point at{s.x, s.y};
  // A valid at_creature that char_ok accepts gives its position in place of the start's.
  if (at_creature >= 0 && at_creature < creature_slots && char_ok(creatures[at_creature]))
    at = creatures[at_creature].body.position;
  // Attitude and facing codes come from the campaign file.
  int16_t code = s.attitude_code;
  // A bad attitude code falls back to 3, which gives attitude 4, the neutral one.
  if (code < 0 || code >= start_attitude_codes) code = bad_value("Start attitude", code, 3);
  int16_t facing = s.facing;
  if (facing < 0 || facing > 3) facing = bad_value("Start facing", facing, 0);
  if (!place_new_char(at.x, at.y, s.layer, s.type, slot, start_attitude_map[code])) return false;
  creature_record& c = creatures[slot];
  char script[placement_script_chars + 1] = {};
  std::memcpy(script, s.script, placement_script_chars);
  // An empty placement script takes the creature type's default.
  if (!script[0]) std::snprintf(script, sizeof script, "%s", creature_types[s.type].default_script);
  // A placement may name 16 characters; the creature keeps 15 and the end mark.
  const size_t name_length = std::min(std::strlen(script), sizeof c.script_name - 1);
  std::memcpy(c.script_name, script, name_length);
  c.script_name[name_length] = '\0';
  std::memcpy(c.memory_cells, s.memory, sizeof c.memory_cells);
  const creature_type_record& t = creature_types[s.type];
  for (int i = 0; i < num_creature_start_items; ++i)
    if (t.start_items[i] > 0 && get_ran(1, 1, 100) <= t.start_item_chances[i]) reward_give(c, t.start_items[i]);
  for (int i = 0; i < 2; ++i)
    if (s.start_items[i] > 0 && get_ran(1, 1, 100) <= s.item_chances[i]) reward_give(c, s.start_items[i]);
  c.spawn_code = s.copied_value;
  // Start facing 0, 1, 2 or 3 becomes 7, 1, 3 or 5 among the creature's eight directions.
  c.facing = static_cast<int16_t>((2 * facing + 7) % 8);
  if (s.copied_flag > 0) c.act_at_distance = 1;
  if (s.group > 0) add_char_to_group(slot, s.group);
  object_script_seam.create_char(slot);
  update_char_blockage(slot);
  return true;
}

void activate_hidden_group(int16_t code) {
  // Codes of 0 or less are ignored; starts with such codes already spawn on entry.
  if (code <= 0) return;
  for (int16_t i = 0; i < zone_creature_starts; ++i) {
    const creature_start_record& s = current_zone_record.creatures[i];
    if (s.type >= 0 && s.event_code == code) spawn_creature(static_cast<int16_t>(i + party_slots), -1);
  }
}

void spawn_wandering_groups() {
  // Checks only on every 10th tick and only after the leader has moved 3 tiles or more along the
  // larger axis since the last check; the starting point at -1000 lets the first check run.
  if (!tick_is_multiple_of(10)) return;
  const int16_t leader = get_first_pc();
  if (leader < 0) return;
  const point t = creatures[leader].body.tile;
  if (dist_max_axis(t.x, t.y, last_wander_check.x, last_wander_check.y) < 3) return;
  last_wander_check = t;
  const int16_t layer = party.current_layer;
  for (int16_t g = 1; g < 100; ++g) {
    int16_t decider = -1;
    // The first start of group g on the current layer with a positive wander_chance decides the
    // group's single roll.
    for (int16_t i = 0; i < zone_creature_starts && decider < 0; ++i) {
      const creature_start_record& s = current_zone_record.creatures[i];
      if (s.type >= 0 && s.no_respawn == 0 && s.layer == layer && s.wander_group == g && s.wander_chance > 0)
        decider = i;
    }
    if (decider < 0) continue;
    if (get_ran(1, 1, 100) > current_zone_record.creatures[decider].wander_chance) continue;
    for (int16_t i = 0; i < zone_creature_starts; ++i) {
      const creature_start_record& s = current_zone_record.creatures[i];
      if (s.type < 0 || s.no_respawn != 0 || s.wander_group != g) continue;
      const point st = world_to_tile(s.x, s.y);
      // Members then appear only at start tiles whose visibility is 0.
      if (get_tile_visibility(st.x, st.y) == 0) spawn_creature(static_cast<int16_t>(i + party_slots), -1);
    }
  }
}

void make_zone_hostile() { add_log_line("Debug: make_zone_hostile called.", log_kind_normal); }

// ---- floor layers -----------------------------------------------------------------------------

namespace {

// Everyone standing on a tile that has just turned to water or lava dies there.
void drown_creatures_on_tile(int x, int y, int bit) {
  const char* line =
      bit == 3 ? " is swept under the water and drowns!" : " is caught by the lava and burns to a cinder!";
  for (int16_t n = 0; n < creature_slots; ++n) {
    creature_record& c = creatures[n];
    if (!char_on_current_layer(c) || c.body.tile.x != x || c.body.tile.y != y) continue;
    c.health = 0;
    start_char_death(n);
    const std::string text = std::string(c.name, strnlen(c.name, sizeof c.name)) + line;
    add_log_line(text.c_str(), log_kind_normal);
  }
}

}  // namespace

void set_floor_layer(int layer, int x, int y, int bit, int on) {
  // Scripts pass tiles modulo the map size; the remainder is kept non-negative so a negative
  // coordinate wraps onto the map instead of indexing before it.
  x = ((x % zone_tiles) + zone_tiles) % zone_tiles;
  y = ((y % zone_tiles) + zone_tiles) % zone_tiles;
  if (!check_tile_edit(layer, x, y)) return;
  if (bit < 0 || bit > 7) {
    add_log_line("Error: Floor layer bit out of range.", 1);
    return;
  }
  uint8_t& bits = current_zone_record.maps[layer].floor_layer[x][y];
  if (on > 0)
    bits = static_cast<uint8_t>(bits | (1u << bit));
  else
    bits = static_cast<uint8_t>(bits & ~(1u << bit));
  after_tile_edit(layer, x, y);
  // Only turning bit 3 or 4 on, on the layer in play, kills; bit 3 words the death as drowning and
  // bit 4 as lava.
  if (layer == current_zone_layer() && (bit == 3 || bit == 4) && on > 0) drown_creatures_on_tile(x, y, bit);
}
