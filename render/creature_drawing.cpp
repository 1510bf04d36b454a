#include "render/creature_drawing.h"
#include "world/char_slots.h"
#include "world/mouseover.h"
#include "render/effect_drawing.h"
#include "world/utilities.h"

#include <algorithm>
#include <cstdio>

#include "kit/picture.h"

#include "world/attached_effects.h"
#include "render/draw.h"
#include "render/draw_list.h"
#include "render/sfx.h"
#include "render/sprite_cache.h"
#include "render/text.h"
#include "world/combat_turn.h"
#include "world/text_libraries.h"
#include "world/game_window.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/blockage.h"
#include "world/pass_clock.h"
#include "world/tile_maps.h"
#include "world/zone.h"

namespace {

constexpr int16_t sheet_standing = 0, sheet_walking = 1, sheet_dying = 5, sheet_stunned = 6;
constexpr int16_t interface_plate_picture = 301, interface_bar_picture = 133;
constexpr int16_t status_light = 24;

int16_t to16(int64_t v) { return static_cast<int16_t>(v); }

bool two_sided(int16_t sheet) { return sheet == 1 || sheet == 3 || sheet == 7; }

const creature_type_record* type_of(const creature_record& c) {
  return c.type >= 0 && c.type < num_creature_types ? &creature_types[c.type] : nullptr;
}

int16_t frames_on(int16_t tmpl, int16_t sheet) { return get_template_frame_count(tmpl, sheet); }

int16_t coloradj_of(const creature_record& c, const creature_type_record& t) {
  return c.coloradj_override >= 0 ? c.coloradj_override : t.graphic.coloradj;
}

short_rect make_rect(int32_t left, int32_t top, int32_t w, int32_t h) {
  short_rect r;
  set_rect(r, to16(left), to16(top), to16(left + w), to16(top + h));
  return r;
}

// The status tint (the first that applies) plus the light of the creature's tile.
void creature_tint(const creature_record& c, int16_t out[3]) {
  const int16_t* s = c.statuses;
  int16_t r = 0, g = 0, b = 0;
  if (s[13] > 0)
    g = b = -9;
  else if (s[11] > 0)
    r = -12;
  else if (s[14] > 0)
    r = g = -9;
  else if (s[12] > 0)
    r = b = -9;
  else if (s[0] > 0 || s[1] > 0 || s[2] > 0)
    r = b = -5;
  const zone_map& m = current_zone_map();
  const int16_t light = to16(get_tile_light(c.body.tile.x, c.body.tile.y) * 3 - 12);
  out[0] = to16(r + m.ambient[0] + light);
  out[1] = to16(g + m.ambient[1] + light);
  out[2] = to16(b + m.ambient[2] + light);
}

// Scaled creatures keep standing on their ground line.
void scale_on_ground(short_rect& src, short_rect& dest, int32_t scale) {
  if (scale == 100) return;
  inset_rect(src, 1, 1);
  inset_rect(dest, 1, 1);
  const float f = static_cast<float>(scale) / 100.0f;
  scale_rect(dest, f, f, 3);
}

// Where the creature's picture goes: its sheet, the cell's source rectangle and the screen
// rectangle it is drawn over, scaled on its ground line. The drawing and the hit test both
// read it, so a click finds a figure exactly where it shows.
struct placed_picture {
  creature_cell cell;
  const sprite_entry* entry = nullptr;
  short_rect src, dest;
};

// A cell of the given size placed over the creature: centred on its screen box, moved by its
// type's adjustment and scaled on its ground line, the source cut as the scaling cuts it.
void place_cell(const creature_record& c, const creature_type_record& t, int16_t cell_width, int16_t cell_height,
                short_rect& src, short_rect& dest) {
  dest = make_rect(0, 0, cell_width, cell_height);
  center_rect_in(dest, c.body.screen_box);
  offset_rect(dest, t.horiz_adjust, t.vert_adjust);
  int32_t scale = t.scaling;
  if (c.scaling != 0) scale = scale * c.scaling / 100;
  scale_on_ground(src, dest, scale);
}

bool place_creature_picture(int16_t slot, const creature_type_record& t, placed_picture& out) {
  const creature_record& c = creatures[slot];
  out.cell = choose_creature_cell(slot);
  graphic_spec g;
  g.template_num = get_char_template(c);
  g.sheet = out.cell.sheet;
  g.coloradj = coloradj_of(c, t);
  const int16_t index = get_sprite(g);
  if (index < 0) return false;
  out.entry = &sprite_cache[index];
  out.src = sprite_cell_rect(*out.entry, out.cell.column, out.cell.row);
  place_cell(c, t, out.entry->cell_width, out.entry->cell_height, out.src, out.dest);
  return true;
}

// Whether the point can lie on the creature's picture at all: inside the screen rectangle its
// cell covers, told from the template's cell size without choosing the cell or looking the sheet
// up in the cache, which the hit test would otherwise do for every figure on the map.
bool may_show_at(const creature_record& c, const creature_type_record& t, int32_t x, int32_t y) {
  int16_t width = 0, height = 0;
  if (!template_cell_size(get_char_template(c), width, height)) return true;
  short_rect src{}, dest{};
  if (t.scaling == 100 && (c.scaling == 0 || c.scaling == 100)) {
    // Unscaled, the cell is centred on the screen box and moved by the adjustment, as place_cell
    // places it; worked out here, since the test runs for every figure on the map.
    const short_rect& b = c.body.screen_box;
    const int32_t left = b.left + (b.right - b.left - width) / 2 + t.horiz_adjust;
    const int32_t top = b.top + (b.bottom - b.top - height) / 2 + t.vert_adjust;
    return x >= left && x < left + width && y >= top && y < top + height;
  }
  place_cell(c, t, width, height, src, dest);
  return point_in_rect(x, y, dest);
}

void draw_selection_plate(const creature_record& c) {
  const bool exploring = is_exploring() && get_selected_pc() == c.slot;
  const bool hovered = hovered_who == c.slot;
  const bool fighting = is_combat() && (active_combatant == c.slot || hovered);
  if (!exploring && !fighting) return;
  short_rect src;
  set_rect(src, 1, 165, 48, 199);
  const point centre = rect_center(c.body.screen_box);
  const short_rect dest = make_rect(centre.x - rect_width(src) / 2, c.body.screen_box.bottom + 9 - rect_height(src),
                                    rect_width(src), rect_height(src));
  if (exploring) {
    set_draw_alpha(0.5f);
    set_draw_tint(-10, -10, 0);
  } else {
    set_draw_alpha(hovered ? 1.0f : 0.6f);
    if (c.attitude > 9)
      set_draw_tint(0, -20, -20);
    else if (c.attitude >= 2)
      set_draw_tint(-20, 0, -20);
    else
      set_draw_tint(-20, -20, 0);
  }
  draw_graphic(interface_picture(interface_plate_picture), src, dest, 1, 0, 0);
  reset_draw_state();
}

void draw_health_bar(const creature_record& c, int16_t mode, int16_t horiz_offset) {
  if (!rect_in_rect(c.body.screen_box, window_rect)) return;
  const kit::picture* pict = interface_picture(interface_bar_picture);
  const int16_t src_top = c.attitude > 9 ? 194 : 184;
  const point centre = rect_center(c.body.screen_box);
  const short_rect bar = make_rect(centre.x - 14 + horiz_offset, c.body.screen_box.bottom - 12, 29, 4);
  // The pass that lays the bars over everything leaves out one that would strike through a
  // floating word (a neighbour's "Poisoned resisted." rising past a rat): the bar drawn at its
  // creature's depth stays, under the words.
  if (mode == creature_draw_bar_on_top && rect_crosses_floating_text(bar)) return;
  set_draw_alpha(mode == creature_draw_bar_on_top ? 0.6f : 1.0f);
  draw_graphic(pict, make_rect(1, src_top, 29, 4), bar, 0, 0, 0);
  // A creature without a maximum shows the empty bar.
  if (c.max_health > 0) {
    const int32_t health = std::clamp<int32_t>(c.health, 0, c.max_health);
    int32_t fill = health * (29 - 2) / c.max_health;
    if (health > 0) fill = std::max<int32_t>(fill, 1);
    if (fill > 0)
      draw_graphic(pict, make_rect(1, src_top + 5, fill, 4), make_rect(bar.left + 1, bar.top, fill, 4), 0, 0, 0);
  }
  reset_draw_state();
}

}  // namespace

creature_cell choose_creature_cell(int16_t slot) {
  creature_cell cell;
  if (slot < 0 || slot >= creature_slots) return cell;
  const creature_record& c = creatures[slot];
  const creature_type_record* t = type_of(c);
  if (!t) return cell;
  const anim_record& a = c.anim;
  const int16_t tmpl = get_char_template(c);
  const bool finishing = a.finishing != 0;
  int16_t sheet = finishing ? sheet_walking : a.sheet;
  const bool stunned =
      (c.statuses[14] > 0 || c.statuses[15] > 0) && !finishing && a.type < 1 && frames_on(tmpl, sheet_stunned) > 1;
  if (stunned) sheet = sheet_stunned;
  if (sheet < 0 || sheet >= num_template_animations) sheet = sheet_standing;
  const int16_t facing = to16(std::clamp<int16_t>(c.facing, 0, 7));
  const bool sided = two_sided(sheet);

  // The row of the facing; an invertible template draws facings 5-7 as 3-1 mirrored.
  int16_t row = 0;
  if (t->multiple_facings > 0) {
    row = facing;
    if (graphic_templates[std::max<int16_t>(tmpl, 0)].invertible_lr && tmpl >= 0) {
      static constexpr int16_t folded[8] = {0, 1, 2, 3, 4, 3, 2, 1};
      row = folded[facing];
      cell.mirror = facing > 4 ? 1 : 0;
    }
  }
  // A two-sided sheet holds facings 0-3 and the sheet after it 4-7, two rows to a facing. The
  // row decides the sheet, so that a mirrored facing never reaches a row above the first.
  if (sided) {
    if (row > 3 || (t->multiple_facings <= 0 && facing > 3)) sheet = to16(sheet + 1);
    row = to16((row % 4) * 2);
  }
  bool pair = sided;
  if (frames_on(tmpl, sheet) <= 0) {
    pair = false;
    if (a.sheet == sheet_dying || sheet == sheet_dying) cell.dying_faded = 1;
    sheet = sheet_standing;
    row = t->multiple_facings > 0 ? (sided ? to16(row / 2) : row) : 0;
  }
  cell.sheet = sheet;

  // Frame counts come from data: counts below 1 count as 1.
  const int32_t j = std::max<int16_t>(1, frames_on(tmpl, sheet));
  const int32_t count = std::max<int16_t>(1, a.frame_count);
  const int32_t f = std::max<int16_t>(0, a.frame);
  int32_t column;
  if (finishing) {
    column = std::max<int16_t>(0, a.finishing_frame) % j;
  } else if (a.type == 6) {
    column = f;
  } else if (a.type > 0) {
    const bool reversed = a.mode == 2 || (a.mode == 1 && f >= count);
    column = reversed ? (count - f % count - 1) % j : f % count % j;
  } else if (stunned) {
    column = std::min<int32_t>(2, j - 1);
  } else {
    column = f % (2 * j) < j ? f % j : j - f % j - 1;
  }
  if (pair) {
    if (column >= j / 2) {
      row = to16(row + 1);
      column -= j / 2;
    }
  }
  if (cell.dying_faded) column = 0;
  // A template drawn on one sheet keeps each of its sheets on a row of its own.
  if (tmpl >= 0 && tmpl < num_graphic_templates && graphic_templates[tmpl].all_in_one_sheet) {
    row = cell.sheet;
    cell.sheet = 0;
  }
  cell.row = std::max<int16_t>(0, row);
  cell.column = to16(std::max<int32_t>(0, column));
  return cell;
}

void draw_creature(int16_t slot, int16_t mode) {
  if (slot < 0 || slot >= creature_slots) return;
  creature_record& c = creatures[slot];
  if (!char_ok(c)) return;
  const creature_type_record* t = type_of(c);
  if (!t) return;
  const int16_t tmpl = get_char_template(c);
  const int16_t horiz_offset = tmpl >= 0 && tmpl < num_graphic_templates ? graphic_templates[tmpl].horiz_offset : 0;

  if (mode == creature_draw_bar_on_top || mode == creature_draw_bar) {
    if (is_combat()) draw_health_bar(c, mode, horiz_offset);
    return;
  }
  bool owned_drawn = false;
  if (mode == creature_draw_normal && c.has_sfx) owned_drawn = draw_owned_sfx(slot, c.body.box, false);

  placed_picture placed;
  if (!place_creature_picture(slot, *t, placed)) return;
  const creature_cell& cell = placed.cell;
  const sprite_entry& e = *placed.entry;
  const short_rect& src = placed.src;
  const short_rect& dest = placed.dest;
  const int16_t effects = c.appearadj_override > 0 ? c.appearadj_override : t->graphic.appearadj;

  if (mode == creature_draw_highlight) {
    set_draw_alpha(0.7f);
    draw_graphic_with_effects(e.picture.get(), src, dest, window_rect, 1, 1, cell.mirror, effects);
  } else {
    draw_selection_plate(c);
    for (const attached_effect_record& a : c.effects) draw_attached_effects(a, 1, c.body.box, c.body.screen_box);
    if (c.anim.type == 6) {
      set_draw_alpha(std::clamp(c.anim.frame / 8.0f, 0.0f, 1.0f));
    } else {
      int16_t tint[3];
      creature_tint(c, tint);
      set_draw_tint(tint[0], tint[1], tint[2]);
      scale_draw_alpha(get_fade_alpha(c.fade));
      if (cell.dying_faded) {
        const int32_t count = std::max<int16_t>(1, c.anim.frame_count);
        scale_draw_alpha(std::clamp(static_cast<float>(count - c.anim.frame) / count, 0.0f, 1.0f));
      }
    }
    draw_graphic_with_effects(e.picture.get(), src, dest, window_rect, 1, 0, cell.mirror, effects);
    if (is_combat() && active_combatant == slot && c.fade.kind == 0) {
      reset_draw_state();
      set_draw_alpha(ui_pulse / 256.0f);
      draw_graphic_with_effects(e.picture.get(), src, dest, window_rect, 1, 1, cell.mirror, effects);
    }
    reset_draw_state();
  }
  if (mode == creature_draw_normal && c.has_sfx) owned_drawn = draw_owned_sfx(slot, c.body.box, true) || owned_drawn;
  for (const attached_effect_record& a : c.effects) draw_attached_effects(a, 0, c.body.box, c.body.screen_box);
  if (mode == creature_draw_normal && !owned_drawn) c.has_sfx = 0;
  reset_draw_state();
}

void draw_creature_light(int16_t slot) {
  if (slot < 0 || slot >= party_slots || !current_zone_map().dark) return;
  const creature_record& c = creatures[slot];
  if (!char_ok(c) || c.statuses[status_light] < 0) return;
  const int16_t tmpl = get_char_template(c);
  short_rect r = c.body.screen_box;
  if (tmpl >= 0 && tmpl < num_graphic_templates) offset_rect(r, graphic_templates[tmpl].horiz_offset, 0);
  draw_light_pool(r, c.statuses[status_light] > 0 ? 4 : 2, 0.15f, 31, 31, 31);
}

namespace {

// Each line of a creature's hover label in turn: its strip, its words and its colour scheme.
// The name first, then (unless the names key is held) the statuses it suffers.
template <class F>
void for_each_label_line(int16_t slot, int16_t lower, F f) {
  if (slot < 0 || slot >= creature_slots || !char_ok(creatures[slot])) return;
  const creature_record& c = creatures[slot];
  const point centre = rect_center(c.body.screen_box);
  // The strip is as wide as a long name needs, centred under the creature.
  short_rect strip = make_rect(centre.x - 100, c.body.screen_box.bottom + lower, 200, 16);
  const int16_t scheme = c.attitude > 9 ? 2 : c.attitude < 4 ? 3 : 4;
  char name[sizeof c.name + 1];
  std::snprintf(name, sizeof name, "%.*s", static_cast<int>(sizeof c.name), c.name);
  f(strip, name, scheme);
  if (show_creature_names) return;
  int32_t step = 18;
  for (int16_t s = 0; s < status_count; ++s) {
    if (c.statuses[s] <= 0) continue;
    offset_rect(strip, 0, step);
    step = 15;
    char text[128];
    get_text_library_string(text, sizeof text, text_library_statuses, to16(s * 3));
    f(strip, text, int16_t{0});
  }
}

// The dark plate behind a label line: the words with their outline and a pixel more.
short_rect label_plate(const short_rect& strip, const char* text) {
  short_rect plate = get_text_line_rect(strip, text, text_centred, get_game_text_size());
  if (!rect_is_empty(plate)) inset_rect(plate, -3, -2);
  return plate;
}

}  // namespace

void draw_creature_hover_label(int16_t slot) { draw_creature_hover_label_lowered(slot, 0); }

// Each line stands on a dark plate: over the map's glows, a status's sparkles and the health bars
// of the creatures around, bare outlined words were hard to pick out.
void draw_creature_hover_label_lowered(int16_t slot, int16_t lower) {
  for_each_label_line(slot, lower, [](const short_rect& strip, const char* text, int16_t scheme) {
    const short_rect plate = label_plate(strip, text);
    if (!rect_is_empty(plate)) fill_rect(plate, 0, 0, 0, reading_box_alpha);
    draw_outlined_text(strip, text, text_centred, get_game_text_size(), scheme);
  });
}

short_rect get_creature_hover_label_rect(int16_t slot, int16_t lower) {
  short_rect all{};
  bool any = false;
  for_each_label_line(slot, lower, [&](const short_rect& strip, const char* text, int16_t) {
    const short_rect plate = label_plate(strip, text);
    if (rect_is_empty(plate)) return;
    all = any ? rect_union(all, plate) : plate;
    any = true;
  });
  return all;
}

void draw_creature_debug_label(int16_t slot, int16_t number) {
  if (slot < 0 || slot >= creature_slots) return;
  const creature_record& c = creatures[slot];
  if (!rect_in_rect(c.body.screen_box, window_rect)) return;
  short_rect line = make_rect(c.body.screen_box.left, c.body.screen_box.top + 9, 120, 10);
  char text[32];
  auto put = [&](const char* format, int value) {
    std::snprintf(text, sizeof text, format, value);
    draw_text(line, text, text_top_left, 9, 31, 31, 31);
    offset_rect(line, 0, 10);
  };
  if (number >= 0) put("Num = %d", number);
  put("Act = %d", c.action);
  put("Type = %d", c.anim.type);
  put("Targ = %d", c.target);
}

void draw_char_portrait(int16_t slot, const short_rect& window) {
  if (slot < 0 || slot >= creature_slots) return;
  const creature_record& c = creatures[slot];
  const creature_type_record* t = type_of(c);
  if (!t) return;
  graphic_spec g;
  g.template_num = get_char_template(c);
  g.sheet = 0;
  g.coloradj = coloradj_of(c, *t);
  const int16_t index = get_sprite(g);
  if (index < 0) return;
  const sprite_entry& e = sprite_cache[index];
  short_rect src = sprite_cell_rect(e, 0, t->multiple_facings > 0 ? 3 : 0);
  short_rect dest = make_rect((132 - e.cell_width) / 2 + 16, 61, e.cell_width, e.cell_height);
  if (e.cell_width > 100) {
    const int32_t cut = (e.cell_width - 100) / 2;
    inset_rect(src, cut, 0);
    inset_rect(dest, cut, 0);
  }
  short_rect frame;
  set_rect(frame, to16(dest.left - 4), to16(dest.top - 4), to16(dest.right + 10), to16(dest.bottom + 10));
  draw_border_box(window, frame, 1.0f, 1, 0);
  draw_border_box(window, frame, 1.0f, 1, 0);
  draw_graphic_in_window(window, e.picture.get(), src, dest, 1, 0, 0);
}

bool creature_shows_at(int16_t slot, int32_t x, int32_t y) {
  if (slot < 0 || slot >= creature_slots) return false;
  const creature_record& c = creatures[slot];
  const creature_type_record* t = type_of(c);
  if (!char_ok(c) || !t || !point_in_rect(x, y, window_rect) || !may_show_at(c, *t, x, y)) return false;
  placed_picture placed;
  if (!place_creature_picture(slot, *t, placed) || !placed.entry->picture) return false;
  const short_rect& d = placed.dest;
  const short_rect& s = placed.src;
  if (!point_in_rect(x, y, d)) return false;
  const int32_t dw = rect_width(d), dh = rect_height(d), sw = rect_width(s), sh = rect_height(s);
  if (dw < 1 || dh < 1 || sw < 1 || sh < 1) return false;
  int32_t across = (x - d.left) * sw / dw;
  if (placed.cell.mirror & 1) across = sw - 1 - across;
  const int32_t down = (y - d.top) * sh / dh;
  return placed.entry->picture->opaque_at(s.left + across, s.top + down);
}
