#include "render/draw_list.h"
#include "world/mouseover.h"
#include "world/utilities.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "render/creature_drawing.h"
#include "render/draw.h"
#include "render/markers.h"
#include "render/missiles.h"
#include "render/object_drawing.h"
#include "render/sfx.h"
#include "render/map_drawing.h"
#include "render/sprite_cache.h"
#include "world/settings.h"
#include "world/game_window.h"
#include "world/blockage.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/items.h"
#include "world/map_objects.h"
#include "world/pass_clock.h"
#include "world/tile_maps.h"
#include "world/zone.h"

int32_t draw_list_id[draw_list_size];
int32_t draw_list_kind[draw_list_size];
int32_t draw_list_depth[draw_list_size];
int_rect draw_list_box[draw_list_size]{};
uint8_t draw_list_fits_tile[draw_list_size];
int16_t draw_list_count = 0;
uint8_t draw_list_overflow = 0;
int32_t draw_list_last_exchanges = 0;
int32_t draw_list_last_repeat = 0;

namespace {

constexpr int16_t destination_ring = 2;
constexpr int16_t status_light = 24;
// How far above its tile the top of a tall wall may reach and still be drawn.
constexpr int16_t wall_reach_above = 50;
// The upper part of a tall wall piece stands this many pixels above its lower part.
constexpr int16_t upper_part_rise = 45;

short_rect make_rect(int32_t left, int32_t top, int32_t w, int32_t h) {
  short_rect r;
  set_rect(r, static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(left + w),
           static_cast<int16_t>(top + h));
  return r;
}

bool on_screen(const short_rect& r) { return rects_overlap(r, window_rect); }

bool explored_or_off(int32_t x, int32_t y) {
  return tile_is_explored_or_off_map(static_cast<int>(x), static_cast<int>(y));
}

// The list being built: a thing's tile, class and box.
struct builder {
  point view_tile;
  int32_t radius;
  int marker_items = 0;

  bool near(const point& tile) const { return dist_max_axis(tile.x, tile.y, view_tile.x, view_tile.y) <= radius; }
  bool full() const { return draw_list_count >= draw_list_size; }
  void add(int32_t id, int32_t depth_class, const point& tile, const int_rect& box, bool fits) {
    if (full()) return;
    const int i = draw_list_count++;
    draw_list_id[i] = id;
    draw_list_kind[i] = id / 1000;
    draw_list_depth[i] = depth_class * 1000000 + tile.x * 1000 + tile.y;
    draw_list_box[i] = box;
    draw_list_fits_tile[i] = fits ? 1 : 0;
  }
  void add_body(int32_t id, int32_t depth_class, const map_body& body, bool always_fits) {
    const point tile = world_to_tile(body.position.x, body.position.y);
    const bool fits = always_fits || int_rect_in_int_rect(body.box, get_tile_rect(tile.x, tile.y));
    add(id, depth_class, tile, body.box, fits);
  }
};

bool body_near(const builder& b, const map_body& body) {
  return b.near(world_to_tile(body.position.x, body.position.y));
}

// The box's span across the screen in world units (x - y): two things whose spans do not
// overlap cannot cover each other.
bool screen_spans_overlap(const int_rect& a, const int_rect& b) {
  const int64_t a_lo = int64_t{a.left} - a.bottom, a_hi = int64_t{a.right} - a.top;
  const int64_t b_lo = int64_t{b.left} - b.bottom, b_hi = int64_t{b.right} - b.top;
  return a_lo < b_hi && b_lo < a_hi;
}

bool is_creature(int i) { return draw_list_kind[i] == 7; }
bool is_object(int i) { return draw_list_kind[i] == 9; }
const map_object_record& object_of(int i) { return map_objects[draw_list_id[i] - draw_id_object]; }

// b lies behind a: b's bottom above a's bottom or b's right edge left of a's.
bool behind(const int_rect& b, const int_rect& a) { return b.bottom < a.bottom || b.right < a.right; }

const kit::picture* cached_picture(int16_t index) { return index < 0 ? nullptr : sprite_cache[index].picture.get(); }

// Draws the wall of tile (x, y); false when its sprite could not be had even by loading it.
bool draw_wall(int32_t x, int32_t y) {
  const zone_map& m = current_zone_map();
  const int16_t terrain = m.terrain[x][y];
  if (terrain <= 0 || terrain >= num_terrain_types || terrain_types[terrain].first_icon < 0) return true;
  const int16_t piece = autotile_wall_piece(x, y, terrain);
  const wall_sprite ws = choose_wall_sprite(x, y, piece);
  if (ws.template_num < 0) return true;
  const terrain_type_record& tr = terrain_types[piece];
  const graphic_template_record& tmpl = graphic_templates[ws.template_num];
  const int16_t w = tmpl.icon_width, h = tmpl.icon_height;
  // A template without a cell size names no picture.
  if (w <= 0 || h <= 0) return true;

  int32_t column = ws.column;
  if (tr.num_anim_steps > 1) column += (std::max<int16_t>(ui_phase, 0) / 32) % tr.num_anim_steps;
  graphic_spec g;
  g.template_num = ws.template_num;
  g.sheet = ws.sheet;
  g.coloradj = tr.graphic.coloradj;
  int32_t top = 1;
  if (tmpl.all_in_one_sheet) {
    top += (h + 1) * g.sheet;
    g.sheet = 0;
  }
  const short_rect src = make_rect((w + 1) * column + 1, top, w, h);

  const short_rect t = get_tile_screen_rect(x, y);
  const int32_t centre = (t.left + t.right) / 2;
  short_rect dest = make_rect(centre - w / 2, t.bottom - h, w, h);
  offset_rect(dest, tr.first_icon_offset_x, tr.first_icon_offset_y);

  const int16_t light = static_cast<int16_t>(get_tile_light(x, y) * 3 - 12);
  int16_t tint[3];
  for (int c = 0; c < 3; ++c) tint[c] = static_cast<int16_t>(m.ambient[c] + light);

  int16_t index = get_sprite(g);
  if (index < 0) {
    load_sprite(g, w, h);
    index = get_sprite(g);
    if (index < 0) return false;
  }
  const kit::picture* pict = cached_picture(index);

  const bool is_explored = tile_is_explored(static_cast<int>(x), static_cast<int>(y));
  const bool remembered = is_explored && get_tile_visibility(x, y) == 0;
  float alpha = 1.0f;
  if (remembered)
    for (int16_t& c : tint) c = static_cast<int16_t>(c - 9);
  else if (tr.graphic.appearadj == 1)
    alpha = 0.5f;
  auto draw_part = [&](const kit::picture* p, const short_rect& s, const short_rect& d) {
    set_draw_tint(tint[0], tint[1], tint[2]);
    set_draw_alpha(alpha);
    draw_graphic_with_effects(p, s, d, window_rect, 1, 0, 0, ws.effects);
    reset_draw_state();
  };
  draw_part(pict, src, dest);

  // The upper part of the tall pieces, from the first row of the same template.
  const bool tall = (piece >= 22 && piece <= 35) || (piece >= 57 && piece <= 70);
  if (tall) {
    graphic_spec up = g;
    int32_t up_column = ws.column;
    const bool even = piece % 2 == 0;
    if ((piece >= 22 && piece <= 23) || (piece >= 30 && piece <= 35) || (piece >= 63 && piece <= 64)) {
      up.sheet = 0;
      up_column = even ? 1 : 0;
    } else if ((piece >= 28 && piece <= 29) || (piece >= 57 && piece <= 58) || (piece >= 65 && piece <= 70)) {
      up.sheet = 0;
      up_column = even ? 0 : 1;
    } else {
      up.sheet = tmpl.all_in_one_sheet ? 0 : ws.sheet;
    }
    const int16_t up_index = get_sprite(up);
    if (const kit::picture* p = cached_picture(up_index)) {
      short_rect up_dest = dest;
      offset_rect(up_dest, 0, -upper_part_rise);
      draw_part(p, make_rect((w + 1) * up_column + 1, 1, w, h), up_dest);
    }
  }
  if (is_combat() && terrain == 230) {
    short_rect grid = t;
    offset_rect(grid, 0, -5);
    draw_grid_cell(grid, 2 * x, 2 * y);
    draw_grid_cell(grid, 2 * x + 1, 2 * y);
    draw_grid_cell(grid, 2 * x, 2 * y + 1);
    draw_grid_cell(grid, 2 * x + 1, 2 * y + 1);
  }
  short_rect fog = t;
  offset_rect(fog, -1, -1);
  draw_fog_edges(x, y, fog, 1);
  return true;
}

}  // namespace

namespace {

void clear_draw_entries() {
  for (int i = 0; i < draw_list_size; ++i) {
    draw_list_id[i] = draw_list_kind[i] = -1;
    draw_list_depth[i] = draw_depth_unset;
    draw_list_box[i] = int_rect{};
    draw_list_fits_tile[i] = 0;
  }
  draw_list_count = 0;
}

}  // namespace

void construct_draw_list_tables() {
  clear_draw_entries();
  draw_list_overflow = 0;
  draw_list_last_exchanges = 0;
  draw_list_last_repeat = 0;
}

int16_t autotile_wall_piece(int32_t x, int32_t y, int16_t piece) {
  auto un = [&](int32_t dx, int32_t dy) { return !explored_or_off(x + dx, y + dy); };
  // The pieces of the second wall style follow the same rules 35 numbers higher.
  const int16_t base = piece >= 42 && piece <= 46 ? 35 : 0;
  int16_t p = static_cast<int16_t>(piece - base);
  if (p == 11) p = un(-1, 0) ? 9 : un(1, 0) ? 7 : un(0, -1) ? 8 : un(0, 1) ? 10 : 11;
  if (p == 7) p = un(-1, 0) ? 1 : un(0, -1) ? 4 : un(0, 1) ? 3 : 7;
  if (p == 8) p = un(-1, 0) ? 5 : un(1, 0) ? 4 : un(0, 1) ? 2 : 8;
  if (p == 9) p = un(1, 0) ? 1 : un(0, -1) ? 5 : un(0, 1) ? 6 : 9;
  if (p == 10) p = un(1, 0) ? 3 : un(-1, 0) ? 6 : un(0, -1) ? 2 : 10;
  if (base == 0 && !(piece >= 7 && piece <= 11)) return piece;
  return static_cast<int16_t>(p + base);
}

wall_sprite choose_wall_sprite(int32_t x, int32_t y, int16_t piece) {
  return choose_wall_sprite(current_zone_map(), x, y, piece);
}

wall_sprite choose_wall_sprite(const zone_map& m, int32_t x, int32_t y, int16_t piece) {
  wall_sprite ws;
  if (piece <= 0 || piece >= num_terrain_types) return ws;
  const terrain_type_record& tr = terrain_types[piece];
  if (tr.first_icon < 0) return ws;
  ws.template_num = tr.graphic.template_num;
  ws.sheet = tr.graphic.sheet;
  ws.column = tr.first_icon;
  if (piece >= 1 && piece <= 70) {
    const int style = piece <= 35 ? 0 : 1;
    const int16_t p = static_cast<int16_t>(piece - 35 * style);
    int16_t t = wall_style_template(m.wall_graphic[style]);
    if (t >= 0 && p >= 16 && p <= 21) ++t;
    if (t >= 0 && p >= 30 && p <= 35) ++t;
    ws.template_num = t;
    ws.effects = m.wall_coloradj[style];
  }
  if (ws.template_num < 0 || ws.template_num >= num_graphic_templates) {
    ws.template_num = -1;
    return ws;
  }
  const int32_t v = (x + y) % 3;
  if (piece == 1 || piece == 22 || piece == 36 || piece == 57) {
    if (v == 0) ws.sheet = 3, ws.column = 1;
    if (v == 1) ws.sheet = 3, ws.column = 3;
  } else if (piece == 2 || piece == 23 || piece == 37 || piece == 58) {
    if (v == 0) ws.sheet = 3, ws.column = 0;
    if (v == 1) ws.sheet = 3, ws.column = 2;
  }
  return ws;
}

void build_draw_list() {
  view_center_tile = world_to_tile(view_center.x, view_center.y);
  for (creature_record& c : creatures)
    if (char_on_current_layer(c)) update_char_screen_rect(c);
  for (map_object_record& o : map_objects)
    if (object_on_current_layer(o)) update_object_screen_rect(o);
  for (item_record& item : floor_items)
    if (item_exists(item) && item_on_current_layer(item)) update_item_screen_rect(item);
  for (missile_record& m : missile_table)
    if (record_in_use(m)) place_missile(m);
  for (sfx_record& s : sfx_table)
    if (record_in_use(s)) place_sfx(s);
  for (marker_record& m : marker_table)
    if (record_in_use(m) && m.body.layer == current_zone_layer()) place_marker(m);

  // The overflow flag outlives the build: once a crowded scene overflowed, the optional
  // markers stay out until the cache reset of the next zone entry or load clears it.
  clear_draw_entries();
  const bool overflowed = draw_list_overflow != 0;
  builder b{view_center_tile, std::min<int32_t>(get_view_radius(), 30)};
  const int16_t layer = static_cast<int16_t>(current_zone_layer());

  // a. Ground markers.
  for (int16_t s = 0; s < marker_slots; ++s) {
    const marker_record* e = &marker_table[s];
    if (!record_in_use(*e) || e->body.layer != layer) continue;
    if (b.full() || b.marker_items >= draw_list_marker_item_cap) break;
    if (!body_near(b, e->body) || !on_screen(e->body.screen_box)) continue;
    const bool ring = e->type == destination_ring;
    if (overflowed && !ring) continue;
    if (!ring && !rect_in_party_view(e->body.box, false)) continue;
    b.add_body(draw_id_marker + s, depth_class_marker, e->body, true);
    ++b.marker_items;
  }
  // b. Floor items.
  for (int16_t s = 0; s < floor_item_count; ++s) {
    item_record& item = floor_items[s];
    if (!item_exists(item) || !item_on_current_layer(item) || item_is_put_away(item)) continue;
    if (b.full() || b.marker_items >= draw_list_marker_item_cap) break;
    if (!body_near(b, item.body) || !on_screen(item.body.screen_box)) continue;
    if (!rect_in_party_view(item.body.box, false)) continue;
    int16_t who = -1;
    const bool flat = rect_is_passable(item.body.box, &who, false);
    b.add_body(draw_id_item + s, flat ? depth_class_floor_item : depth_class_standing, item.body, true);
    ++b.marker_items;
  }
  // c. Map objects.
  for (int16_t s = 0; s < map_object_slots && !b.full(); ++s) {
    const map_object_record& o = map_objects[s];
    if (!object_on_current_layer(o) || o.type < 0 || o.type >= num_object_types) continue;
    if (!body_near(b, o.body) || !on_screen(o.body.screen_box)) continue;
    const point tile = world_to_tile(o.body.position.x, o.body.position.y);
    if (!tile_is_explored(static_cast<int>(tile.x), static_cast<int>(tile.y))) continue;
    if (!o.seen && !rect_in_party_view(o.body.box, true)) continue;
    const object_type_record& t = object_types[o.type];
    // Only a blocking object stands: intact, or destroyed but of a type that keeps blocking.
    // Keeping-blocking is a type default that most types leave set, so on its own it would make
    // every object stand, sconces and rugs included.
    const bool stands = (o.blocks && (o.state < 1 || t.block_move_when_destroyed)) || t.part_of_terrain;
    b.add_body(draw_id_object + s, stands ? depth_class_standing : depth_class_flat_object, o.body, true);
  }
  // d. Walls.
  const zone_map& m = current_zone_map();
  for (int32_t x = b.view_tile.x - b.radius; x <= b.view_tile.x + b.radius && !b.full(); ++x)
    for (int32_t y = b.view_tile.y - b.radius; y <= b.view_tile.y + b.radius && !b.full(); ++y) {
      if (!tile_in_range(x, y)) continue;
      const int16_t terrain = m.terrain[x][y];
      if (terrain <= 0 || terrain >= num_terrain_types) continue;
      if (!tile_is_explored(static_cast<int>(x), static_cast<int>(y))) continue;
      short_rect t = get_tile_screen_rect(x, y);
      t.top = static_cast<int16_t>(t.top - wall_reach_above);
      if (!on_screen(t)) continue;
      int_rect box = get_terrain_block_rect(terrain);
      offset_int_rect(box, x * 256, y * 256);
      const terrain_type_record& tr = terrain_types[terrain];
      const bool open = tr.blockage_type1 == 0 || int_rect_is_empty(tr.block_rect1);
      b.add(draw_id_wall + x * 1000 + y, open ? depth_class_open_wall : depth_class_standing, point{x, y}, box, true);
    }
  // e. Creatures.
  for (int16_t s = 0; s < creature_slots && !b.full(); ++s) {
    const creature_record& c = creatures[s];
    if (!char_on_current_layer(c) || !body_near(b, c.body)) continue;
    if (!rect_in_party_view(c.body.box, true)) continue;
    b.add_body(draw_id_creature + s, depth_class_standing, c.body, false);
  }
  // f. Missiles.
  for (int16_t s = 0; s < missile_slots && !b.full(); ++s) {
    const missile_record* e = &missile_table[s];
    if (!record_in_use(*e) || !on_screen(e->body.screen_box)) continue;
    if (!rect_in_party_view(e->body.box, false)) continue;
    b.add_body(draw_id_missile + s, depth_class_standing, e->body, false);
  }
  // g. Special effects and floating texts.
  for (int16_t s = 0; s < sfx_slots && !b.full(); ++s) {
    const sfx_record* e = &sfx_table[s];
    if (!record_in_use(*e) || !body_near(b, e->body)) continue;
    if (!rect_in_party_view(e->body.box, false)) continue;
    b.add_body(draw_id_sfx + s, e->type > 999 ? depth_class_floating_text : depth_class_standing, e->body, false);
  }
  if (draw_list_count > draw_list_overflow_count) draw_list_overflow = 1;
  sort_draw_list();
}

namespace {

// What the order of two entries depends on, gathered once per entry: the sort asks about
// thousands of pairs, and must_draw_before asks the same rules through it.
struct order_facts {
  int_rect box;
  int32_t depth_class = 0;
  bool creature = false, fits = false, item = false, wall = false;
  // Map objects only: an open door, a back or a front wall piece.
  bool open_door = false, back_wall_piece = false, front_wall_piece = false;
};

order_facts facts_of(int i) {
  order_facts f;
  f.box = draw_list_box[i];
  f.depth_class = draw_list_depth[i] / 1000000;
  f.creature = is_creature(i);
  f.fits = draw_list_fits_tile[i] != 0;
  f.item = draw_list_id[i] >= draw_id_item && draw_list_id[i] < draw_id_item + 1000;
  f.wall = draw_list_id[i] >= draw_id_wall;
  if (is_object(i)) {
    const map_object_record& o = object_of(i);
    f.open_door = object_is_open_door(o);
    f.back_wall_piece = object_is_back_wall_piece(o);
    f.front_wall_piece = object_is_front_wall_piece(o);
  }
  return f;
}

// True when b must be drawn before a.
bool draws_before(const order_facts& a, const order_facts& b) {
  if (b.depth_class < a.depth_class) return true;
  if (b.depth_class > a.depth_class) return false;
  const int_rect& box_a = a.box;
  const int_rect& box_b = b.box;
  // An open door covers a creature in its doorway.
  if (a.open_door && b.creature && b.fits && int_rects_overlap(box_a, box_b)) return true;
  if (int_rect_in_front(box_a, box_b)) return true;
  // An item lying inside a wall's box is drawn over the wall.
  if (a.item && b.wall && box_a.left >= box_b.left && box_a.right <= box_b.right && box_a.top >= box_b.top &&
      box_a.bottom <= box_b.bottom)
    return true;
  // A back wall piece behind a creature is drawn first; a creature behind a front wall piece
  // is drawn before the piece.
  if (((b.back_wall_piece && a.creature) || (b.creature && a.front_wall_piece)) && behind(box_b, box_a) &&
      int_rects_overlap(box_a, box_b))
    return true;
  return false;
}

}  // namespace

bool must_draw_before(int a, int b) { return draws_before(facts_of(a), facts_of(b)); }

namespace {

// The sort below leaves the list exactly as the plain exchange sort does, exchange count
// included: for each position s from the first, scan k = s + 1 upward, and when the entries at
// s and k are compared (equal depth keys or overlapping screen spans) and the one at k must be
// drawn before the one at s, exchange them and scan again from s + 1; stop after 60,000
// exchanges. Write e -> f for "e and f are compared and f must be drawn before e". Three facts
// make it fast without changing a single exchange:
//
// 1. e -> f depends only on the two entries (ids, kinds, boxes, keys, fits flags and the
//    objects they name, none of which the sort changes), never on where they stand. So every
//    pair is asked once, before anything moves, and `follows` lists for each entry e every f
//    with e -> f. The plain scan at s stops at the first position after s holding an f with
//    e -> f, where e stands at s: that is the least position after s among e's list, read
//    through `where` (each entry's position). A step costs e's list, not a scan of the list.
// 2. Exchanges only ever move position s and a later one, and s never goes back, so an entry
//    standing before s stays there for good and can never be the answer again: such entries
//    are dropped from a list once they make up a quarter of it.
// 3. While s stays put, the next step depends only on the arrangement (everything before s is
//    settled), so if an arrangement comes back, the exchanges between its two visits repeat
//    for ever and the sort can only end at the cap. The arrangement is hashed as it changes;
//    a returning hash is confirmed exactly by undoing the exchanges since, and then the sort
//    plays only the remainder of the cap's exchanges modulo the length of the round. (The
//    saved arrangement is renewed after 1, 2, 4, 8 ... steps, so a round is caught within a
//    few times its length of starting.)
struct sort_pairs {
  std::vector<int32_t> first, end;  // follows of e is list[first[e] .. end[e]); end shrinks
  std::vector<int16_t> list;
};

// Working storage kept between sorts: the list is rebuilt whenever the world tick moved
// anything, and fresh buffers of this size cost more than the sort itself.
struct sort_buffers {
  struct span {
    int64_t lo, hi;
    int16_t entry;
  };
  std::vector<span> spans;
  std::vector<order_facts> facts;
  std::vector<int16_t> by_depth;
  std::vector<std::pair<int16_t, int16_t>> pairs;  // (e, f): e -> f
  sort_pairs follows;
  std::vector<int16_t> at, where, steps, scratch;
};
sort_buffers buffers;

void find_sort_pairs(int n) {
  sort_buffers& b = buffers;
  const size_t count = static_cast<size_t>(n);
  b.spans.resize(count);
  b.facts.resize(count);
  for (int i = 0; i < n; ++i) {
    const int_rect& r = draw_list_box[i];
    b.spans[static_cast<size_t>(i)] = {int64_t{r.left} - r.bottom, int64_t{r.right} - r.top, static_cast<int16_t>(i)};
    b.facts[static_cast<size_t>(i)] = facts_of(i);
  }
  std::sort(b.spans.begin(), b.spans.end(), [](const auto& x, const auto& y) { return x.lo < y.lo; });
  b.pairs.clear();
  auto test = [](int16_t e, int16_t f) {
    const order_facts& fe = b.facts[static_cast<size_t>(e)];
    const order_facts& ff = b.facts[static_cast<size_t>(f)];
    // Different classes settle it one way without looking at the boxes.
    if (fe.depth_class != ff.depth_class) {
      if (ff.depth_class < fe.depth_class)
        b.pairs.emplace_back(e, f);
      else
        b.pairs.emplace_back(f, e);
      return;
    }
    if (draws_before(fe, ff)) b.pairs.emplace_back(e, f);
    if (draws_before(ff, fe)) b.pairs.emplace_back(f, e);
  };
  for (size_t i = 0; i < count; ++i)
    for (size_t j = i + 1; j < count && b.spans[j].lo < b.spans[i].hi; ++j)
      if (b.spans[i].lo < b.spans[j].hi) test(b.spans[i].entry, b.spans[j].entry);
  // Equal depth keys are compared even when the spans miss each other.
  b.by_depth.resize(count);
  for (int i = 0; i < n; ++i) b.by_depth[static_cast<size_t>(i)] = static_cast<int16_t>(i);
  std::sort(b.by_depth.begin(), b.by_depth.end(),
            [](int16_t x, int16_t y) { return draw_list_depth[x] < draw_list_depth[y]; });
  for (size_t i = 0; i < count; ++i)
    for (size_t j = i + 1; j < count && draw_list_depth[b.by_depth[j]] == draw_list_depth[b.by_depth[i]]; ++j)
      if (!screen_spans_overlap(draw_list_box[b.by_depth[i]], draw_list_box[b.by_depth[j]]))
        test(b.by_depth[i], b.by_depth[j]);
  sort_pairs& out = b.follows;
  out.first.assign(count + 1, 0);
  for (const auto& p : b.pairs) ++out.first[static_cast<size_t>(p.first) + 1];
  for (size_t i = 0; i < count; ++i) out.first[i + 1] += out.first[i];
  out.list.resize(b.pairs.size());
  out.end.assign(out.first.begin(), out.first.end() - 1);
  for (const auto& p : b.pairs) out.list[static_cast<size_t>(out.end[static_cast<size_t>(p.first)]++)] = p.second;
}

// An arrangement's hash: the sum over positions p of key[p] x key[entry at p] (64-bit keys,
// wrapping), so an exchange updates it with four products. Two arrangements that differ by
// an exchange of e and f at p and q differ by (key[p] - key[q]) x (key[e] - key[f]).
// Built by the compiler: no program pays for the table at start-up.
struct arrangement_keys {
  uint64_t key[draw_list_size] = {};
  constexpr arrangement_keys() {
    uint64_t x = 0x2545f4914f6cdd1dull;
    for (uint64_t& k : key) {
      x += 0x9e3779b97f4a7c15ull;
      uint64_t z = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
      z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
      k = z ^ (z >> 31);
    }
  }
};
constexpr arrangement_keys keys;

uint64_t placement_hash(int position, int entry) { return keys.key[position] * keys.key[entry]; }

// The exchanges played on a permutation: at[position] = entry, where[entry] = position.
struct exchange_play {
  std::vector<int16_t>& at;
  std::vector<int16_t>& where;
  sort_pairs& follows;
  uint64_t hash = 0;

  exchange_play(int n, sort_buffers& b) : at(b.at), where(b.where), follows(b.follows) {
    at.resize(static_cast<size_t>(n));
    where.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      at[static_cast<size_t>(i)] = where[static_cast<size_t>(i)] = static_cast<int16_t>(i);
      hash += placement_hash(i, i);
    }
  }
  void exchange(int s, int k) {
    const int16_t e = at[static_cast<size_t>(s)], f = at[static_cast<size_t>(k)];
    hash -= placement_hash(s, e) + placement_hash(k, f);
    hash += placement_hash(s, f) + placement_hash(k, e);
    at[static_cast<size_t>(s)] = f, at[static_cast<size_t>(k)] = e;
    where[static_cast<size_t>(f)] = static_cast<int16_t>(s), where[static_cast<size_t>(e)] = static_cast<int16_t>(k);
  }
  // The first position after s holding an entry that the entry at s follows; n when none.
  // Entries standing before s are dropped from the list once they make up a good part of it
  // (the entry at s itself is never in its own list).
  int next_exchange(int s) {
    const size_t e = static_cast<size_t>(at[static_cast<size_t>(s)]);
    int16_t* list = follows.list.data();
    const int16_t* place = where.data();
    const int32_t begin = follows.first[e], end = follows.end[e];
    // The distance of the nearest position past s + 1; positions before s wrap round to more
    // than any distance in the list.
    uint32_t nearest = UINT32_MAX;
    int32_t settled = 0;
    for (int32_t p = begin; p < end; ++p) {
      const int w = place[list[p]];
      settled += w < s;
      nearest = std::min(nearest, static_cast<uint32_t>(w - s - 1));
    }
    if (settled * 4 > end - begin) {
      int32_t kept = begin;
      for (int32_t p = begin; p < end; ++p)
        if (place[list[p]] > s) list[kept++] = list[p];
      follows.end[e] = kept;
    }
    const int n = static_cast<int>(at.size());
    return nearest < static_cast<uint32_t>(n) ? s + 1 + static_cast<int>(nearest) : n;
  }
  // True when undoing the exchanges (s, steps[t]) for t from the last down to `since` gives
  // back the arrangement as it stands: the arrangement has come back.
  bool returned(int s, const std::vector<int16_t>& steps, size_t since, std::vector<int16_t>& scratch) const {
    scratch[static_cast<size_t>(s)] = at[static_cast<size_t>(s)];
    for (size_t t = since; t < steps.size(); ++t)
      scratch[static_cast<size_t>(steps[t])] = at[static_cast<size_t>(steps[t])];
    for (size_t t = steps.size(); t-- > since;)
      std::swap(scratch[static_cast<size_t>(s)], scratch[static_cast<size_t>(steps[t])]);
    if (scratch[static_cast<size_t>(s)] != at[static_cast<size_t>(s)]) return false;
    for (size_t t = since; t < steps.size(); ++t)
      if (scratch[static_cast<size_t>(steps[t])] != at[static_cast<size_t>(steps[t])]) return false;
    return true;
  }
};

// Moves every entry to the position the permutation gives it: position i takes the entry
// that stood at at[i].
void apply_order(const std::vector<int16_t>& at) {
  const int n = static_cast<int>(at.size());
  int32_t ids[draw_list_size], kinds[draw_list_size], depths[draw_list_size];
  int_rect boxes[draw_list_size];
  uint8_t fits[draw_list_size];
  std::copy_n(draw_list_id, n, ids), std::copy_n(draw_list_kind, n, kinds);
  std::copy_n(draw_list_depth, n, depths), std::copy_n(draw_list_box, n, boxes);
  std::copy_n(draw_list_fits_tile, n, fits);
  for (int i = 0; i < n; ++i) {
    const int from = at[static_cast<size_t>(i)];
    draw_list_id[i] = ids[from], draw_list_kind[i] = kinds[from], draw_list_depth[i] = depths[from];
    draw_list_box[i] = boxes[from], draw_list_fits_tile[i] = fits[from];
  }
}

}  // namespace

void sort_draw_list() {
  const int n = draw_list_count;
  draw_list_last_repeat = 0;
  draw_list_last_exchanges = 0;
  if (n < 2) return;
  find_sort_pairs(n);
  exchange_play play(n, buffers);
  std::vector<int16_t>& steps = buffers.steps;  // the k of each exchange at the current s
  buffers.scratch.resize(static_cast<size_t>(n));
  int32_t exchanges = 0;
  bool capped = false;
  for (int s = 0; s + 1 < n && !capped; ++s) {
    steps.clear();
    uint64_t saved_hash = play.hash;
    size_t saved_at = 0, saved_span = 1;
    while (true) {
      const int k = play.next_exchange(s);
      if (k == n) break;
      play.exchange(s, k);
      steps.push_back(static_cast<int16_t>(k));
      if (++exchanges > draw_list_max_exchanges) {
        capped = true;
        break;
      }
      if (play.hash == saved_hash && play.returned(s, steps, saved_at, buffers.scratch)) {
        // The exchanges since saved_at repeat for ever: play out the cap's remainder.
        const size_t round = steps.size() - saved_at;
        const size_t rest = static_cast<size_t>(draw_list_max_exchanges + 1 - exchanges) % round;
        for (size_t t = 0; t < rest; ++t) play.exchange(s, steps[saved_at + t]);
        exchanges = draw_list_max_exchanges + 1;
        draw_list_last_repeat = static_cast<int32_t>(round);
        capped = true;
        break;
      }
      if (steps.size() - saved_at == saved_span) {
        saved_hash = play.hash, saved_at = steps.size();
        saved_span *= 2;
      }
    }
  }
  draw_list_last_exchanges = exchanges;
  apply_order(play.at);
}

void draw_sorted_list() {
  for (int i = 0; i < draw_list_size; ++i) {
    const int32_t id = draw_list_id[i];
    if (id < 0) continue;
    if (id >= draw_id_wall) {
      const int32_t x = (id - draw_id_wall) / 1000, y = (id - draw_id_wall) % 1000;
      if (!tile_in_range(x, y)) continue;
      if (!draw_wall(x, y)) return;
      continue;
    }
    const int16_t slot = static_cast<int16_t>(id % 1000);
    switch (draw_list_kind[i]) {
      case 7:
        if (slot < creature_slots && on_screen(creatures[slot].body.screen_box)) {
          draw_creature(slot, creature_draw_normal);
          if (is_combat()) draw_creature(slot, creature_draw_bar);
        }
        break;
      case 8:
        if (slot < missile_slots && on_screen(missile_table[slot].body.screen_box)) draw_missile(missile_table[slot]);
        break;
      case 9:
        if (slot < map_object_slots && on_screen(map_objects[slot].body.screen_box))
          draw_object(map_objects[slot], false);
        break;
      case 10:
        if (slot < sfx_slots && on_screen(sfx_table[slot].body.screen_box) &&
            (sfx_table[slot].owner < 0 || sfx_table[slot].type > 999))
          draw_sfx(sfx_table[slot]);
        break;
      case 11:
        if (slot < floor_item_count && on_screen(floor_items[slot].body.screen_box)) draw_floor_item(floor_items[slot]);
        break;
      case 12:
        if (slot < marker_slots && on_screen(marker_table[slot].body.screen_box)) draw_marker(marker_table[slot]);
        break;
      default: break;
    }
  }
  draw_light_pools();
}

short_rect light_pool_source(int16_t index) {
  static constexpr int16_t sources[10][4] = {
      {1, 1, 80, 80},    {0, 0, 0, 0},       {1, 81, 160, 240},    {161, 1, 400, 240},   {1, 241, 320, 560},
      {113, 1, 160, 33}, {126, 34, 160, 57}, {321, 321, 368, 368}, {321, 241, 350, 270}, {144, 58, 160, 69}};
  short_rect r;
  if (index < 0 || index > 9) return r;
  set_rect(r, sources[index][0], sources[index][1], sources[index][2], sources[index][3]);
  return r;
}

void draw_light_pool(const short_rect& r, int16_t index, float alpha, int16_t red, int16_t green, int16_t blue) {
  if (settings.words[sw_graphics_detail] >= 1) return;
  const short_rect src = light_pool_source(index);
  if (rect_is_empty(src)) return;
  short_rect dest = src;
  center_rect_in(dest, r);
  set_draw_tint(red, green, blue);
  set_draw_alpha(alpha);
  draw_graphic_clipped(interface_picture(135), src, dest, window_rect, 1, 0, 0);
  reset_draw_state();
}

void draw_light_pools() {
  for (int i = 0; i < draw_list_size; ++i) {
    if (draw_list_kind[i] != 9) continue;
    const map_object_record& o = object_of(i);
    if (o.state != 0 || o.glow_type < 0) continue;
    short_rect r = o.body.screen_box;
    offset_rect(r, 0, -o.glow_offset);
    draw_light_pool(r, static_cast<int16_t>(o.glow_type % 10), o.glow_trans / 100.0f, 0, 0, 0);
  }
  if (!current_zone_map().dark) return;
  for (int16_t s = 0; s < party_slots; ++s) {
    const creature_record& c = creatures[s];
    if (char_ok(c) && char_on_current_layer(c) && c.statuses[status_light] > 0) draw_creature_light(s);
  }
  for (int i = 0; i < draw_list_size; ++i) {
    if (draw_list_kind[i] != 9) continue;
    const map_object_record& o = object_of(i);
    if (o.light_level <= 0 || o.glow_type >= 0) continue;
    draw_light_pool(o.body.screen_box, static_cast<int16_t>(std::min<int16_t>(o.light_level, 3)), 0.5f, 0, 0, 0);
  }
}

void draw_offscreen_arrows() {
  if (!is_exploring() && !is_combat()) return;
  const short_rect& g = game_area_rect;
  const int16_t layer = static_cast<int16_t>(current_zone_layer());
  auto present = [&](const creature_record& c) { return char_ok(c) && c.body.layer == layer; };
  for (int16_t s = 0; s < creature_slots; ++s) {
    const creature_record& c = creatures[s];
    if (!present(c) || c.attitude <= 9 || !rect_in_party_view(c.body.box, false)) continue;
    if (rects_overlap(c.body.screen_box, g)) continue;
    const point centre = rect_center(c.body.screen_box);
    const int32_t cx = centre.x, cy = centre.y;
    const int32_t T = g.top, L = g.left, B = g.bottom, R = g.right;
    int16_t d;
    int32_t l, t, r, bt;
    auto at = [&](int16_t dir, int32_t a, int32_t b2, int32_t c2, int32_t d2) {
      d = dir, l = a, t = b2, r = c2, bt = d2;
    };
    if (cx < L && cy < T)
      at(1, 0, 0, 42, 32);
    else if (cx < L && cy > B)
      at(3, 0, B - 32, 42, B);
    else if (cx > R && cy > B)
      at(5, R - 42, B - 32, R, B);
    else if (cx > R && cy < T)
      at(7, R - 42, 0, R, 32);
    else if (cy < T)
      at(0, cx - 21, 0, cx + 21, 32);
    else if (cx >= L && cy > B)
      at(4, cx - 21, B - 32, cx + 21, B);
    else if (cx >= L)
      at(6, R - 42, cy - 16, R, cy + 16);
    else
      at(2, 0, cy - 16, 42, cy + 16);
    short_rect dest;
    set_rect(dest, static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(bt));
    move_rect_into(dest, g);
    draw_graphic(interface_picture(133), make_rect(1 + (d % 4) * 43, 231 + (d / 4) * 33, 42, 32), dest, 1, 0, 0);
  }
  if (is_combat())
    for (int16_t s = 0; s < creature_slots; ++s) {
      const creature_record& c = creatures[s];
      if (present(c) && rect_in_party_view(c.body.box, false) && rect_in_rect(c.body.screen_box, g))
        draw_creature(s, creature_draw_bar_on_top);
    }
  if (whole_map_view || is_modal_window_open()) return;
  // The labels, from the highest on the screen down: one that would stand on a label already
  // placed moves down below it, so that names of creatures standing close are stacked, never
  // written over one another.
  std::vector<int16_t> labelled;
  for (int16_t s = 0; s < creature_slots; ++s) {
    const creature_record& c = creatures[s];
    if (!present(c) || !rect_in_party_view(c.body.box, false)) continue;
    if (show_creature_names || hovered_who == s) labelled.push_back(s);
  }
  std::stable_sort(labelled.begin(), labelled.end(), [](int16_t a, int16_t b) {
    return creatures[a].body.screen_box.bottom < creatures[b].body.screen_box.bottom;
  });
  std::vector<short_rect> placed;
  for (const int16_t s : labelled) {
    int16_t lower = 0;
    for (bool moved = true; moved;) {
      moved = false;
      const short_rect mine = get_creature_hover_label_rect(s, lower);
      for (const short_rect& other : placed)
        if (rects_overlap(mine, other)) {
          lower = static_cast<int16_t>(lower + other.bottom - mine.top + 1);
          moved = true;
          break;
        }
    }
    draw_creature_hover_label_lowered(s, lower);
    placed.push_back(get_creature_hover_label_rect(s, lower));
  }
}
