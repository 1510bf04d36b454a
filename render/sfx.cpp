#include "render/sfx.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "render/draw.h"
#include "render/nearby_effect_seam.h"
#include "world/sound.h"
#include "render/sprite_cache.h"
#include "render/text.h"
#include "world/char_slots.h"
#include "world/message_log.h"
#include "world/game_window.h"
#include "world/blockage.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/map_objects.h"
#include "world/pass_clock.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"

sfx_record sfx_table[sfx_slots]{};
constinit nearby_effect_seam_table nearby_effect_seam;

namespace {

constexpr int16_t sfx_bubble = 1000;
constexpr int16_t sfx_first_text = 1001;
constexpr int16_t sfx_last_text = 1005;
// A floating text lives this many steps (a bubble as many of its slower steps).
constexpr int16_t text_steps = 20;
// A new floating text waits until the one before it on the same owner has risen clear of it: a
// line of the captions' font and a pixel, one step a pixel. Seven steps, as first counted, let
// "+1 Strength" rise through "Active".
int16_t text_stagger() {
  const short_rect line = get_text_line_rect(short_rect{}, "0", text_top_left, get_game_text_size());
  return static_cast<int16_t>(rect_height(line) + 1);
}
constexpr size_t longest_floating_text = 39;
// A floating text starts this many pixels over its ground box and rises a pixel a step.
constexpr int16_t floating_text_start_rise = 15;

int16_t to16(int64_t v) { return static_cast<int16_t>(v); }

bool is_text(int16_t type) { return type >= sfx_bubble && type <= sfx_last_text; }
bool is_floating_text(int16_t type) { return type >= sfx_first_text && type <= sfx_last_text; }
bool valid_effect(int16_t type) { return type >= 0 && type < num_sfx_types; }

int32_t frames_of(const sfx_type_record& t) {
  return get_template_frame_count(t.graphic.template_num, t.graphic.sheet);
}

// The owner's mark that it has effects, so its drawer looks for them.
void mark_owner(int16_t who) {
  if (who_is_char(who))
    creatures[who].has_sfx = 1;
  else if (who_is_object(who))
    map_objects[who_object_slot(who)].has_sfx = 1;
}

// The area action of an effect at its step.
void run_sfx_action(const sfx_record& s, const sfx_type_record& t) {
  const int16_t amount = to16(t.amount_of_effect - roll_percent_of(t.amount_of_effect, 10));
  const point at = s.body.position;
  constexpr int16_t radius = 4, every_side = 2;
  switch (t.sfx_effect) {
    case 1: nearby_effect_seam.damage(at.x, at.y, radius, amount, 2, every_side); break;
    case 2: nearby_effect_seam.heal(at.x, at.y, radius, amount, every_side); break;
    case 7: nearby_effect_seam.damage(at.x, at.y, radius, amount, 6, every_side); break;
    case 8: nearby_effect_seam.damage(at.x, at.y, radius, amount, 1, every_side); break;
    default: break;
  }
}

// A floating text over a present creature; false (and a message) when it cannot be shown.
void float_text(int16_t slot, const char* text, int16_t colour) {
  if (!char_is_present(slot) || !text) return;
  if (std::strlen(text) > longest_floating_text) {
    print_message("Floating text too long.", 1);
    return;
  }
  if (colour < 0 || colour > 4) colour = 0;
  sfx_record* s = first_free_sfx();
  if (!s) return;
  const point p = creatures[slot].body.position;
  make_sfx(*s, to16(sfx_first_text + colour), slot, p.x, p.y, 0, text, floating_text_start_rise, 1);
}

}  // namespace

void init_sfx(sfx_record& s) {
  std::memset(static_cast<void*>(&s), 0, sizeof s);
  s.type = -1;
  s.owner = -1;
}

void construct_sfx_tables() {
  for (sfx_record& s : sfx_table) init_sfx(s);
}

sfx_record* first_free_sfx() {
  for (sfx_record& s : sfx_table)
    if (!record_in_use(s)) return &s;
  return nullptr;
}

bool sfx_is_animation(const sfx_record& s) { return record_in_use(s) && !is_text(s.type); }

void make_sfx(sfx_record& s, int16_t type, int16_t owner, int32_t x, int32_t y, int16_t count, const char* text,
              int16_t rise, int16_t mode) {
  if (record_in_use(s)) return;
  if (!is_text(type) && !valid_effect(type)) return;
  init_sfx(s);
  s.type = type;
  s.owner = who_is_char(owner) || who_is_object(owner) ? owner : -1;
  if (s.owner >= 0) mark_owner(s.owner);
  s.rise = rise;
  s.mode = mode;
  if (is_text(type)) {
    s.count = count;
    if (is_floating_text(type)) {
      const int16_t stagger = text_stagger();
      int16_t wait = 0;
      for (const sfx_record& o : sfx_table)
        if (&o != &s && is_floating_text(o.type) && o.owner == s.owner)
          wait = std::min<int16_t>(wait, to16(o.count - stagger));
      s.count = wait;
    }
    place_map_body(s.body, to16(x + 128), to16(y + 128), 64, 64, 64, 14);
    if (!rect_is_passable(s.body.box, nullptr, false)) place_map_body(s.body, to16(x), to16(y), 64, 64, 64, 14);
    s.next_step_time = loop_now + 32;
  } else {
    const sfx_type_record& t = sfx_types[type];
    const int16_t tn = t.graphic.template_num;
    const bool has_template = tn >= 0 && tn < num_graphic_templates;
    place_map_body(s.body, to16(x), to16(y), 64, 64, has_template ? graphic_templates[tn].icon_width : 0,
                   has_template ? graphic_templates[tn].icon_height : 0);
    s.next_step_time = loop_now + static_cast<uint32_t>(std::max<int16_t>(t.ms_per_step, 0));
    s.count = count;
    if (mode == 2 || mode == 3) s.rise = to16(s.rise + frames_of(t) * 50 / 6);
  }
  s.body.speed = 0;
  s.body.layer = static_cast<int16_t>(current_zone_layer());
  // Script procedures hand over script text: cut it to the field.
  std::snprintf(s.text, sizeof s.text, "%s", text ? text : "");
  place_sfx(s);
}

void tick_sfx(sfx_record& s, uint32_t now) {
  if (!record_in_use(s) || !time_reached(now, s.next_step_time)) return;
  s.count = to16(s.count + 1);
  if (is_text(s.type)) {
    s.next_step_time = now + (s.type == sfx_bubble ? 80 : 32);
    if (s.mode > 0 && s.count >= 0) s.rise = to16(s.rise + 1);
    if (s.count >= text_steps) remove_sfx(s);
    return;
  }
  if (!valid_effect(s.type)) {
    remove_sfx(s);
    return;
  }
  const sfx_type_record& t = sfx_types[s.type];
  s.next_step_time = now + static_cast<uint32_t>(std::max<int16_t>(t.ms_per_step, 0));
  // A graphic with no frames (a data fault) still ends after one step: an effect that never
  // ended would hold a fight's turn forever.
  if (s.count >= std::max<int32_t>(1, frames_of(t))) remove_sfx(s);
  if (s.count == 1 && t.sfx_sound >= 0) pc_heard_sound(t.sfx_sound, s.body.tile.x, s.body.tile.y);
  if (s.count == t.step_special_thing_on) run_sfx_action(s, t);
  if (s.mode == 1 && s.count >= 0) s.rise = to16(s.rise + 3);
  if (s.mode == 2 || s.mode == 3) s.rise = to16(s.rise - 8);
  place_sfx(s);
}

void place_sfx(sfx_record& s) {
  move_map_body_by(s.body, 0, 0);
  offset_rect(s.body.screen_box, 0, -s.rise);
}

void remove_sfx(sfx_record& s) {
  if (record_in_use(s)) s.type = -1;
}

namespace {

// The box a floating text's words stand over: its ground box. A word that would start low on its
// owner, over the health bar (which ends 8 pixels above the owner's feet) or the name under it,
// starts just above the bar instead and rises from there at its own pace, so no bar strikes
// through it and it never covers a name.
short_rect floating_text_ground(const sfx_record& s) {
  short_rect ground = s.body.screen_box;
  offset_rect(ground, 0, s.rise);
  if (s.owner >= 0 && who_ok(s.owner)) {
    const int32_t start_bottom = ground.top - floating_text_start_rise;
    const int32_t highest = get_who_screen_box(s.owner).bottom - 14;
    if (start_bottom > highest) offset_rect(ground, 0, to16(highest - start_bottom));
  }
  return ground;
}

}  // namespace

short_rect floating_text_rect(const sfx_record& s) {
  if (!record_in_use(s) || s.count < 0 || !is_floating_text(s.type) || s.body.layer != current_zone_layer())
    return short_rect{};
  // As draw_caption_over_point places the words.
  const short_rect ground = floating_text_ground(s);
  const int32_t w = measure_text_width(s.text);
  const int32_t centre = (ground.left + ground.right) / 2;
  const int32_t top = ground.top - (s.rise + 12);
  short_rect words;
  set_rect(words, to16(centre - w / 2), to16(top), to16(centre + w / 2), to16(top + 12));
  return words;
}

bool rect_crosses_floating_text(const short_rect& r) {
  for (const sfx_record& s : sfx_table) {
    const short_rect words = floating_text_rect(s);
    if (!rect_is_empty(words) && rects_overlap(words, r)) return true;
  }
  return false;
}

void draw_sfx(sfx_record& s) {
  if (!record_in_use(s) || s.count < 0) return;
  if (s.body.layer != current_zone_layer()) {
    remove_sfx(s);
    return;
  }
  if (is_text(s.type)) {
    // Captions take their rise themselves: measured from the ground box.
    if (is_floating_text(s.type)) {
      draw_caption_over_point(floating_text_ground(s), s.text, to16(s.rise + 12), to16(s.type - sfx_first_text));
    } else if (s.owner >= 0 && who_ok(s.owner)) {
      draw_caption_over_point(get_who_screen_box(s.owner), s.text, s.rise, 0);
    }
    return;
  }
  if (!valid_effect(s.type)) return;
  const sfx_type_record& t = sfx_types[s.type];
  const int16_t tn = t.graphic.template_num;
  if (tn < 0 || tn >= num_graphic_templates) return;
  const bool one_sheet = graphic_templates[tn].all_in_one_sheet != 0;
  graphic_spec g = t.graphic;
  if (one_sheet) g.sheet = 0;
  const int16_t index = get_sprite(g);
  if (index < 0) return;
  const sprite_entry& e = sprite_cache[index];
  // A template without frames on its sheet shows its first cell.
  const int32_t frames = std::max<int32_t>(1, frames_of(t));
  const int32_t f = s.count % frames;
  int16_t column = to16(f), row = one_sheet ? t.graphic.sheet : 0;
  if (template_has_frame_grid(tn)) {
    column = to16(f % 8);
    row = to16(row + f / 8);
  }
  draw_graphic_clipped(e.picture.get(), sprite_cell_rect(e, column, row), s.body.screen_box, window_rect, 1,
                       s.mode == 3 || s.mode == 4 ? 1 : 0, 0);
}

void run_sfx_on_who(int16_t who, int16_t sfx_type, int16_t count, int16_t spread) {
  if (!(who_is_char(who) || who_is_object(who)) || !who_on_current_layer(who)) return;
  if (sfx_type < 0 || sfx_type > 255) {
    add_log_line("Error: Tried to make sfx out of range.", log_kind_red);
    return;
  }
  const sfx_type_record& t = sfx_types[sfx_type];
  const int_rect box = get_who_box(who);
  const int32_t size = int_rect_width(box);
  const point base = get_who_loc(who);
  const int32_t height = get_who_screen_height(who);
  for (int16_t i = 0; i < count; ++i) {
    if (t.graphic.template_num >= 0) {
      int32_t rise = spread <= 0 ? get_ran(1, 0, 45) : 0;
      if (count == 1)
        rise = height * 3 / 4;
      else if (size >= 128 && (spread == 2 || spread == 3))
        rise += height / 3;
      int32_t x = base.x + size, y = base.y + size;
      if (count > 1) {
        const bool along_x = get_ran(1, 0, 1) == 0;
        (along_x ? x : y) -= get_ran(1, 0, 128);
        if (get_ran(1, 0, 1) == 0) (along_x ? y : x) -= 128;
      }
      if (sfx_record* s = first_free_sfx()) make_sfx(*s, sfx_type, who, x, y, to16(-i), "", to16(rise), spread);
    }
    if (t.particle_type >= 0 && who_is_char(who))
      place_particle(creatures[who], t.particle_type, t.particle_movement, 1, 0);
  }
}

void clear_sfx() {
  for (sfx_record& s : sfx_table) init_sfx(s);
}

bool sfx_actions_pending() {
  for (const sfx_record& s : sfx_table)
    if (record_in_use(s) && valid_effect(s.type) && sfx_types[s.type].sfx_effect > 0) return true;
  return false;
}

void remove_who_sfx(int16_t who, int16_t type) {
  for (sfx_record& s : sfx_table)
    if (record_in_use(s) && s.owner == who && s.type == type) remove_sfx(s);
}

void disown_sfx(int16_t who) {
  for (sfx_record& s : sfx_table)
    if (record_in_use(s) && s.owner == who) s.owner = -1;
}

void run_number_on_char(int16_t slot, int16_t number, int16_t colour) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", number);
  float_text(slot, text, colour);
}

void run_text_on_char(int16_t slot, const char* text, int16_t colour) { float_text(slot, text, colour); }

void run_num_text_on_char(int16_t slot, const char* prefix, int16_t number, const char* suffix, int16_t colour) {
  const std::string p = prefix ? prefix : "", q = suffix ? suffix : "";
  const std::string text = number == -1 ? p + q : p + std::to_string(number) + q;
  float_text(slot, text.c_str(), colour);
}

bool draw_owned_sfx(int16_t who, const int_rect& owner_box, bool in_front) {
  bool drawn = false;
  for (sfx_record& s : sfx_table) {
    if (!sfx_is_animation(s) || s.owner != who || s.type >= sfx_bubble) continue;
    if (int_rect_in_front(s.body.box, owner_box) != in_front) continue;
    draw_sfx(s);
    drawn = true;
  }
  return drawn;
}
