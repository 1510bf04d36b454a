#pragma once
// Map objects: doors, containers, levers, traps, wall pieces, lights and decorations of the
// current zone. 600 records saved raw with a game; who_id of object n is 1000 + n.
#include <cstddef>
#include <cstdint>

#include "world/animation.h"
#include "world/attached_effects.h"
#include "world/geometry.h"
#include "world/map_body.h"

inline constexpr int map_object_slots = map_object_slot_count;
inline constexpr int object_type_count = 370;

struct map_object_record {
  int16_t slot;
  int16_t type;    // object type 0-369; -1 not in use
  int16_t state;   // 0 standing, 1 destroyed
  int16_t blocks;  // its box blocks movement (and sight when its type says so)
  int16_t health;
  uint8_t pad10[2];
  map_body body;
  char script_name[16];
  int16_t reserved80;
  int16_t reserved82;
  int16_t act_at_distance;
  int16_t script_state;
  anim_record anim;
  int16_t memory_cells[10];
  int16_t pending_script_message;  // -1 none
  int16_t reserved146;
  fade_record fade;
  int16_t icon;  // current base icon (column) while standing
  int16_t destroyed_icon;
  uint8_t has_sfx;
  uint8_t walk_damage;  // d6 dealt to a PC standing on it
  int16_t tool_difficulty;
  attached_effect_record effects[attached_effect_slots];
  int16_t light_level;  // light radius in tiles
  int16_t seen;
  int16_t glow_type;
  int16_t glow_trans;
  int16_t glow_offset;
  int16_t reserved1154[6];
  uint8_t pad1166[2];
};
static_assert(sizeof(map_object_record) == 1168);
static_assert(offsetof(map_object_record, health) == 8);
static_assert(offsetof(map_object_record, body) == 12);
static_assert(offsetof(map_object_record, script_name) == 64);
static_assert(offsetof(map_object_record, act_at_distance) == 84);
static_assert(offsetof(map_object_record, anim) == 88);
static_assert(offsetof(map_object_record, memory_cells) == 124);
static_assert(offsetof(map_object_record, pending_script_message) == 144);
static_assert(offsetof(map_object_record, fade) == 148);
static_assert(offsetof(map_object_record, icon) == 176);
static_assert(offsetof(map_object_record, has_sfx) == 180);
static_assert(offsetof(map_object_record, walk_damage) == 181);
static_assert(offsetof(map_object_record, tool_difficulty) == 182);
static_assert(offsetof(map_object_record, effects) == 184);
static_assert(offsetof(map_object_record, light_level) == 1144);
static_assert(offsetof(map_object_record, glow_offset) == 1152);
static_assert(offsetof(map_object_record, slot) == 0);
static_assert(offsetof(map_object_record, type) == 2);
static_assert(offsetof(map_object_record, state) == 4);
static_assert(offsetof(map_object_record, blocks) == 6);
static_assert(offsetof(map_object_record, reserved80) == 80);
static_assert(offsetof(map_object_record, reserved82) == 82);
static_assert(offsetof(map_object_record, script_state) == 86);
static_assert(offsetof(map_object_record, reserved146) == 146);
static_assert(offsetof(map_object_record, destroyed_icon) == 178);
static_assert(offsetof(map_object_record, seen) == 1146);
static_assert(offsetof(map_object_record, glow_type) == 1148);
static_assert(offsetof(map_object_record, glow_trans) == 1150);
static_assert(offsetof(map_object_record, reserved1154) == 1154);

extern map_object_record map_objects[map_object_slots];

void construct_map_object_record(map_object_record& o);
void construct_map_object_tables();
void reset_object(map_object_record& o);

bool object_exists(const map_object_record& o);
// The object's type record; none when its type number is outside the table.
const struct object_type_record* type_of(const map_object_record& o);
bool object_on_current_layer(const map_object_record& o);
// The script name is cut to 14 characters and kept to file-name-safe characters.
bool init_object_of_type(map_object_record& o, int16_t type, int32_t x, int32_t y, int16_t state,
                         const char* script_name, int16_t layer);
void change_object_type(map_object_record& o, int16_t new_type);
void set_object_blockage(map_object_record& o, int16_t flag);
bool object_blocks_sight(const map_object_record& o);
void update_object_animation(map_object_record& o);
int16_t get_object_template(const map_object_record& o);
void run_object_animation(map_object_record& o, int16_t n, int16_t mode, int32_t step_ms);
void run_reverse_object_animation(map_object_record& o, int16_t n, int32_t step_ms);
bool object_is_animating(const map_object_record& o);
bool object_is_usable(const map_object_record& o);
bool object_is_front_wall_piece(const map_object_record& o);
bool object_is_back_wall_piece(const map_object_record& o);
bool object_is_right_wall_piece(const map_object_record& o);
bool object_is_left_wall_piece(const map_object_record& o);
bool object_is_open_door(const map_object_record& o);
// The first object on the current layer whose world box overlaps r, or -1.
int16_t object_in_rect(const int_rect& r);
void update_object_screen_rect(map_object_record& o);
// Radius in tiles (-1 any); filter 1 party side, 2 hostile, 5 PCs, 0/3/4 anyone, else no one.
int16_t get_nearest_char_to_object(const map_object_record& o, int16_t radius, int16_t* out_distance, int16_t filter,
                                   bool sight);
bool object_can_see_rect(const map_object_record& o, const int_rect& r);
int16_t get_obj_num_tools_needed(const map_object_record& o);
void broadcast_object_message(int32_t x, int32_t y, int16_t radius, int16_t message);
bool char_stands_on_object(int16_t creature, int16_t object);
