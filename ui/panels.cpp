// The heads-up panels: roster, map header and minimap, button bar, message-log panel.
#include "ui/panels.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "render/draw.h"
#include "render/effect_drawing.h"
#include "render/map_drawing.h"
#include "render/object_drawing.h"
#include "render/sfx.h"
#include "world/sound.h"
#include "render/sprite_cache.h"
#include "render/text.h"
#include "rules/ability_engine.h"
#include "rules/attacks.h"
#include "world/char_slots.h"
#include "rules/combat.h"
#include "rules/experience.h"
#include "rules/health.h"
#include "rules/item_descriptions.h"
#include "rules/targets.h"
#include "rules/ability_targeting.h"
#include "world/mouseover.h"
#include "world/text_libraries.h"
#include "ui/character_screen.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "world/hint_state.h"
#include "ui/inventory_screen.h"
#include "ui/journal_screen.h"
#include "ui/message_log.h"
#include "world/message_log.h"
#include "rules/selection.h"
#include "world/game_window.h"
#include "ui/screen_layout.h"
#include "world/settings.h"
#include "ui/widgets.h"
#include "ui/windows.h"
#include "world/combat_turn.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/equipment.h"
#include "world/files.h"
#include "world/items.h"
#include "world/map_body.h"
#include "world/map_objects.h"
#include "world/notices.h"
#include "world/party_record.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"
#include "world/window_slots.h"

int16_t button_bar_char = -1;
int16_t button_icons[button_count];
int16_t button_states[button_count];
short_rect button_rects[button_count];
quest_mark_row quest_mark_table[quest_mark_rows];

namespace {

struct icon_pair {
  int16_t ability, cell;
};
constexpr icon_pair ability_icon_cells[] = {
    {5, 56},    {7, 78},    {9, 18},    {62, 84},   {63, 33},   {64, 51},   {65, 52},   {66, 71},   {67, 93},
    {69, 39},   {72, 102},  {73, 103},  {74, 100},  {75, 47},   {76, 67},   {77, 30},   {78, 62},   {79, 32},
    {80, 101},  {85, 50},   {86, 72},   {87, 85},   {88, 86},   {89, 98},   {90, 88},   {91, 84},   {96, 88},
    {100, 31},  {101, 68},  {102, 69},  {103, 70},  {104, 87},  {105, 88},  {106, 92},  {107, 99},  {108, 113},
    {109, 114}, {115, 48},  {116, 39},  {117, 40},  {118, 43},  {119, 44},  {120, 49},  {121, 63},  {122, 64},
    {123, 65},  {124, 82},  {125, 83},  {126, 96},  {127, 97},  {128, 6},   {130, 76},  {135, 37},  {136, 56},
    {137, 38},  {138, 41},  {139, 42},  {140, 60},  {141, 61},  {142, 81},  {143, 8},   {144, 19},  {146, 57},
    {148, 60},  {150, 45},  {151, 46},  {152, 79},  {153, 57},  {154, 41},  {160, 80},  {161, 94},  {162, 7},
    {166, 95},  {170, 58},  {171, 59},  {173, 58},  {180, 76},  {181, 77},  {182, 16},  {183, 17},  {206, 88},
    {252, 16},  {260, 117}, {270, 107}, {271, 108}, {272, 109}, {273, 110}, {274, 111}, {275, 112}, {276, 115},
    {277, 116}};
static_assert(sizeof ability_icon_cells / sizeof ability_icon_cells[0] == 91);

constexpr std::array<int16_t, ability_icon_count> make_ability_icon_table() {
  std::array<int16_t, ability_icon_count> t{};
  for (const icon_pair& p : ability_icon_cells) t[static_cast<size_t>(p.ability)] = p.cell;
  return t;
}

}  // namespace

const std::array<int16_t, ability_icon_count> ability_icon_table = make_ability_icon_table();

namespace {

constexpr int16_t bar_height = 93;
constexpr int16_t box_width = 134;
// The health and vitality bars' pictures in graphic 128, 11 x 93 from the top. They stand right
// of the map panel's header, clear of the parts of the picture that the window backgrounds
// take, so that no window shows them behind its title.
constexpr int16_t health_bar_cell_left = 985;
constexpr int16_t vitality_bar_cell_left = 997;

// Cell (sx, sy) w x h of interface picture `graphic` into dest, plainly or tinted (mode 1).
void draw_cell(int16_t graphic, int32_t sx, int32_t sy, int32_t w, int32_t h, const short_rect& dest, int16_t mode = 0,
               int16_t additive = 0) {
  draw_graphic(interface_picture(graphic), sized(sx, sy, w, h), dest, mode, additive, 0);
}

bool is_party_slot(int16_t slot) { return slot >= 0 && slot < party_slots; }

// The mouse over r, given relative to the corner (x, y).
bool hovering(int16_t x, int16_t y, const short_rect& r) { return mouse_in_window_rect(point{x, y}, r); }

// r moved by the corner (x, y): the window rectangle the mouseover box is placed beside.
short_rect in_window(int16_t x, int16_t y, short_rect r) {
  offset_rect(r, x, y);
  return r;
}

void say_red(const char* text) { print_message(text, log_kind_red); }

// Whether command n has a key, and its name in out when it has.
bool command_key_name(int16_t n, char* out, int size) {
  if (n < 0 || n >= command_count) return false;
  const int16_t key = settings.words[sw_first_key + n];
  if (key <= 0) return false;
  get_key_name(key, settings.words[sw_first_modifier + n], out, size);
  return true;
}

// "text (key)" when command n has a key, else the text alone.
std::string with_key(const char* text, int16_t n) {
  char key[48];
  std::string s = text;
  if (command_key_name(n, key, sizeof key)) s += std::string(" (") + key + ")";
  return s;
}

}  // namespace

// ---- roster panel ---------------------------------------------------------------------------

int16_t bar_fill_height(int16_t value, int16_t maximum) {
  // A creature whose maximum is 0 (or a damaged save's negative one) shows an empty bar.
  if (maximum <= 0) return 0;
  const int32_t v = value < 0 ? 0 : (value > maximum ? maximum : value);
  return static_cast<int16_t>(v * bar_height / maximum);
}

void draw_roster_window(int16_t x, int16_t y) {
  if (no_pc_standing()) return;
  draw_cell(128, 747, 498, 134, 25, sized(x, y, 134, 25));
  if (party.roster_panel[0] == 1) draw_cell(133, 131, 100, 15, 14, sized(x + 15, y + 5, 15, 14));
}

namespace {

// A click on a movable panel's frame (x, y relative to the frame): the small box toggles the
// panel's flag with a click sound; the title bar starts placing the panel, unless something
// else is under way. True when placing started.
bool click_panel_frame(int16_t x, int16_t y, int16_t& flag, const short_rect& toggle, const short_rect& bar,
                       const char* busy_text, const char* placing_text, int16_t placing_mode) {
  if (point_in_rect(x, y, toggle)) {
    play_sound(9);
    flag = flag == 1 ? 0 : 1;
    return false;
  }
  if (!point_in_rect(x, y, bar)) return false;
  if (ui_mode != ui_mode_idle) {
    say_red(busy_text);
    return false;
  }
  say_red(placing_text);
  ui_mode = placing_mode;
  return true;
}

}  // namespace

void click_roster_window(int16_t x, int16_t y) {
  if (click_panel_frame(x, y, party.roster_panel[0], sized(15, 5, 15, 14), sized(9, 3, 118, 19),
                        "Move Roster Window: Finish what you're doing first.",
                        "Move Roster Window: Select where you would like to place the roster window.",
                        ui_mode_place_roster_panel))
    clear_hints();
}

namespace {

// One bar of a roster box: the picture cut from the top to the value's share of 93 pixels,
// and its mouseover line.
void draw_roster_bar(int16_t x, int16_t y, int16_t left, int16_t src_left, int16_t value, int16_t shown,
                     int16_t maximum, const char* label) {
  const int16_t h = bar_fill_height(shown, maximum);
  if (h > 0) draw_cell(128, src_left, 1 + bar_height - h, 11, h, sized(x + left, y + 4 + bar_height - h, 11, h));
  const short_rect area = sized(left, 4, 11, bar_height);
  if (ui_mode == ui_mode_idle && hovering(x, y, area)) {
    const short_rect r = in_window(x, y, area);
    reset_mouseover(&r, 2, 200);
    char line[64];
    std::snprintf(line, sizeof line, "%s%d/%d", label, value, maximum);
    add_mouseover_line(line);
  }
}

// "AP: 1" for a fraction of a point, else the whole points, on a dark plate at the foot of the
// portrait: between the Pack button on its left and the health bar on its right, since across
// the portrait's shirt and the button the words were hard to make out.
void draw_ap_line(int16_t x, int16_t y, const char* label, int16_t ap, int16_t size) {
  char text[32];
  if (ap >= 1 && ap <= 1000)
    std::snprintf(text, sizeof text, "%s1", label);
  else
    std::snprintf(text, sizeof text, "%s%d", label, ap / 1000);
  short_rect r;
  set_rect(r, static_cast<int16_t>(x + 44), static_cast<int16_t>(y + 72), static_cast<int16_t>(x + 102),
           static_cast<int16_t>(y + 92));
  short_rect plate = get_text_line_rect(r, text, text_centred, size);
  inset_rect(plate, -2, -1);
  fill_rect(plate, 0, 0, 0, reading_box_alpha);
  draw_outlined_text(r, text, text_centred, size, 0);
}

}  // namespace

void draw_roster_box(int16_t slot, const short_rect& rect) {
  if (no_pc_standing() || !is_party_slot(slot)) return;
  creature_record& c = creatures[slot];
  const int16_t x = rect.left, y = rect.top;
  const short_rect portrait = sized(x + 25, y + 7, 88, 88);
  if (c.role >= 0) {
    if (!char_ok(c) && c.presence == 2)
      set_draw_alpha(0.5f);
    else if (c.inactive != 0)
      set_draw_alpha(0.6f);
    draw_cell(137, 1 + (c.role % 5) * 89, 90 + (c.role / 5) * 89, 88, 88, portrait);
    reset_draw_state();
  }
  if (char_is_selected(slot)) {
    set_draw_alpha(0.6f);
    draw_cell(133, 42, 1, 88, 88, portrait);
    reset_draw_state();
  }
  draw_cell(128, 747, 524, box_width, 101, sized(x, y, box_width, 101));
  // The Info and Pack buttons painted on the frame carry their words: no spark covers them.
  if (!is_modal_window_open()) {
    keep_particles_off(sized(x + 5, y + 11, 37, 36));
    keep_particles_off(sized(x + 5, y + 61, 37, 36));
  }
  if (c.unspent_points > 0) draw_cell(133, 84, 183, 34, 34, sized(x + 6, y + 62, 34, 34));
  if (char_ok(c)) {
    draw_roster_bar(x, y, 104, health_bar_cell_left, c.health, c.shown_health, c.max_health, "Health: ");
    draw_roster_bar(x, y, 115, vitality_bar_cell_left, c.vitality, c.shown_vitality, c.max_vitality, "Vitality: ");
  }
  draw_status_icons(slot, x, y);
  if (!is_combat() || active_combatant < 0 || active_combatant >= creature_slot_count) return;
  const creature_record& a = creatures[active_combatant];
  if (active_combatant == slot && char_is_player_controlled(slot)) draw_ap_line(x, y, "AP: ", c.ap, 16);
  if (a.summoner == slot && active_combatant != slot && char_is_player_controlled(active_combatant))
    draw_ap_line(x, y, "Pet AP: ", a.ap, 12);
}

void draw_status_icons(int16_t slot, int16_t x, int16_t y) {
  int16_t n = 0;
  for (int16_t status = 0; status < 24; ++status)
    if (get_status_level(slot, status) > 0) draw_status_icon(slot, status, n++, x, y);
}

void draw_status_icon(int16_t slot, int16_t status, int16_t n, int16_t x, int16_t y) {
  const bool left_half = x < rect_width(window_rect) / 2;
  const int16_t dx = static_cast<int16_t>(left_half ? box_width + (n / 3) * 32 : -(n / 3) * 32 - 32);
  const short_rect icon = sized(dx, (n % 3) * 32 + 3, 32, 32);
  draw_cell(133, 1 + (status % 10) * 33, 509 + (status / 10) * 33, 32, 32, in_window(x, y, icon));
  if (!hovering(x, y, icon)) return;
  const short_rect r = in_window(x, y, icon);
  reset_mouseover(&r, 3, 200);
  char text[512];
  get_text_library_string(text, sizeof text, 5, static_cast<int16_t>(3 * status));
  add_mouseover_line(text);
  set_mouseover_line_large(true);
  std::snprintf(text, sizeof text, "Turns Remaining: %d.", get_status_level(slot, status));
  add_mouseover_line(text);
  set_mouseover_indent(12);
  for (int16_t k = 1; k <= 2; ++k) {
    get_text_library_string(text, sizeof text, 5, static_cast<int16_t>(3 * status + k));
    add_mouseover_line(text);
  }
  set_mouseover_indent(0);
}

void click_roster_box(int16_t x, int16_t y, int16_t slot, int16_t flag) {
  if (!is_party_slot(slot)) return;
  creature_record& c = creatures[slot];
  if (cursor_item.type >= 0) {
    if (add_item_to_char(c, cursor_item))
      cursor_item.type = -1;
    else
      say_red("Give Item: Your pack is full.");
    return;
  }
  const bool by_mouse = flag == -1;
  short_rect inventory_icon, stats_icon;
  set_rect(inventory_icon, 6, 62, 40, 95);
  set_rect(stats_icon, 6, 12, 39, 45);
  if (by_mouse && point_in_rect(x, y, inventory_icon)) {
    play_sound(10);
    if (is_modal_window_open()) {
      say_red("Inventory: Finish what you're doing first.");
      return;
    }
    if (abil_is_locked() || ui_mode_is_targeting(ui_mode)) cancel_action();
    if (is_combat() && slot != active_combatant) {
      say_red("Inventory: This character must be active to see the inventory.");
      return;
    }
    open_inventory_screen(slot, c.body.position.x, c.body.position.y, 0, 0, -1);
    return;
  }
  if (ui_mode == ui_mode_pick_friend) {
    // Choosing a friend for the held ability.
    if (!char_is_active(slot)) {
      say_red("You can't use this ability on an unconscious character.");
      return;
    }
    const int16_t user = abil_get_user();
    if (user >= 0 && abil_can_target_this_char(slot, true)) {
      creatures[user].friend_target = slot;
      approach_and_act_on_char(user, slot, 16);
      ui_mode = ui_mode_idle;
    }
    return;
  }
  if (by_mouse && point_in_rect(x, y, stats_icon)) {
    if (is_modal_window_open()) {
      say_red("See Statistics: Finish what you're doing first.");
      return;
    }
    play_sound(212);
    open_character_screen(c.unspent_points > 0 ? 1 : 3, 0, slot);
    return;
  }
  if (ui_mode == ui_mode_text_entry) return;
  if (char_is_active(slot)) {
    c.inactive = 0;
    clear_selection();
    select_char(slot);
    if (!is_modal_window_open()) center_view_on_char(slot);
  }
  pick_party_member(slot);
}

// ---- map panel ---------------------------------------------------------------------------------

void draw_map_window_frame(int16_t x, int16_t y) {
  if (no_pc_standing()) return;
  draw_cell(128, 699, 1, 279, 25, sized(x, y, 279, 25));
  if (party.map_panel[0] == 1) draw_cell(133, 131, 100, 15, 14, sized(x + 12, y + 5, 15, 14));
}

void click_map_window_frame(int16_t x, int16_t y) {
  click_panel_frame(x, y, party.map_panel[0], sized(12, 5, 15, 14), sized(7, 3, 268, 20),
                    "Move Map Window: Finish what you're doing first.",
                    "Move Map Window: Select where you would like to place the map window.", ui_mode_place_map_panel);
}

namespace {

// The tiles the minimap shows: the whole layer in the whole-map view, else 64 x 63 around
// the view centre's tile, cut to the map.
struct tile_range {
  int32_t left, top, right, bottom;  // inclusive
  bool has(int32_t i, int32_t j) const { return i >= left && i <= right && j >= top && j <= bottom; }
};

// The minimap panel's shape, relative to its corner: its size, the framed box, the part the
// tiles are cut to, the pixel of the view centre's tile, how many tiles it shows either side
// (span), the box round the part in view and where the frame's ornament stands.
struct minimap_shape {
  int16_t width, height;
  short_rect frame, clip;
  int16_t centre_x, centre_y, span;
  short_rect view;
  int16_t ornament_x;
};
// The usual panel, and the small one of a short screen: a quarter of the area, the same scale.
constexpr minimap_shape usual_minimap{
    279, 263, {0, 8, 263, 273}, {10, 18, 253, 263}, 139, 128, 32, {104, 126, 152, 174}, 122};
constexpr minimap_shape small_minimap{147, 135, {0, 8, 135, 141}, {10, 18, 125, 131}, 72, 64, 16, {40, 59, 88, 107},
                                      55};

const minimap_shape& minimap_now() { return minimap_is_small() ? small_minimap : usual_minimap; }

tile_range shown_tiles() {
  if (whole_map_view) return {0, 0, zone_tiles - 1, zone_tiles - 1};
  const int32_t cx = view_center_tile.x, cy = view_center_tile.y;
  const int32_t span = minimap_now().span;
  auto cut = [](int32_t v) { return v < 0 ? 0 : (v > zone_tiles - 1 ? zone_tiles - 1 : v); };
  return {cut(cx - span), cut(cy - span + 1), cut(cx + span - 1), cut(cy + span - 1)};
}

// One tile's square; false when it is not drawn.
bool minimap_tile_colour(const zone_map& m, int32_t i, int32_t j, bool show_plain, float rgba[4]) {
  auto set = [&](float r, float g, float b, float a) {
    rgba[0] = r, rgba[1] = g, rgba[2] = b, rgba[3] = a;
    return true;
  };
  const int16_t terrain = m.terrain[i][j];
  if (terrain == 0) {
    if (get_floor_layer(i, j, 3)) return set(0, 0, 31, 0.75f);
    if (get_floor_layer(i, j, 4)) return set(31, 0, 0, 0.75f);
    return show_plain && set(6, 6, 6, 1);
  }
  if (terrain_is_wall(i, j)) return set(25, 25, 25, 1);
  if (terrain_is_natural_obstacle(i, j)) return m.ground_graphic == 1 ? set(8, 8, 8, 1) : set(6, 15, 2, 1);
  if (terrain == 230 || terrain == 231 || (terrain >= 236 && terrain <= 265)) return set(12, 11, 5, 1);
  return show_plain && set(6, 6, 6, 1);
}

// A mark shown on the layer: in range and, on the upper layer, in the party's region. A named
// place shows only once its tile is explored; a quest mark shows where the quest leads before
// the party has been there, since that is what it is for.
bool mark_tile_shown(const tile_range& range, int32_t i, int32_t j, bool once_explored) {
  if (i < 0 || j < 0 || i >= zone_tiles || j >= zone_tiles || !range.has(i, j)) return false;
  if (once_explored && !tile_is_explored(i, j)) return false;
  return party.current_layer != 1 || get_tile_region(i, j) == get_party_region();
}

// A 12 x 12 mark of graphic 133 over tile (i, j); true when the mouse is over it.
bool draw_tile_mark(int16_t ox, int16_t oy, int32_t i, int32_t j, int16_t sx, int16_t sy, short_rect& mark) {
  mark = sized(ox + 4 * i - 4, oy + 4 * j - 4, 12, 12);
  draw_cell(133, sx, sy, 12, 12, mark);
  return mouse_in_rect(mark);
}

}  // namespace

bool box_covers_a_way_on(const short_rect& box) {
  if (rect_width(box) <= 0 || rect_height(box) <= 0) return false;
  for (int16_t s = 0; s < party_slots; ++s)
    if (char_is_present(s) && rects_overlap(get_who_screen_box(s), box)) return true;
  for (int16_t n = 0; n < map_object_slots; ++n) {
    const map_object_record& o = map_objects[n];
    if (!object_exists(o) || !object_on_current_layer(o) || o.state != 0 || !object_is_usable(o)) continue;
    if (!tile_is_explored(o.body.tile.x, o.body.tile.y)) continue;
    if (rects_overlap(get_who_screen_box(static_cast<who_id>(1000 + n)), box)) return true;
  }
  const int16_t layer = party.current_layer;
  if (layer < 0 || layer >= zone_layers) return false;
  const zone_map& m = current_zone_map();
  // The tiles whose pictures can reach into the box: those under its corners, one more round.
  int32_t left = zone_tiles, top = zone_tiles, right = -1, bottom = -1;
  for (const point corner : {point{box.left, box.top}, point{box.right, box.top}, point{box.left, box.bottom},
                             point{box.right, box.bottom}}) {
    const point w = screen_to_world(corner.x, corner.y);
    const point t = world_to_tile(w.x, w.y);
    left = std::min(left, t.x - 1), right = std::max(right, t.x + 1);
    top = std::min(top, t.y - 1), bottom = std::max(bottom, t.y + 1);
  }
  left = std::max<int32_t>(left, 0), top = std::max<int32_t>(top, 0);
  right = std::min<int32_t>(right, zone_tiles - 1), bottom = std::min<int32_t>(bottom, zone_tiles - 1);
  auto in = [](const int_rect& r, int32_t x, int32_t y) {
    return r.left >= 0 && x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
  };
  for (int32_t x = left; x <= right; ++x)
    for (int32_t y = top; y <= bottom; ++y) {
      if (!tile_is_explored(x, y)) continue;
      bool way = false;
      for (const int_rect& r : m.exit_rects) way = way || in(r, x, y);
      for (int k = 0; k < zone_special_rects && !way; ++k)
        way = m.special_codes[k] >= 0 && in(m.special_rects[k], x, y);
      for (int k = 0; k < zone_map_places && !way; ++k) way = m.place_locs[k].x == x && m.place_locs[k].y == y;
      if (way && rects_overlap(get_tile_screen_rect(x, y), box)) return true;
    }
  return false;
}

bool minimap_see_through() {
  if (whole_map_view || (!is_exploring() && !is_combat())) return false;
  return box_covers_a_way_on(get_window_rect(11));
}

void draw_minimap(int16_t x, int16_t y) {
  if (no_pc_standing()) return;
  const int16_t layer = party.current_layer;
  if (layer < 0 || layer >= zone_layers) return;
  const zone_map& m = current_zone_map();
  const short_rect corner = sized(x, y, 0, 0);
  const minimap_shape& shape = minimap_now();
  const short_rect panel = whole_map_view ? sized(x, y, 512, 512) : sized(x, y, shape.width, shape.height);
  // Over the party, a door or a way out the whole panel is see-through, and takes no clicks.
  const float opacity = minimap_see_through() ? minimap_see_through_alpha : 1.0f;
  const bool over_panel = mouse_in_rect(panel) && opacity == 1.0f;
  const int32_t cx = view_center_tile.x, cy = view_center_tile.y;
  int16_t ox, oy;  // where tile (0, 0)'s square would lie
  if (whole_map_view) {
    const short_rect r = sized(x, y, 512, 512);
    fill_rect(r, 0, 0, 0, 0.6f);
    frame_rect(r, 28, 28, 28, 1);
    ox = x, oy = y;
  } else {
    // The panel stands over the map: an opaque ground first, so no figure or tree of the map
    // shows through the frame's translucent fill.
    short_rect ground = shape.frame;
    offset_rect(ground, x, y);
    fill_rect(ground, 2, 2, 2, opacity);
    set_draw_tint(-3, -10, -20);
    draw_border_box(corner, shape.frame, opacity, opacity == 1.0f ? 2 : 0, 0);
    reset_draw_state();
    ox = static_cast<int16_t>(x + shape.centre_x - 4 * cx);
    oy = static_cast<int16_t>(y + shape.centre_y - 4 * cy);
  }
  // Every picture from here on (marks, dots, names, the ornament) at the panel's opacity.
  set_draw_alpha(opacity);
  struct alpha_back {
    ~alpha_back() { set_draw_alpha(1.0f); }
  } alpha_back_at_the_end;
  // The outer rows and columns of tiles reach under the frame's 16-px border (6 outside the
  // box, 10 inside): they are cut at its inner edge rather than drawn over it.
  short_rect tile_clip = panel;
  if (!whole_map_view) {
    tile_clip = shape.clip;
    offset_rect(tile_clip, x, y);
  }
  const tile_range range = shown_tiles();
  const bool show_plain = whole_map_view || over_panel;
  for (int32_t i = range.left; i <= range.right; ++i)
    for (int32_t j = range.top; j <= range.bottom; ++j) {
      float c[4];
      if (!tile_is_explored(i, j) || !minimap_tile_colour(m, i, j, show_plain, c)) continue;
      fill_rect_clipped(sized(ox + 4 * i, oy + 4 * j, 4, 4), tile_clip, c[0], c[1], c[2], c[3] * opacity);
    }
  const bool can_hover = !is_modal_window_open() && opacity == 1.0f;
  // Everything drawn on the map that a place's name must keep off: the marks and the dots.
  std::vector<short_rect> marks;
  struct place_name {
    short_rect mark;
    char text[zone_map_place_chars + 1];
  };
  std::vector<place_name> names;
  for (int k = 0; k < zone_map_places; ++k) {
    const point p = m.place_locs[k];
    if (p.x < 0 || !mark_tile_shown(range, p.x, p.y, true)) continue;
    short_rect mark;
    const bool over = draw_tile_mark(ox, oy, p.x, p.y, 124, 215, mark);
    marks.push_back(mark);
    if (!can_hover || (!over && !whole_map_view)) continue;
    place_name n{mark, {}};
    std::memcpy(n.text, m.place_names[k], zone_map_place_chars);
    n.text[zone_map_place_chars] = 0;
    names.push_back(n);
  }
  for (const quest_mark_row& q : quest_mark_table) {
    if (q.quest < 0 || q.quest >= num_quests || q.zone != party.current_zone || q.layer != layer) continue;
    if (party.quest_states[q.quest] != q.state || !mark_tile_shown(range, q.x, q.y, false)) continue;
    short_rect mark;
    const bool over = draw_tile_mark(ox, oy, q.x, q.y, 137, 215, mark);
    marks.push_back(mark);
    if (!over || !can_hover) continue;
    reset_mouseover(&mark, 2, 200);
    char text[512];
    get_text_library_string(text, sizeof text, 11, static_cast<int16_t>(10 * q.quest));
    add_mouseover_line(text);
  }
  draw_minimap_creatures(ox, oy, panel, &marks);
  // The places' names go last, each 14 pixels under its mark, or, where that would lie on
  // another mark, a dot or a name already set, above its mark or further down: a quest mark a
  // few tiles below a place stood on its name ("Cellar door").
  std::vector<short_rect> set_names;
  for (const place_name& n : names) {
    const int16_t size = get_game_text_size();
    short_rect chosen{};
    for (const int16_t dy : {int16_t{14}, int16_t{-18}, int16_t{28}, int16_t{-32}, int16_t{42}}) {
      const short_rect place = sized(n.mark.left - 94, n.mark.top + dy, 200, 20);
      short_rect words = get_text_line_rect(place, n.text, text_centred, size);
      inset_rect(words, -1, -1);
      bool clear = true;
      for (const short_rect& r : marks) clear = clear && !rects_overlap(words, r);
      for (const short_rect& r : set_names) clear = clear && !rects_overlap(words, r);
      if (clear || dy == 14) chosen = place;
      if (clear) {
        set_names.push_back(words);
        break;
      }
    }
    draw_outlined_text(chosen, n.text, text_centred, size, 0);
  }
  if (whole_map_view) return;
  draw_cell(133, 52, 109, 37, 20, sized(x + shape.ornament_x, y + 4, 37, 20));
  if (!can_hover || !over_panel) return;
  const int16_t zone = party.current_zone;
  char zone_name[zone_name_chars + 1] = "";
  if (zone >= 0 && zone < max_zones) {
    std::memcpy(zone_name, campaign_header.zones[zone].name, zone_name_chars);
    zone_name[zone_name_chars] = 0;
  }
  const char* lines[3] = {zone_name, "Hold Tab key to see entire map.", "Hold Shift key to see creature names."};
  for (int k = 0; k < 3; ++k)
    draw_outlined_text(sized(x + shape.width - 279, y + rect_height(panel) + 2 + 16 * k, 279, 16), lines[k],
                       text_centred, 12, 0);
}

void draw_minimap_creatures(int16_t ox, int16_t oy, const short_rect& panel, std::vector<short_rect>* dots) {
  const tile_range range = shown_tiles();
  for (int16_t s = 0; s < creature_slot_count; ++s) {
    const creature_record& c = creatures[s];
    if (!char_is_present(s)) continue;
    const point t = c.body.tile;
    if (!range.has(t.x, t.y)) continue;
    if (!is_party_slot(s) && get_tile_visibility(t.x, t.y) <= 1) continue;
    const int16_t sx = is_party_slot(s) ? 31 : (c.attitude < 10 ? 39 : 35);
    const short_rect dot = sized(ox + c.body.position.x / 64 - 2, oy + c.body.position.y / 64 - 2, 4, 4);
    draw_cell(133, sx, 200, 3, 3, dot);
    if (dots) dots->push_back(dot);
  }
  short_rect view;
  if (whole_map_view)
    view = sized(ox + 4 * view_center_tile.x - 24 + 2, oy + 4 * view_center_tile.y - 24 + 2, 48, 48);
  else {
    view = minimap_now().view;
    offset_rect(view, panel.left, panel.top);
  }
  short_rect clip = window_rect;
  inset_rect(clip, 5, 5);
  frame_rect_clipped(view, clip, 31, 31, 31, 0.5f * draw_alpha);
}

bool minimap_is_small() { return !whole_map_view && rect_height(game_area_rect) < 700; }

void click_minimap(int16_t x, int16_t y) {
  if (whole_map_view || is_modal_window_open()) return;
  const minimap_shape& shape = minimap_now();
  const int32_t tx = (x - (shape.centre_x - 4 * shape.span)) / 4 + view_center_tile.x - shape.span;
  const int32_t ty = (y - (shape.centre_y - 4 * shape.span)) / 4 + view_center_tile.y - shape.span;
  if (tx < 0 || ty < 0 || tx >= zone_tiles || ty >= zone_tiles) return;
  for (int32_t i = std::max<int32_t>(0, tx - 10); i <= std::min<int32_t>(zone_tiles - 1, tx + 10); ++i)
    for (int32_t j = std::max<int32_t>(0, ty - 10); j <= std::min<int32_t>(zone_tiles - 1, ty + 10); ++j)
      if (tile_is_explored(i, j)) {
        set_view_center(tx * 256, ty * 256);
        return;
      }
}

// ---- quest marks -------------------------------------------------------------------------------

namespace {

// What parts a row's numbers: the C locale's white space.
bool is_quest_mark_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

// Rows and words are cut by hand: a text stream would set up the whole locale machinery, which
// costs more than reading the file.
int16_t read_quest_mark_rows(const std::string& text) {
  for (quest_mark_row& r : quest_mark_table) r = quest_mark_row{};
  int16_t kept = 0;
  int line_number = 0;
  auto refuse = [&](const char* why) {
    char message[128];
    std::snprintf(message, sizeof message, "Error: quest mark line %d %s.", line_number, why);
    add_log_line(message, log_kind_red);
  };
  // Each '\n' ends a row; the last row needs none, and an empty end is no row.
  for (size_t at = 0; at < text.size();) {
    const size_t row_end = std::min(text.find('\n', at), text.size());
    const std::string_view line(text.data() + at, row_end - at);
    at = row_end + 1;
    ++line_number;
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos || line[first] == '#') continue;
    long v[6];
    int count = 0;
    bool numbers = true;
    for (size_t p = 0;;) {
      while (p < line.size() && is_quest_mark_blank(line[p])) ++p;
      if (p == line.size()) break;
      const size_t word_start = p;
      while (p < line.size() && !is_quest_mark_blank(line[p])) ++p;
      const std::string word(line.substr(word_start, p - word_start));
      char* end = nullptr;
      const long n = std::strtol(word.c_str(), &end, 10);
      // The whole word must be the number: a NUL byte inside it ("5<NUL>x") ends the C string
      // early but not the word as the file holds it.
      if (end == word.c_str() || end != word.c_str() + word.size()) numbers = false;
      if (count < 6) v[count] = n;
      ++count;
    }
    if (!numbers || count != 6) {
      refuse("needs six whole numbers: quest state zone layer x y");
      continue;
    }
    if (v[0] < 0 || v[0] >= num_quests || v[1] < 0 || v[1] > 255 || v[2] < 0 || v[2] >= max_zones || v[3] < 0 ||
        v[3] >= zone_layers || v[4] < 0 || v[4] >= zone_tiles || v[5] < 0 || v[5] >= zone_tiles) {
      refuse("has a number out of range");
      continue;
    }
    if (kept >= quest_mark_rows) {
      refuse("is past the 140 rows the table holds");
      continue;
    }
    quest_mark_table[kept++] =
        quest_mark_row{static_cast<int16_t>(v[0]), static_cast<int16_t>(v[1]), static_cast<int16_t>(v[2]),
                       static_cast<int16_t>(v[3]), static_cast<int16_t>(v[4]), static_cast<int16_t>(v[5])};
  }
  return kept;
}

int16_t load_quest_mark_table() {
  std::string text;
  file_handle f = open_file(quest_mark_file_name, 1, true);
  if (!f) {
    // A campaign without quest marks is fine: the minimap shows none.
    return read_quest_mark_rows(text);
  }
  // Read straight into the text: a buffer of the C library's would first look the file over.
  set_file_unbuffered(f);
  constexpr size_t piece = 4096;
  size_t size = 0;
  for (;;) {
    text.resize(size + piece);
    const size_t got = std::fread(text.data() + size, 1, piece, f);
    size += got;
    // A short read is the file's end (or a fault): asking again would only read nothing.
    if (got < piece || size > 1 << 20) break;  // far beyond 140 rows
  }
  text.resize(size);
  close_file(f);
  return read_quest_mark_rows(text);
}

// ---- button bar --------------------------------------------------------------------------------

int16_t ability_icon(int16_t ability) {
  // Ability numbers come from creature records and saves: one outside the table has no icon.
  if (ability < 0 || ability >= ability_icon_count) return 0;
  return ability_icon_table[static_cast<size_t>(ability)];
}

namespace {

constexpr int16_t melee_slot = 0;
constexpr int16_t missile_slot = 11;
constexpr int16_t first_quick_item_slot = 16;

bool creature_valid(int16_t c) { return c >= 0 && c < creature_slot_count; }

// Where the bar draws an item on a button (screen pixels): above the label at the foot of the
// face, so the button still says what it does.
short_rect bar_item_place(const short_rect& button) { return sized(button.left + 10, button.top + 2, 26, 26); }

// Quick Use slot n of the bar's creature on its button: the item's icon, its charges ("X" when
// spent) in size 9, and, while the mouse rests on it, its description and the slot's key.
void draw_quick_use_item(creature_record& c, int16_t n, const short_rect& button, bool hovered) {
  const item_record& item = c.items[first_quick_item_slot + n];
  if (item.type < 0) return;
  draw_item_icon(item, bar_item_place(button));
  if (item_types[item.type].charges > 0) {
    char amount[16];
    std::snprintf(amount, sizeof amount, item.amount < 1 ? "X" : "%d", item.amount);
    draw_outlined_text(sized(button.left + 29, button.top + 1, 17, 14), amount, text_top_left, 9, 0);
  }
  if (!hovered) return;
  reset_mouseover(&button, 2, 200);
  describe_item(item, true, c.slot, 0);
  char key[48];
  std::string shortcut = "Shortcut: ";
  if (command_key_name(static_cast<int16_t>(n + 13), key, sizeof key)) shortcut += key;
  add_mouseover_line(shortcut.c_str());
}

// The combat button's area inside the bar.
short_rect combat_button_rect() {
  short_rect r;
  set_rect(r, 406, 8, 466, 68);
  return r;
}

// The quick-spell slot's ability number, -1 when the slot is empty or holds nothing usable.
int16_t quick_spell_ability(const creature_record& c, int16_t q) {
  if (q < 0 || q >= char_ability_slots) return -1;
  return get_char_slot_abil(c, q);
}

int16_t button_under(int16_t x, int16_t y) {
  for (int16_t b = 0; b < button_count; ++b)
    if (point_in_rect(x, y, button_rects[b])) return b;
  return -1;
}

// Button cell n of graphic 132.
short_rect icon_cell(int16_t n) {
  if (n < 0) n = 0;
  return sized((n % 10) * 47 + 1, (n / 10) * 47 + 1, 46, 46);
}

}  // namespace

void update_button_bar() {
  button_bar_char = -1;
  if (is_exploring()) {
    button_bar_char = get_selected_pc();
    if (button_bar_char < 0) button_bar_char = get_first_pc();
  } else if (is_combat()) {
    if (char_is_active(active_combatant) && char_is_player_controlled(active_combatant))
      button_bar_char = active_combatant;
  }
  if (!char_is_active(button_bar_char)) return;
  creature_record& c = creatures[button_bar_char];
  const bool pc = char_is_pc(c);
  const bool has_melee = c.items[melee_slot].type >= 0;
  const bool has_missile = c.items[missile_slot].type >= 0;
  if (pc && !has_missile && c.default_attack == 1) {
    c.default_attack = 0;
    c.missile_mode = 0;
  }
  const int16_t pc_state = pc ? 0 : 2;
  button_icons[0] = !has_melee ? 0 : (c.default_attack == 0 ? 15 : 3);
  button_icons[1] = !has_missile ? 1 : (c.default_attack == 1 ? 15 : 3);
  button_icons[2] = 2;
  button_icons[3] = 5;
  button_icons[4] = 12;
  button_icons[5] = 14;
  button_icons[6] = 13;
  button_states[0] = button_states[1] = button_states[3] = pc_state;
  button_states[2] = button_states[4] = button_states[5] = button_states[6] = 0;
  for (int16_t b = 7; b <= 10; ++b) {
    int16_t& q = c.quick_slots[b - 7];
    if (q < 0 || q >= char_ability_slots) {
      // Empty, or a damaged save's slot number, which holds nothing.
      button_icons[b] = 10;
    } else if (q >= 30 && q <= 33) {
      if (get_char_slot_abil(c, q) < 0) {
        q = -1;  // the item that gave the ability is gone
        button_icons[b] = 10;
      } else {
        button_icons[b] = 4;
      }
    } else {
      button_icons[b] = ability_icon(c.abilities[q].ability);
    }
    // An empty slot stays usable: its click opens the choice of a quick spell.
    const bool empty = q < 0 || q >= char_ability_slots;
    const bool usable = empty || can_use_abil_slot(button_bar_char, q, true, false, nullptr, 0);
    button_states[b] = pc && usable ? 0 : 2;
  }
  for (int16_t b = 11; b <= 14; ++b) {
    button_icons[b] = c.items[first_quick_item_slot + b - 11].type >= 0 ? 4 : 11;
    button_states[b] = pc_state;
  }
}

void draw_button_bar(int16_t x, int16_t y) {
  if (no_pc_standing() || !char_is_active(button_bar_char)) return;
  creature_record& c = creatures[button_bar_char];
  draw_cell(128, 1, 722, 914, 83, sized(x, y, 914, 83));
  const bool idle = ui_mode == ui_mode_idle;
  kit::picture* icons = interface_picture(132);
  // Every face of the bar carries its words: no spark covers them while the bar is in view.
  const bool in_view = !is_modal_window_open();
  for (int16_t b = 0; b < button_count; ++b) {
    const short_rect dest = in_window(x, y, button_rects[b]);
    if (in_view) keep_particles_off(dest);
    const bool over = mouse_in_rect(dest);
    const int16_t q = b >= 7 && b <= 10 ? c.quick_slots[b - 7] : -1;
    if (button_states[b] == 0) {
      draw_graphic(icons, icon_cell(button_icons[b]), dest, 0, 0, 0);
      if (idle && over) {
        std::string text;
        if (b == 0) {
          const int16_t cls = c.role >= 0 ? c.role % 5 : 0;
          text = cls == 2 ? "Default Attack: Spirit Claw"
                          : (cls == 3 ? "Default Attack: Firebolt" : "Default Attack: Melee weapon");
        } else if (b == 1) {
          text = "Default Attack: Missile Weapon";
        } else if (b >= 2 && b <= 5) {
          static constexpr const char* names[4] = {"Use Ability", "Inventory", "See Journal/Quest Log", "Instructions"};
          static constexpr int16_t commands[4] = {1, 3, 6, 18};
          text = with_key(names[b - 2], commands[b - 2]);
        } else if (b == 6) {
          text = "Save/Load/Quit Menu (Escape)";
        } else if (b >= 11 && c.items[first_quick_item_slot + b - 11].type < 0) {
          text = "Empty Quick Use slot.";
        } else if (b >= 7 && b <= 10 && q < 0) {
          text = "Empty Quick Spell slot.";
        }
        if (!text.empty()) {
          reset_mouseover(&dest, 2, b <= 6 ? 200 : 160);
          add_mouseover_line(text.c_str());
        }
      }
      if (b <= 1) draw_item_icon(c.items[b == 0 ? melee_slot : missile_slot], bar_item_place(dest));
      if (b >= 11) draw_quick_use_item(c, static_cast<int16_t>(b - 11), dest, idle && over);
    } else {
      set_draw_tint(-15, -15, -15);
      draw_graphic(icons, icon_cell(button_icons[b]), dest, 1, 0, 0);
      reset_draw_state();
      if (q >= 0 && q < char_ability_slots && c.cooldowns[q] > 0) {
        char turns[16];
        std::snprintf(turns, sizeof turns, "%d", c.cooldowns[q]);
        draw_outlined_text(sized(dest.left + 24, dest.top + 26, 20, 18), turns, text_top_left, 16, 0);
      }
    }
    const int16_t ability = quick_spell_ability(c, q);
    if (ability >= 0 && over && idle && !is_modal_window_open() && !abil_is_locked()) {
      reset_mouseover(&dest, 3, 225);
      describe_ability(ability, button_bar_char);
      char key[48];
      std::string shortcut = "Shortcut: ";
      if (command_key_name(static_cast<int16_t>(b + 2), key, sizeof key)) shortcut += key;
      add_mouseover_line(shortcut.c_str());
      add_mouseover_line("To change this Quick Spell button, Right-click it.");
    }
    const int16_t f = button_flash[b];
    if (f > 0) {
      set_draw_alpha(f > 14 ? (30.0f - f) / 15.0f : f / 15.0f);
      draw_graphic(icons, icon_cell(button_icons[b]), dest, 0, 1, 0);
      reset_draw_state();
    }
  }
  const short_rect combat = sized(x + 410, y + 9, 64, 64);
  draw_cell(133, 209, is_combat() ? 131 : 66, 64, 64, combat);
  if (in_view) keep_particles_off(combat);
  if (idle && mouse_in_rect(combat)) {
    reset_mouseover(&combat, 2, 200);
    const std::string text = is_combat() ? with_key("End Combat", 8) : with_key("Start Combat", 7);
    add_mouseover_line(text.c_str());
  }
}

namespace {

// Buttons 0 and 1: the default attack.
void choose_default_attack(creature_record& c, int16_t b) {
  const bool missile = b == 1;
  if (c.items[missile ? missile_slot : melee_slot].type < 0) {
    say_red(missile ? "Weapon Mode: You need to equip a missile weapon."
                    : "Weapon Mode: You need to equip a melee weapon.");
    return;
  }
  c.default_attack = missile ? 1 : 0;
  c.missile_mode = missile ? 1 : 0;
  print_message(missile ? "Default attack is now missile weapon." : "Default attack is now melee weapon.",
                log_kind_normal);
  run_text_on_char(c.slot, missile ? "Default: Missile Weapon" : "Default: Main Weapon", 0);
  mark_hint_done(5);
}

// Refusals shared by the ability buttons in combat: true when the use may go on.
bool may_act_in_combat(const creature_record& c) {
  if (!is_combat()) return true;
  if (c.ap < 1000) return false;
  if (char_is_moving(c)) {
    say_red("Use Ability: Finish what you're doing first.");
    return false;
  }
  return true;
}

void use_quick_spell(creature_record& c, int16_t b) {
  if (abil_is_locked()) cancel_action();
  if (is_combat() && c.slot != active_combatant) {
    say_red("Use Quickspell: To use an ability in combat, your character must be active.");
    return;
  }
  if (!may_act_in_combat(c)) return;
  const int16_t q = c.quick_slots[b - 7];
  if (q < 0 || q >= char_ability_slots) {
    open_choice_dialog(4, static_cast<int16_t>(b - 7));
    return;
  }
  if (!can_use_abil_slot(c.slot, q, true, true, nullptr, 0)) return;
  mark_hint_done(3);
  prompt_ability_target(c.slot, q, get_char_slot_abil(c, q), -1);
}

void use_quick_item(creature_record& c, int16_t b) {
  if (abil_is_locked()) cancel_action();
  if (!char_is_pc(c)) {
    say_red("Quick Use Items: Only your characters can set Quickspell slots.");
    return;
  }
  if (is_combat() && c.slot != active_combatant) {
    say_red("Use Item: To use an item in combat, your character must be active.");
    return;
  }
  const int16_t slot = static_cast<int16_t>(first_quick_item_slot + b - 11);
  item_record& item = c.items[slot];
  if (item.type < 0) return;
  if (!item_is_swap_weapon(item)) {
    prompt_ability_target(c.slot, -1, get_item_ability(item), static_cast<int16_t>(b + 5));
    return;
  }
  if (is_combat() && c.ap < 1000) {
    say_red("Switch Items: You don't have enough action points.");
    return;
  }
  if (is_combat()) c.ap = static_cast<int16_t>(c.ap - 1000);
  if (c.items[melee_slot].type >= 0) {
    std::swap(c.items[melee_slot], item);
    print_message("Swap Weapons: You switch to a new weapon.", log_kind_normal);
  } else {
    c.items[melee_slot] = item;
    item.type = -1;
    print_message("Equip Weapon: You equip a new weapon.", log_kind_normal);
  }
  run_text_on_char(c.slot, "Switch Weapon", 0);
}

}  // namespace

void click_button_bar(int16_t x, int16_t y, int16_t number, bool right) {
  const int16_t who = button_bar_char;
  if (!char_is_active(who) || !creature_valid(who)) return;
  creature_record& c = creatures[who];
  if ((is_combat() && who != active_combatant) || c.health <= 0 || cursor_item.type >= 0 || is_modal_window_open())
    return;
  clear_top_string();
  const int16_t b = number >= 0 ? number : button_under(x, y);
  if (right || ctrl_key_down()) {
    if (b < 7 || b > 10) return;
    if (char_is_pc(c))
      open_choice_dialog(4, static_cast<int16_t>(b - 7));
    else
      say_red("Quickspell: Only your characters can set Quickspell slots.");
    return;
  }
  if (number == 110 || (number < 0 && point_in_rect(x, y, combat_button_rect()))) {
    if (is_combat())
      request_end_combat();
    else
      start_combat(true);
    return;
  }
  if (b < 0 || b >= button_count || button_icons[b] == 54 || button_states[b] != 0) return;
  play_sound(b == 3 ? 10 : 11);
  button_flash[b] = 30;
  switch (b) {
    case 0:
    case 1: choose_default_attack(c, b); return;
    case 2:
      if (is_combat() && who != active_combatant) select_char(who);
      if (abil_is_locked()) cancel_action();
      if (!may_act_in_combat(c)) return;
      ui_mode = ui_mode_idle;
      open_choice_dialog(3, who);
      return;
    case 3:
      if (abil_is_locked()) cancel_action();
      if (is_combat() && who != active_combatant) {
        say_red("Get Items: Your main character must be active to get items.");
        return;
      }
      open_inventory_screen(who, c.body.position.x, c.body.position.y, 0, 0, -1);
      return;
    case 4:
      if (abil_is_locked()) cancel_action();
      open_journal_screen(ui_mode, 3);
      return;
    case 5:
      play_sound(12);
      open_journal_screen(ui_mode, 2);
      return;
    case 6: open_game_menu(0); return;
    default:
      if (b <= 10)
        use_quick_spell(c, b);
      else
        use_quick_item(c, b);
  }
}

// ---- message-log panel -------------------------------------------------------------------------

void draw_message_log_panel(int16_t x, int16_t y) {
  short_rect r = get_window_rect(16);
  offset_rect(r, x - r.left, y - r.top);
  fill_rect(r, 0, 0, 0, 0.6f);
  draw_message_log(x, y);
}

void construct_panel_tables() {
  init_window_slots();
  init_button_bar();
  button_bar_char = -1;
  for (int16_t b = 0; b < button_count; ++b) {
    button_icons[b] = 0;
    button_states[b] = 2;
    button_flash[b] = 0;
  }
}
