#pragma once
// The position block of everything that stands on a zone map (creatures, map objects, floor
// items, missiles, effects, markers), and the who-id by which scripts, targets, clicks and
// effects name a creature or a map object.
//
// map_body sits inside records that are saved byte for byte (creature_record + 32,
// map_object_record + 12, item_record + 4, and the missile, effect and marker records), so its
// layout is part of those file formats.
#include <cstddef>
#include <cstdint>

#include "world/geometry.h"

struct map_body {
  point position;      // world units, 256 per tile
  point tile;          // position / 256, toward minus infinity
  int16_t layer = 0;   // zone layer 0 or 1
  int16_t speed = 0;   // world units per step
  int16_t step_x = 0;  // change per step
  int16_t step_y = 0;
  int16_t direction = 0;  // direction index 0-63
  uint8_t padding[2] = {0, 0};
  int_rect box;           // footprint on the ground; its top-left corner is the position
  short_rect screen_box;  // picture rectangle on the screen of the isometric view
};
static_assert(sizeof(map_body) == 52);
static_assert(offsetof(map_body, position) == 0);
static_assert(offsetof(map_body, tile) == 8);
static_assert(offsetof(map_body, layer) == 16);
static_assert(offsetof(map_body, speed) == 18);
static_assert(offsetof(map_body, step_x) == 20);
static_assert(offsetof(map_body, step_y) == 22);
static_assert(offsetof(map_body, direction) == 24);
static_assert(offsetof(map_body, padding) == 26);
static_assert(offsetof(map_body, box) == 28);
static_assert(offsetof(map_body, screen_box) == 44);

// The widest footprint the game gives anything, in world units a side: creature and object sizes
// are cut to 64-256 where they are defined, and everything else is 64 or its owner's size.
inline constexpr int32_t largest_footprint = 256;

// ---- map body operations --------------------------------------------------------------------

// All fields 0.
void init_map_body(map_body& body);
// Puts the body at (x, y) with a w x d footprint and an sw x sh picture standing on it; stops
// it (speed and step 0) and keeps its facing.
void place_map_body(map_body& body, int16_t x, int16_t y, int16_t w, int16_t d, int16_t sw, int16_t sh);
// Moves the position and the box, re-anchors a displaced box at the position, and re-seats the
// screen box; a move by (0,0) only re-seats the screen box after a change of picture size.
void move_map_body_by(map_body& body, int16_t dx, int16_t dy);
void move_map_body_to(map_body& body, int32_t x, int32_t y);
// Moves so that the box's top-left corner lands on (x, y).
void move_map_body_box_to(map_body& body, int32_t x, int32_t y);
// Stores the speed and recomputes the step along the facing.
void set_map_body_speed(map_body& body, int16_t speed);
// Stores the facing (any index taken modulo 64) and recomputes the step.
void set_map_body_facing(map_body& body, int16_t direction);
// Faces (x, y) at the given speed; a step longer than the remaining distance on an axis is cut
// to it, so the last step lands on the point.
void head_map_body_to(map_body& body, int32_t x, int32_t y, int16_t speed);
// Where the box will be after the next step.
int_rect get_map_body_next_box(const map_body& body);
point get_map_body_center(const map_body& body);
int16_t get_map_body_layer(const map_body& body);

// ---- who-ids --------------------------------------------------------------------------------
// 0-229 a creature slot (0-7 the party), 1000-1599 the map object of slot id - 1000, anything
// else nothing.

using who_id = int16_t;

constexpr int creature_slot_count = 230;
constexpr int map_object_slot_count = 600;
constexpr who_id first_object_who = 1000;
constexpr who_id last_object_who = first_object_who + map_object_slot_count - 1;

constexpr bool who_is_char(who_id who) { return who >= 0 && who < creature_slot_count; }
constexpr bool who_is_object(who_id who) { return who >= first_object_who && who <= last_object_who; }
constexpr int who_object_slot(who_id who) { return who - first_object_who; }
constexpr who_id object_who(int slot) { return static_cast<who_id>(first_object_who + slot); }

// 1 creature, 2 map object, 0 nothing (negative ids included).
int16_t get_who_kind(who_id who);

// A creature that is ok, or a map object in use and not destroyed.
bool who_ok(who_id who);
// A creature on the current layer, or an object not destroyed and on the current layer.
bool who_on_current_layer(who_id who);
// The body's position in any state; (0,0) for nothing.
point get_who_loc(who_id who);
// Height of the body's screen box; 0 for nothing.
int32_t get_who_screen_height(who_id who);
// World box of an ok creature or of an object in use; all zero otherwise.
int_rect get_who_box(who_id who);
// The 128-unit cell holding the centre of get_who_box; (0,0) unless on the current layer.
point get_who_center_cell(who_id who);
// The body's screen box in any state; all zero for nothing.
short_rect get_who_screen_box(who_id who);
