/*
 * Ground markers of the map (a destination ring and stain types 10-16) live in a fixed table of
 * slots. make_marker first clears an owner's older markers, then fills the first free slot, and
 * does nothing when every slot is taken. update_ground_markers counts lifetimes down each step.
 * draw_marker draws only markers on the current zone layer, with the ring's pulse frame and every
 * marker's alpha taken from the remaining lifetime.
 */
#include "render/markers.h"

#include <algorithm>
#include <cstring>

#include "render/draw.h"
#include "render/sprite_cache.h"
#include "world/game_window.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/tile_maps.h"
#include "world/zone.h"

marker_record marker_table[marker_slots]{};

namespace {

constexpr int16_t destination_ring = 2;
constexpr int16_t first_stain = 10, last_stain = 16;
constexpr int16_t stain_template = 34;
constexpr int16_t ring_picture = 300;

int16_t to16(int64_t v) { return static_cast<int16_t>(v); }
bool is_stain(int16_t type) { return type >= first_stain && type <= last_stain; }

void draw_ring(const marker_record& m) {
  const int16_t frame = marker_pulse_frame(m);
  short_rect src;
  // Ring frames sit side by side in 100 x 100 cells 101 pixels apart, starting at row 304; frame 2
  // takes x 203 to 303.
  set_rect(src, to16(1 + frame * 101), 304, to16(101 + frame * 101), 404);
  short_rect dest = src;
  center_rect_in(dest, m.body.screen_box);
  set_draw_alpha(marker_alpha(m));
  draw_graphic(interface_picture(ring_picture), src, dest, 1, 1, 0);
  reset_draw_state();
}

void draw_stain(const marker_record& m) {
  graphic_spec g;
  g.template_num = stain_template;
  g.sheet = 0;
  const int16_t index = get_sprite(g);
  if (index < 0) return;
  const sprite_entry& e = sprite_cache[index];
  short_rect dest = m.body.screen_box;
  offset_rect(dest, 0, -9);
  const zone_map& zm = current_zone_map();
  // Tile light shifts the zone's ambient tint: light 4 gives 4 x 3 - 12 = 0, leaving the ambient
  // as it is.
  const int16_t light = to16(get_tile_light(m.body.tile.x, m.body.tile.y) * 3 - 12);
  set_draw_tint(to16(zm.ambient[0] + light), to16(zm.ambient[1] + light), to16(zm.ambient[2] + light));
  set_draw_alpha(marker_alpha(m));
  // The stain type picks the cell column, type 10 the first through 16 the seventh.
  draw_graphic_clipped(e.picture.get(), sprite_cell_rect(e, to16(m.type - first_stain), 0), dest, window_rect, 1, 0, 0);
  reset_draw_state();
}

}  // namespace

void init_marker(marker_record& m) {
  // Every field is zeroed first, then -1 marks the record as having no type and no owner.
  std::memset(static_cast<void*>(&m), 0, sizeof m);
  m.type = -1;
  m.owner = -1;
}

void construct_marker_tables() {
  for (marker_record& m : marker_table) init_marker(m);
}

void place_marker(marker_record& m) { move_map_body_by(m.body, 0, 0); }

void set_marker(marker_record& m, int16_t type, int32_t x, int32_t y, const int_rect& box, int16_t owner,
                int16_t lifetime) {
  // A slot already in use is left untouched; make_marker only ever passes free ones.
  if (record_in_use(m)) return;
  init_marker(m);
  m.type = type;
  m.owner = owner;
  m.lifetime = lifetime;
  const int16_t w = to16(int_rect_width(box));
  int16_t sw = 0, sh = 0;
  if (type == destination_ring) {
    sw = 64;
    sh = 44;
  } else if (is_stain(type)) {
    sw = graphic_templates[stain_template].icon_width;
    sh = graphic_templates[stain_template].icon_height;
  }
  // The footprint is square, both sides the box width; the sprite size follows the type, and is 0
  // x 0 for any other type.
  place_map_body(m.body, to16(x), to16(y), w, w, sw, sh);
  m.body.layer = static_cast<int16_t>(current_zone_layer());
  m.body.speed = 0;
}

void make_marker(int16_t type, int32_t x, int32_t y, const int_rect& box, int16_t owner, int16_t lifetime) {
  // Markers of no one are not each other's: only an owner's older markers give way.
  if (owner >= 0)
    for (marker_record& m : marker_table)
      if (record_in_use(m) && m.owner == owner) init_marker(m);
  for (marker_record& m : marker_table)
    if (!record_in_use(m)) {
      set_marker(m, type, x, y, box, owner, lifetime);
      return;
    }
}

void place_ground_marker(int16_t slot, int32_t x, int32_t y, int16_t type, int16_t lifetime) {
  // A slot outside the creature table, or a creature off the current layer, places nothing.
  if (slot < 0 || slot >= creature_slots || !char_on_current_layer(creatures[slot])) return;
  const int_rect& b = creatures[slot].body.box;
  // The marker box has the creature's size, with its corner at (x, y).
  make_marker(type, x, y, make_int_rect(y, x, y + int_rect_height(b), x + int_rect_width(b)), slot, lifetime);
}

void remove_char_markers(int16_t slot) {
  for (marker_record& m : marker_table)
    if (record_in_use(m) && m.owner == slot) init_marker(m);
}

void update_ground_markers() {
  for (marker_record& m : marker_table) {
    if (!record_in_use(m)) continue;
    // Lifetime stops at 0; only rings are removed then, while stains stay.
    if (m.lifetime > 0) --m.lifetime;
    if (m.type == destination_ring && m.lifetime == 0) init_marker(m);
  }
}

void draw_marker(marker_record& m) {
  if (!record_in_use(m) || m.body.layer != current_zone_layer()) return;
  if (m.type == destination_ring)
    draw_ring(m);
  else if (is_stain(m.type))
    draw_stain(m);
}

// Lifetime 13 gives 6 mod 4 = 2, so the four frames repeat every eight steps.
int16_t marker_pulse_frame(const marker_record& m) { return to16((std::max<int16_t>(m.lifetime, 0) / 2) % 4); }

float marker_alpha(const marker_record& m) {
  // The ring fades over its last 16 steps; a new stain soaks in and then stays half seen.
  if (m.type == destination_ring) return m.lifetime < 16 ? m.lifetime * 0.8f / 16.0f : 0.8f;
  // A stain at lifetime 6 gives 0.125 and at lifetime 1 gives 0.4375, then it holds at 0.5 once
  // the lifetime reaches 0.
  if (is_stain(m.type)) return m.lifetime > 0 ? (8 - m.lifetime) / 16.0f : 0.5f;
  return 0.0f;
}
