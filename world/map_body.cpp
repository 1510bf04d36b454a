/*
 * Implements the map_body operations and the who-id queries. Every move goes through
 * move_map_body_by, which keeps the tile, the ground box and the screen box in step with the
 * position. Speed and facing changes recompute the per-step offsets from the direction vector. A
 * who-id is resolved by who_body to a creature's or map object's body, and each query then adds
 * that table's own checks for whether the thing is present, destroyed or on the current layer.
 */
#include "world/map_body.h"

#include <cstdlib>

#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/map_objects.h"

namespace {

// Keeps only the low 32 bits of a 64-bit sum, so box edges are computed without signed int32
// overflow.
int32_t wrap32(int64_t v) { return static_cast<int32_t>(v); }
int16_t to16(int64_t v) { return static_cast<int16_t>(v); }

// ---- coordinates ----------------------------------------------------------------------------
// Tiles, cells and the projection onto the screen come from the coordinates module.

point tile_of(int32_t x, int32_t y) { return world_to_tile(x, y); }

point cell_of(int32_t x, int32_t y) { return world_to_cell(x, y); }

short_rect screen_rect_of(const int_rect& box) { return world_rect_to_screen_rect(box); }

short_rect sprite_screen_rect(const int_rect& box, int16_t w, int16_t h) { return get_sprite_screen_rect(box, w, h); }

// ---- the tables behind who-ids --------------------------------------------------------------

const map_body* creature_body(int slot) { return &creatures[slot].body; }
bool creature_ok(int slot) { return char_ok(creatures[slot]); }
bool creature_on_current_layer(int slot) { return char_on_current_layer(creatures[slot]); }
const map_body* object_body(int slot) { return &map_objects[slot].body; }
bool object_in_use(int slot) { return object_exists(map_objects[slot]); }
bool object_destroyed(int slot) { return map_objects[slot].state != 0; }
bool object_on_layer(int slot) { return object_on_current_layer(map_objects[slot]); }

// The body of whatever the id names, in any state; nullptr for nothing.
const map_body* who_body(who_id who) {
  // A creature who-id is its own slot index, so no conversion is needed.
  if (who_is_char(who)) return creature_body(who);
  if (who_is_object(who)) return object_body(who_object_slot(who));
  return nullptr;
}

void recompute_step(map_body& body) { get_direction_vector(body.speed, body.direction, body.step_x, body.step_y); }

}  // namespace

// ---- map body operations --------------------------------------------------------------------

void init_map_body(map_body& body) { body = map_body{}; }

void place_map_body(map_body& body, int16_t x, int16_t y, int16_t w, int16_t d, int16_t sw, int16_t sh) {
  body.position = point{x, y};
  body.tile = tile_of(x, y);
  body.speed = 0;
  body.step_x = 0;
  body.step_y = 0;
  // The fields are listed as top, left, bottom, right, so the top-left corner is the position;
  // e.g. x=512, y=256, w=d=64 gives {256, 512, 320, 576}.
  body.box = int_rect{y, x, y + d, x + w};
  body.screen_box = sprite_screen_rect(body.box, sw, sh);
}

void move_map_body_by(map_body& body, int16_t dx, int16_t dy) {
  // The picture size is taken before the move so the re-seated screen box keeps it.
  const int32_t w = rect_width(body.screen_box);
  const int32_t h = rect_height(body.screen_box);
  offset_point(body.position, dx, dy);
  body.tile = tile_of(body.position.x, body.position.y);
  offset_int_rect(body.box, dx, dy);
  if (body.box.left != body.position.x || body.box.top != body.position.y) {
    // Something displaced the box: put it back under the body, same size.
    int32_t bw = int_rect_width(body.box), bh = int_rect_height(body.box);
    // The sums are done in 64 bits and then wrapped, so the rebuilt box keeps its width and height
    // without overflow.
    body.box = int_rect{body.position.y, body.position.x, wrap32(int64_t{body.position.y} + bh),
                        wrap32(int64_t{body.position.x} + bw)};
  }
  // The picture keeps its size and stands bottom-centred on the projected footprint.
  const short_rect p = screen_rect_of(body.box);
  // Centres the picture horizontally on the projected box; e.g. projected left 100, width 40 and
  // picture width 30 give left = 100 + 20 - 15 = 105, and the top sits h above the projected
  // bottom.
  const int32_t left = p.left + (rect_width(p) >> 1) - (w >> 1);
  body.screen_box = short_rect{to16(p.bottom - h), to16(left), p.bottom, to16(left + w)};
}

void move_map_body_to(map_body& body, int32_t x, int32_t y) {
  // The offset is worked out in 64 bits and then narrowed to the 16-bit deltas that
  // move_map_body_by takes.
  move_map_body_by(body, to16(int64_t{x} - body.position.x), to16(int64_t{y} - body.position.y));
}

void move_map_body_box_to(map_body& body, int32_t x, int32_t y) {
  move_map_body_by(body, to16(int64_t{x} - body.box.left), to16(int64_t{y} - body.box.top));
}

void set_map_body_speed(map_body& body, int16_t speed) {
  body.speed = speed;
  recompute_step(body);
}

void set_map_body_facing(map_body& body, int16_t direction) {
  // The double modulo maps negative indices too; e.g. with 64 directions, -1 becomes ((-1 % 64) +
  // 64) % 64 = 63.
  body.direction = static_cast<int16_t>(((direction % direction_count) + direction_count) % direction_count);
  recompute_step(body);
}

void head_map_body_to(map_body& body, int32_t x, int32_t y, int16_t speed) {
  body.direction = get_direction_to_point(body.position.x, body.position.y, x, y);
  body.speed = speed;
  recompute_step(body);
  const int64_t rest_x = int64_t{x} - body.position.x;
  const int64_t rest_y = int64_t{y} - body.position.y;
  // E.g. a step_x of 40 with only 25 units left is cut to 25, so the last step ends exactly on x.
  if (std::llabs(body.step_x) > std::llabs(rest_x)) body.step_x = to16(rest_x);
  if (std::llabs(body.step_y) > std::llabs(rest_y)) body.step_y = to16(rest_y);
}

int_rect get_map_body_next_box(const map_body& body) {
  int_rect next = body.box;
  offset_int_rect(next, body.step_x, body.step_y);
  return next;
}

point get_map_body_center(const map_body& body) { return int_rect_center(body.box); }

int16_t get_map_body_layer(const map_body& body) { return body.layer; }

// ---- who-ids --------------------------------------------------------------------------------

int16_t get_who_kind(who_id who) {
  if (who_is_char(who)) return 1;
  if (who_is_object(who)) return 2;
  return 0;
}

bool who_ok(who_id who) {
  if (who_is_char(who)) return creature_ok(who);
  if (who_is_object(who)) {
    int slot = who_object_slot(who);
    // A map object also needs state 0; any nonzero state counts as destroyed.
    return object_in_use(slot) && !object_destroyed(slot);
  }
  return false;
}

bool who_on_current_layer(who_id who) {
  if (who_is_char(who)) return creature_on_current_layer(who);
  if (who_is_object(who)) {
    int slot = who_object_slot(who);
    return !object_destroyed(slot) && object_on_layer(slot);
  }
  return false;
}

point get_who_loc(who_id who) {
  const map_body* body = who_body(who);
  return body != nullptr ? body->position : point{};
}

int32_t get_who_screen_height(who_id who) {
  const map_body* body = who_body(who);
  return body != nullptr ? rect_height(body->screen_box) : 0;
}

int_rect get_who_box(who_id who) {
  const map_body* body = who_body(who);
  if (body == nullptr) return int_rect{};
  // A destroyed object still returns its box here, because only in-use is checked, not the
  // destroyed state.
  bool present = who_is_char(who) ? creature_ok(who) : object_in_use(who_object_slot(who));
  return present ? body->box : int_rect{};
}

point get_who_center_cell(who_id who) {
  // Off the current layer the result is (0,0) even when the body exists.
  if (!who_on_current_layer(who)) return point{};
  point centre = int_rect_center(get_who_box(who));
  return cell_of(centre.x, centre.y);
}

short_rect get_who_screen_box(who_id who) {
  const map_body* body = who_body(who);
  return body != nullptr ? body->screen_box : short_rect{};
}
