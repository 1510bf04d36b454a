/*
 * Draws map objects and items: objects on the map with their owned special effects, and items on
 * the floor, under the cursor, as icons and in inventory cells. Each draw takes one cell of a
 * picture from sprite_cache through get_sprite. Tinted draws clear the draw state afterward, and
 * highlighted object draws leave it untouched. get_object_icon_column turns an object's state and
 * animation frame into the column draw_object uses, and item cells pass hover descriptions to
 * item_description_seam.describe_hover.
 */
#include "render/object_drawing.h"

#include <algorithm>
#include <cstdio>

#include "render/draw.h"
#include "render/item_description_seam.h"
#include "render/map_drawing.h"
#include "render/sfx.h"
#include "render/sprite_cache.h"
#include "render/text.h"
#include "world/game_window.h"
#include "world/definitions.h"
#include "world/items.h"
#include "world/map_objects.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"

// Constant-initialised, so its entries are set before any dynamic initialisation could call
// through it.
constinit item_description_seam_table item_description_seam;

namespace {

// Object types 180-183 draw with the zone's first wall style and 184-187 with its second, taking
// the zone's wall template and colour adjustment.
constexpr int16_t first_wall_piece = 180, last_wall_piece = 187;

int16_t to16(int64_t v) { return static_cast<int16_t>(v); }

// The layer's ambient light plus the tile's light, per channel; remembered tiles darker.
void tile_tint(const point& tile, bool remembered_darker, int16_t out[3]) {
  const zone_map& m = current_zone_map();
  // Example: tile light 6 gives 6 x 3 - 12 = 6; a remembered tile gives -3, and ambient 10 per
  // channel then yields 16 or 7.
  int16_t light = to16(get_tile_light(tile.x, tile.y) * 3 - 12);
  // Explored tiles that are not visible now are drawn 9 darker.
  if (remembered_darker && tile_is_explored(static_cast<int>(tile.x), static_cast<int>(tile.y)) &&
      get_tile_visibility(tile.x, tile.y) == 0)
    light = to16(light - 9);
  for (int c = 0; c < 3; ++c) out[c] = to16(m.ambient[c] + light);
}

// The sheet of an existing item's inventory icon and, in src, its cell; null when the sheet
// cannot be had.
const sprite_entry* inventory_icon(const item_record& item, short_rect& src) {
  const item_type_record& t = item_types[item.type];
  graphic_spec g = t.graphic;
  g.sheet = 0;
  const int16_t index = get_sprite(g);
  if (index < 0) return nullptr;
  const sprite_entry& e = sprite_cache[index];
  // The type's sheet number becomes the row within sheet 0, and which_icon_inven becomes the
  // column.
  src = sprite_cell_rect(e, t.which_icon_inven, std::max<int16_t>(0, t.graphic.sheet));
  return &e;
}

}  // namespace

int16_t get_object_icon_column(const map_object_record& o) {
  // An out-of-range type gives column 0 rather than reading outside object_types.
  if (o.type < 0 || o.type >= num_object_types) return 0;
  const object_type_record& t = object_types[o.type];
  // State 0 is standing; any other state uses the destroyed icon and step count.
  const bool standing = o.state == 0;
  const int32_t base = standing ? o.icon : o.destroyed_icon;
  const int32_t steps = standing ? t.num_anim_steps : t.num_anim_steps_destroyed;
  const int32_t f = std::max<int16_t>(0, o.anim.frame);
  // When the object is not animating, the type's steps cycle from its icon. Reversed types play
  // back and forth, showing each end twice: with 3 steps, frames 0-5 give base + 0, 1, 2, 2, 1, 0.
  if (!object_is_animating(o) && steps >= 1) {
    if (steps == 1) return to16(base);
    if (!t.anim_in_reverse) return to16(base + f % steps);
    return to16(f % (2 * steps) < steps ? base + f % steps : base + steps - f % steps - 1);
  }
  // Frame counts come from data: counts below 1 count as 1.
  const int16_t sheet = object_is_animating(o) ? o.anim.sheet : t.graphic.sheet;
  const int32_t n = std::max<int16_t>(1, o.anim.frame_count);
  const int32_t d = std::max<int16_t>(1, get_template_frame_count(t.graphic.template_num, sheet));
  // Mode 2 always counts down; mode 1 counts up on its first pass and down once the frame reaches
  // n.
  const bool reversed = o.anim.mode == 2 || (o.anim.mode == 1 && f >= n);
  // The % d keeps the column within the template's frames. Example: n 4, mode 2 and frame 1 give 4
  // - 1 - 1 = 2.
  return to16(reversed ? (n - f % n - 1) % d : f % n % d);
}

void draw_object(map_object_record& o, bool highlight) {
  if (!object_exists(o) || !object_on_current_layer(o) || o.type >= num_object_types) return;
  const object_type_record& t = object_types[o.type];
  // Owned effects are looked up by who-id, and objects take the ids after first_object_who, in
  // slot order.
  const int16_t who = to16(first_object_who + o.slot);
  bool owned_drawn = false;
  // Effects are drawn in two passes, the false pass before the picture and the true pass after;
  // highlighting skips both.
  if (!highlight && o.has_sfx == 1) owned_drawn = draw_owned_sfx(who, o.body.box, false);

  graphic_spec g = t.graphic;
  int16_t effects = t.graphic.appearadj;
  if (o.type >= first_wall_piece && o.type <= last_wall_piece) {
    const int style = o.type <= 183 ? 0 : 1;
    const zone_map& m = current_zone_map();
    const int16_t wall = wall_style_template(m.wall_graphic[style]);
    if (wall >= 0) g.template_num = to16(wall + 1);
    effects = to16(effects + m.wall_coloradj[style]);
  }
  if (object_is_animating(o)) g.sheet = o.anim.sheet;
  int16_t row = 0;
  // All-in-one templates keep every sheet as a row of sheet 0, so the sheet number moves to the
  // row.
  if (g.template_num >= 0 && g.template_num < num_graphic_templates &&
      graphic_templates[g.template_num].all_in_one_sheet) {
    row = g.sheet;
    g.sheet = 0;
  }
  const int16_t index = get_sprite(g);
  if (index >= 0) {
    const sprite_entry& e = sprite_cache[index];
    const short_rect src = sprite_cell_rect(e, get_object_icon_column(o), std::max<int16_t>(0, row));
    // Highlight draws are untinted and leave the draw state as the caller set it.
    if (!highlight) {
      int16_t tint[3];
      tile_tint(o.body.tile, true, tint);
      set_draw_tint(tint[0], tint[1], tint[2]);
    }
    draw_graphic_with_effects(e.picture.get(), src, o.body.screen_box, game_area_rect, 1, highlight ? 1 : 0, 0,
                              effects);
    if (!highlight) reset_draw_state();
  }
  if (!highlight && o.has_sfx == 1) {
    owned_drawn = draw_owned_sfx(who, o.body.box, true) || owned_drawn;
    // When neither pass drew anything, has_sfx is cleared so later frames skip both lookups.
    if (!owned_drawn) o.has_sfx = 0;
  }
  // seen is set the first time the box is in the party's view, whether or not this draw is
  // highlighted.
  if (!o.seen && rect_in_party_view(o.body.box, true)) o.seen = 1;
}

void draw_object_debug_number(const map_object_record& o) {
  // The number is drawn only while the object's screen box lies inside the game area.
  if (!object_exists(o) || !rect_in_rect(o.body.screen_box, game_area_rect)) return;
  char text[24];
  std::snprintf(text, sizeof text, "Num = %d", o.slot);
  draw_text(o.body.screen_box, text, text_top_left, 9, 31, 31, 31);
}

void draw_floor_item(item_record& item) {
  if (!item_exists(item) || item_is_put_away(item)) return;
  const item_type_record& t = item_types[item.type];
  graphic_spec g = t.graphic;
  g.sheet = 0;
  const int16_t index = get_sprite(g);
  if (index < 0) return;
  const sprite_entry& e = sprite_cache[index];
  short_rect src = sprite_cell_rect(e, t.which_icon_ground, std::max<int16_t>(0, t.graphic.sheet));
  short_rect dest = item.body.screen_box;
  int16_t tint[3];
  // Floor items are tinted by light but get no remembered-tile darkening.
  tile_tint(item.body.tile, false, tint);
  set_draw_tint(tint[0], tint[1], tint[2]);
  const int16_t bounce = get_item_bounce(item);
  if (bounce > 0) {
    // A bouncing item turns 8 degrees per bounce step: bounce 50 gives 400 % 360 = 40 degrees.
    set_draw_rotation(static_cast<float>(bounce * 8 % 360));
    inset_rect(src, 1, 1);
    inset_rect(dest, 1, 1);
  }
  draw_graphic_with_effects(e.picture.get(), src, dest, game_area_rect, 1, 0, 0, t.graphic.appearadj);
  reset_draw_state();
}

void draw_dragged_item(item_record& item, int16_t x, int16_t y) {
  if (!item_exists(item)) return;
  short_rect src;
  const sprite_entry* e = inventory_icon(item, src);
  if (!e) return;
  short_rect dest;
  set_rect(dest, x, y, to16(x + 36), to16(y + 36));
  // Keeps the 36 x 36 icon inside the game area when the cursor is near an edge.
  move_rect_into(dest, game_area_rect);
  draw_graphic_with_effects(e->picture.get(), src, dest, game_area_rect, 1, 0, 0,
                            item_types[item.type].graphic.appearadj);
}

void draw_item_icon(const item_record& item, const short_rect& dest) {
  // No item_exists test here; only the type's range is checked before the icon is read.
  if (item.type < 0 || item.type >= num_item_types) return;
  short_rect src;
  if (const sprite_entry* e = inventory_icon(item, src))
    draw_graphic_with_effects(e->picture.get(), src, dest, window_rect, 1, 0, 0,
                              item_types[item.type].graphic.appearadj);
}

void draw_item_in_cell(const short_rect& window, item_record& item, const short_rect& cell, int16_t layout,
                       int16_t creature) {
  if (!item_exists(item)) return;
  const item_type_record& t = item_types[item.type];
  short_rect src;
  if (const sprite_entry* e = inventory_icon(item, src)) {
    short_rect dest;
    set_rect(dest, 0, 0, 36, 36);
    center_rect_in(dest, cell);
    // Layout 0 nudges the icon 3 right and 2 down within its cell.
    if (layout == 0) offset_rect(dest, 3, 2);
    draw_graphic_with_effects_in_window(window, e->picture.get(), src, dest, 1, 0, 0, t.graphic.appearadj);
  }
  char text[16];
  // Counts show only for types with charges that hold more than one.
  if (t.charges > 0 && item.amount > 1) {
    std::snprintf(text, sizeof text, "%d", item.amount);
    short_rect at = cell;
    // Wider numbers start further left: amount 25 starts 18 pixels left of the cell's right edge,
    // and 150 starts 30 left.
    at.left = to16(cell.right - 12 - (item.amount > 9 ? 6 : 0) - (item.amount >= 100 ? 12 : 0));
    at.top = to16(cell.bottom - 12);
    draw_outlined_text_in_window(window, at, text, text_top_left, 10, 0);
  }
  // Sell prices show only in layout 0 while a shop is open, and only when above 0.
  if (layout == 0 && ui_mode == ui_mode_shop) {
    const int16_t price = get_item_sell_price(item);
    if (price > 0) {
      std::snprintf(text, sizeof text, "%d", price);
      draw_outlined_text_in_window(window, cell, text, text_top_left, 12, 0);
    }
  }
  // The hover text gets the window's top-left corner as its origin, plus whether the cell uses
  // layout 0.
  item_description_seam.describe_hover(item, point{window.left, window.top}, cell, layout == 0, creature, 0);
}
