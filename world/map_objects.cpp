/*
 * Holds the zone's map-object pool and the rules for filling, changing and querying its slots.
 * construct_map_object_tables runs once to zero every record and stamp its slot index.
 * init_object_of_type then fills only an empty slot (type -1) from the object type table, and
 * reset_object empties it again. Changes to what an object blocks go through rebuild_around, which
 * marks the blockage under its box dirty and relinks nearby waypoints. The remaining queries scan
 * the pool or the creature table on the current layer for overlap, distance, sight and standing
 * checks.
 */
#include "world/map_objects.h"

#include <algorithm>
#include <cstring>

#include "world/char_slots.h"
#include "world/message_log.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/party_record.h"
#include "world/blockage.h"
#include "world/pass_clock.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"

// Indexed by slot; the who-id of slot s is 1000 + s.
map_object_record map_objects[map_object_slots]{};

namespace {

const graphic_template_record* template_of(int16_t t) {
  if (t < 0 || t >= num_graphic_templates) return nullptr;
  return &graphic_templates[t];
}

bool type_in(const map_object_record& o, std::initializer_list<int16_t> types) {
  // A negative type (an empty slot) never matches, even if the list were to hold a negative value.
  return o.type >= 0 && std::find(types.begin(), types.end(), o.type) != types.end();
}

// Script names become file names: at most 14 characters, lower-case letters, digits, '_',
// '-', '.' and space only; anything else ends the name.
void copy_script_name(char (&out)[16], const char* name) {
  std::memset(out, 0, sizeof out);
  // Copies at most 14 characters, so the zero-filled 16-byte buffer always ends in NUL; e.g.
  // "Door.SCR" becomes "door.scr", while "a..b" stops at "a" because a dot followed by a dot ends
  // the name.
  for (int i = 0; i < 14 && name[i]; ++i) {
    char ch = name[i];
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-' || ch == ' ' ||
                    (ch == '.' && name[i + 1] != '.');
    if (!ok) break;
    out[i] = ch;
  }
}

void idle_with_step_due(anim_record& a) {
  reset_anim_to_idle(a);
  a.next_step_time = anim_always_due;
}

// After a change to what an object blocks: rebuild the blockage over its box at once and
// relink the waypoints around it.
void rebuild_around(const map_object_record& o, int16_t tiles, bool refresh) {
  // Marks the blockage under the whole box dirty; without refresh the rebuild waits for a later
  // refresh_dirty_blockage call.
  mark_blockage_dirty(o.body.box);
  if (refresh) refresh_dirty_blockage();
  relink_waypoints_near(o.body.tile.x, o.body.tile.y, tiles);
}

}  // namespace

const object_type_record* type_of(const map_object_record& o) {
  if (o.type < 0 || o.type >= num_object_types) return nullptr;
  return &object_types[o.type];
}

void construct_map_object_record(map_object_record& o) {
  // Zeroes every byte first, padding included, so fields that reset_object does not set (such as
  // slot) start at 0 in a record that is saved raw.
  std::memset(static_cast<void*>(&o), 0, sizeof o);
  init_map_body(o.body);
  init_anim(o.anim);
  init_fade(o.fade);
  reset_object(o);
}

void construct_map_object_tables() {
  for (int16_t i = 0; i < map_object_slots; ++i) {
    construct_map_object_record(map_objects[i]);
    // The slot is set after construction because the memset clears it; reset_object leaves it
    // alone.
    map_objects[i].slot = i;
  }
}

void reset_object(map_object_record& o) {
  o.type = -1;
  o.state = 0;
  o.blocks = 1;
  o.health = 10000;
  std::memset(o.script_name, 0, sizeof o.script_name);
  o.reserved80 = -1;
  o.reserved82 = -1;
  o.act_at_distance = 0;
  o.script_state = 0;
  idle_with_step_due(o.anim);
  std::fill(std::begin(o.memory_cells), std::end(o.memory_cells), 0);
  o.pending_script_message = -1;
  o.icon = 0;
  o.destroyed_icon = 0;
  o.has_sfx = 0;
  o.walk_damage = 0;
  o.tool_difficulty = 0;
  for (attached_effect_record& e : o.effects) init_attached_effect(e);
  o.light_level = 0;
  o.seen = 0;
  o.glow_type = 0;
  o.glow_trans = 0;
  o.glow_offset = 0;
  std::fill(std::begin(o.reserved1154), std::end(o.reserved1154), 0);
}

bool object_exists(const map_object_record& o) { return o.type >= 0; }

bool object_on_current_layer(const map_object_record& o) { return o.type >= 0 && o.body.layer == party.current_layer; }

bool init_object_of_type(map_object_record& o, int16_t type, int32_t x, int32_t y, int16_t state,
                         const char* script_name, int16_t layer) {
  // An occupied slot or an out-of-range type is refused, and the record is left unchanged.
  if (o.type >= 0 || type < 0 || type >= num_object_types) return false;
  const object_type_record& t = object_types[type];
  o.type = type;
  o.state = state;
  o.blocks = t.blockage_type != 0 ? 1 : 0;
  o.light_level = t.light_level;
  o.health = t.start_health;
  const graphic_template_record* tmpl = template_of(t.graphic.template_num);
  // The position is snapped down to a multiple of 64 (e.g. 300 becomes 256); with no valid
  // template the picture size is 0 x 0.
  place_map_body(o.body, x & ~63, y & ~63, t.width, t.height, tmpl ? tmpl->icon_width : 0,
                 tmpl ? tmpl->icon_height : 0);
  o.body.layer = layer;
  // A null or empty name falls back to the type's default script.
  if (script_name && script_name[0])
    copy_script_name(o.script_name, script_name);
  else
    copy_script_name(o.script_name, t.default_script);
  o.icon = t.base_icon_num;
  o.destroyed_icon = t.which_icon_destroyed;
  // This runs after blocks is set from the type: an object created in a destroyed state stops
  // blocking unless its type blocks movement when destroyed.
  if (state != 0 && t.block_move_when_destroyed == 0) o.blocks = 0;
  idle_with_step_due(o.anim);
  o.glow_type = t.glow_type;
  o.glow_trans = t.glow_trans;
  o.glow_offset = t.glow_offset;
  return true;
}

void change_object_type(map_object_record& o, int16_t new_type) {
  const object_type_record* t = type_of(o);
  if (!t) return;
  if (new_type < 0 || new_type >= num_object_types) {
    add_log_line("Error: Tried to change object to an object type out of range.", log_kind_red);
    return;
  }
  const object_type_record& n = object_types[new_type];
  // The body is not re-placed, so only a type with the same width and height is accepted;
  // otherwise the footprint would no longer match the type.
  if (n.width != t->width || n.height != t->height) {
    add_log_line("Error: Tried to change object to new object type with different size.", log_kind_red);
    return;
  }
  o.type = new_type;
  o.icon = n.base_icon_num;
  o.destroyed_icon = n.which_icon_destroyed;
  // The blockage is only marked here; set_object_blockage below refreshes it at once.
  rebuild_around(o, 10, false);
  idle_with_step_due(o.anim);
}

void set_object_blockage(map_object_record& o, int16_t flag) {
  o.blocks = flag;
  rebuild_around(o, 10, true);
}

bool object_blocks_sight(const map_object_record& o) {
  const object_type_record* t = type_of(o);
  // Only odd blockage types block sight, e.g. 1 or 3, and only while the object still blocks.
  return t && o.blocks != 0 && (t->blockage_type % 2) != 0;
}

void update_object_animation(map_object_record& o) {
  if (advance_anim(o.anim, loop_now)) reset_anim_to_idle(o.anim);
}

int16_t get_object_template(const map_object_record& o) {
  const object_type_record* t = type_of(o);
  return t ? t->graphic.template_num : 0;
}

void run_object_animation(map_object_record& o, int16_t n, int16_t mode, int32_t step_ms) {
  const int16_t frames = get_template_frame_count(get_object_template(o), n);
  if (frames <= 0) {
    add_log_line("Error: Non-existant object animation called.", log_kind_red);
    return;
  }
  start_anim(o.anim, loop_now, 8, frames, n, mode, step_ms);
}

void run_reverse_object_animation(map_object_record& o, int16_t n, int32_t step_ms) {
  const int16_t frames = get_template_frame_count(get_object_template(o), n);
  if (frames <= 0) {
    add_log_line("Error: Non-existant object animation called.", log_kind_red);
    return;
  }
  start_anim(o.anim, loop_now, 8, frames, n, 1, step_ms);
  // Back and forth from the far end: the drawer shows the second half backwards.
  o.anim.frame = frames;
}

bool object_is_animating(const map_object_record& o) { return o.anim.type > 0; }

bool object_is_usable(const map_object_record& o) {
  const object_type_record* t = type_of(o);
  // Only type categories 10-19 are usable, and an empty slot never is.
  return t && t->object_type >= 10 && t->object_type <= 19;
}

// Each of types 180-187 falls in exactly one of the front and back sets and exactly one of the
// left and right sets.
bool object_is_front_wall_piece(const map_object_record& o) { return type_in(o, {182, 183, 186, 187}); }
bool object_is_back_wall_piece(const map_object_record& o) { return type_in(o, {180, 181, 184, 185}); }
bool object_is_right_wall_piece(const map_object_record& o) { return type_in(o, {180, 183, 184, 187}); }
bool object_is_left_wall_piece(const map_object_record& o) { return type_in(o, {181, 182, 185, 186}); }

bool object_is_open_door(const map_object_record& o) { return type_in(o, {84, 85}) && o.blocks == 0; }

int16_t object_in_rect(const int_rect& r) {
  // Returns the lowest matching slot, or -1 when none overlaps.
  for (int16_t i = 0; i < map_object_slots; ++i)
    if (object_on_current_layer(map_objects[i]) && int_rects_overlap(map_objects[i].body.box, r)) return i;
  return -1;
}

void update_object_screen_rect(map_object_record& o) {
  const object_type_record* t = type_of(o);
  if (!t) return;
  // A move by (0,0) only re-seats the screen box on the current footprint before the adjustments
  // below.
  move_map_body_by(o.body, 0, 0);
  short_rect& s = o.body.screen_box;
  // The picture must cover at least the projected depth of its footprint.
  const int32_t d = static_cast<int32_t>(std::min<int64_t>(int_rect_height(o.body.box), largest_footprint) * 80 / 256);
  const int32_t h = rect_height(s);
  if (h < d) offset_rect(s, 0, -(d - h) / 2);
  offset_rect(s, t->in_space_offset_x, t->in_space_offset_y);
}

int16_t get_nearest_char_to_object(const map_object_record& o, int16_t radius, int16_t* out_distance, int16_t filter,
                                   bool sight) {
  const point c = int_rect_center(o.body.box);
  int16_t best = -1;
  int32_t best_tiles = 0;
  for (int16_t n = 0; n < creature_slots; ++n) {
    const creature_record& cr = creatures[n];
    if (!char_on_current_layer(cr)) continue;
    const int32_t dist = dist_approx(c.x, c.y, cr.body.position.x, cr.body.position.y);
    // The radius is in tiles (256 units each); a negative radius means no limit.
    if (radius >= 0 && dist > radius * 256) continue;
    bool wanted;
    switch (filter) {
      case 0:
      case 3:
      case 4: wanted = true; break;
      case 1: wanted = cr.attitude <= 3; break;
      case 2: wanted = cr.attitude > 9; break;
      case 5: wanted = char_is_pc(cr); break;
      default: wanted = false; break;
    }
    if (!wanted) continue;
    // Uses the creature's visibility of the object's tile, not the reverse.
    if (sight && get_char_tile_visibility(n, o.body.tile.x, o.body.tile.y) <= 0) continue;
    const int32_t tiles = dist / 256;
    // Keeps the creature that is the fewest whole tiles away; a tie keeps the earlier slot unless
    // the later one is within 63 units. E.g. creatures at 300 and 400 units are both 1 tile away,
    // so the first stays.
    if (best < 0 || tiles < best_tiles || dist <= 63) {
      best = n;
      best_tiles = tiles;
    }
  }
  // When no creature qualifies, *out_distance is left untouched.
  if (out_distance && best >= 0) *out_distance = static_cast<int16_t>(best_tiles);
  return best;
}

bool object_can_see_rect(const map_object_record& o, const int_rect& r) {
  const point from = int_rect_center(o.body.box);
  const point to = int_rect_center(r);
  // Sight runs from the centre of the object's box to the centre of r.
  return !line_is_blocked(from.x, from.y, to.x, to.y, 0, false, 0, 0);
}

int16_t get_obj_num_tools_needed(const map_object_record& o) {
  int16_t s = 0;
  for (int16_t stat : {36, 66, 81}) s = std::max(s, get_highest_stat(stat, nullptr));
  const int32_t d = o.tool_difficulty;
  // s is the highest value get_highest_stat returns for stats 36, 66 and 81; e.g. s=4 and
  // difficulty 12 need 12 / 5 = 2 tools, while difficulty 5 needs none.
  if (s + 1 >= d) return 0;
  return static_cast<int16_t>(d / (s + 1));
}

void broadcast_object_message(int32_t x, int32_t y, int16_t radius, int16_t message) {
  for (map_object_record& o : map_objects) {
    if (!object_on_current_layer(o)) continue;
    // Overwrites any message still pending on an object in range, so only the last broadcast
    // reaches it.
    if (dist_approx(o.body.position.x, o.body.position.y, x, y) <= radius * 256) o.pending_script_message = message;
  }
}

bool char_stands_on_object(int16_t creature, int16_t object) {
  if (creature < 0 || creature >= creature_slots || object < 0 || object >= map_object_slots) return false;
  const creature_record& c = creatures[creature];
  const map_object_record& o = map_objects[object];
  if (!char_on_current_layer(c) || !object_on_current_layer(o)) return false;
  const point centre = int_rect_center(c.body.box);
  // Only the centre of the creature's box has to lie inside the object's box, not the whole box.
  return point_in_int_rect(centre.x, centre.y, o.body.box);
}
