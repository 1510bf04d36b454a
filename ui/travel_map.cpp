// The travel map (see ui/travel_map.h).
#include "ui/travel_map.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kit/picture.h"
#include "render/draw.h"
#include "world/sound.h"
#include "render/sprite_cache.h"
#include "render/text.h"
#include "rules/main_loop.h"
#include "rules/zones.h"
#include "world/hint_state.h"
#include "world/message_log.h"
#include "rules/selection.h"
#include "ui/events.h"
#include "ui/screen_layout.h"
#include "ui/windows.h"
#include "world/party_record.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/game_window.h"
#include "world/window_slots.h"
#include "world/zone.h"

int16_t travel_destination = -1;
int16_t travel_entrance = -1;
int16_t travel_left_zone = -1;

namespace {

constexpr int16_t first_mapped_zone = 3;
constexpr int16_t last_mapped_zone = 21;
// From this story stage on the road leads only to zone 16, through entrance 1.
constexpr uint8_t final_stage = 100;
constexpr int16_t final_zone = 16;
constexpr int16_t final_entrance = 1;

struct location {
  int16_t x, y, icon;
};
constexpr location locations[last_mapped_zone - first_mapped_zone + 1] = {
    {756, 154, 4}, {691, 317, 5},  {739, 436, 3},  {536, 295, 1},  {615, 111, 3}, {679, 624, 7}, {420, 472, 6},
    {773, 417, 9}, {752, 136, 7},  {729, 253, 9},  {529, 318, 2},  {357, 464, 8}, {531, 533, 6}, {595, 413, 0},
    {629, 279, 6}, {480, 252, 10}, {702, 149, 10}, {382, 367, 10}, {0, 0, 8}};

picture_slot map_picture;
picture_slot icon_sheet;

bool final_stage_reached() { return get_flag(sdf_row_campaign, 0) >= final_stage; }

int16_t current_region() { return party.misc_words[misc_travel_map_a]; }

// The zone's default entrance (the zone list's travel word), checked: it comes from the
// campaign file. -1 when out of range, after a red line.
int16_t default_entrance(int16_t zone, bool report) {
  const int16_t e = campaign_header.zones[zone].travel_group;
  if (e >= 0 && e <= 3) return e;
  if (report) {
    char line[96];
    std::snprintf(line, sizeof line, "Error: Default entrance %d of zone %d out of range.", e, zone);
    add_log_line(line, log_kind_red);
  }
  return -1;
}

// Every zone of the campaign that the map shows.
template <class F>
void for_each_shown_zone(F f) {
  const int16_t count =
      campaign_header.zone_count < num_zones ? campaign_header.zone_count : static_cast<int16_t>(num_zones);
  for (int16_t z = 0; z < count; ++z)
    if (zone_on_travel_map(z) && !f(z)) return;
}

// The entrance a click on the zone's square or arrows at (x, y) chooses, -1 none. A point of
// -1, -1 asks whether the zone can be chosen at all.
int16_t entrance_at(int16_t z, int16_t x, int16_t y, bool report) {
  const bool anywhere = x < 0 && y < 0;
  int16_t entrance = -1;
  if (anywhere || point_in_rect(x, y, get_travel_map_rect(z, 0)))
    entrance = final_stage_reached() ? final_entrance : default_entrance(z, report);
  for (int16_t e = 0; e < 4; ++e)
    if (zone_has_entry_arrow(z, e) &&
        (anywhere || point_in_rect(x, y, get_travel_map_rect(z, static_cast<int16_t>(e + 1)))))
      entrance = e;
  return entrance;
}

// Whether some zone on the map can be chosen. A map without one (the story's flags, a damaged
// campaign) must not hold the party for good: it then leads back to the zone it left.
bool map_offers_a_way() {
  bool found = false;
  for_each_shown_zone([&](int16_t z) {
    found = entrance_at(z, -1, -1, false) >= 0;
    return !found;
  });
  return found;
}

// Back into the zone the party left, through that zone's default entrance (entrance 0 when it
// has none); zone 0 when the left zone is unknown.
void return_to_left_zone() {
  const int16_t count =
      campaign_header.zone_count < num_zones ? campaign_header.zone_count : static_cast<int16_t>(num_zones);
  travel_destination = travel_left_zone >= 0 && travel_left_zone < count ? travel_left_zone : int16_t{0};
  const int16_t e = default_entrance(travel_destination, false);
  travel_entrance = e >= 0 ? e : int16_t{0};
}

void close_map_window() {
  resync_timers();
  close_windows_of_kind(travel_map_window_kind);
  free_pict(map_picture);
  free_pict(icon_sheet);
}

}  // namespace

int16_t travel_region_of(int16_t zone) {
  if (zone >= 3 && zone <= 9) return 0;
  if (zone >= 10 && zone <= 14) return 1;
  if (zone >= 15 && zone <= 21) return 2;
  return -1;
}

bool zone_on_travel_map(int16_t zone) {
  if (zone < 0 || zone >= num_zones || zone >= campaign_header.zone_count) return false;
  const int16_t region = travel_region_of(zone);
  if (region < 0 || region != current_region()) return false;
  const int16_t state = party.zone_states[zone];
  if (state < 1 || state > 3) return false;
  return !final_stage_reached() || zone == final_zone;
}

bool zone_has_entry_arrow(int16_t zone, int16_t entrance) {
  if (zone < 0 || zone >= num_zones || entrance < 0 || entrance > 3) return false;
  if (final_stage_reached()) return zone == final_zone && entrance == final_entrance;
  return (party.exits_found[zone] & (1 << entrance)) != 0;
}

short_rect get_travel_map_rect(int16_t zone, int16_t part) {
  if (travel_region_of(zone) < 0 || part < 0 || part > 4) return short_rect{};
  const location& l = locations[zone - first_mapped_zone];
  const short_rect square = sized(l.x, l.y, 72, 73);
  const int cx = l.x + 36, cy = l.y + 36;
  switch (part) {
    case 1: return sized(cx - 4 - 21, square.top - 30, 42, 42);
    case 2: return sized(square.left - 30, cy - 4 - 21, 42, 42);
    case 3: return sized(cx - 4 - 21, square.bottom - 12, 42, 42);
    case 4: return sized(square.right - 12, cy - 4 - 21, 42, 42);
    default: return square;
  }
}

namespace {

// The map's window moved by (dx, dy), kept so that it covers the screen wherever it is larger
// than the screen (and where it is not, left where it stands).
void move_map_window(int32_t dx, int32_t dy) {
  for (int16_t i = 0; i < window_slot_count; ++i) {
    if (window_slot_kind[i] != travel_map_window_kind) continue;
    short_rect& r = window_slot_rect[i];
    auto shift = [](int32_t start, int32_t size, int32_t screen, int32_t by) {
      if (size <= screen) return start;
      return std::clamp(start + by, screen - size, int32_t{0});
    };
    const int32_t left = shift(r.left, travel_map_width, rect_width(window_rect), dx);
    const int32_t top = shift(r.top, travel_map_height, rect_height(window_rect), dy);
    set_rect(r, static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(left + travel_map_width),
             static_cast<int16_t>(top + travel_map_height));
  }
}

}  // namespace

void scroll_travel_map(int32_t x, int32_t y) {
  if (game_mode != game_mode_travel_map) return;
  constexpr int32_t edge = 30, step = 16;
  int32_t dx = 0, dy = 0;
  if (x >= 0 && y >= 0) {
    if (y < window_rect.top + edge) dy += step;
    if (y >= window_rect.bottom - edge) dy -= step;
    if (x < window_rect.left + edge) dx += step;
    if (x >= window_rect.right - edge) dx -= step;
  }
  if (up_arrow_held()) dy += step;
  if (down_arrow_held()) dy -= step;
  if (left_arrow_held()) dx += step;
  if (right_arrow_held()) dx -= step;
  if (dx != 0 || dy != 0) move_map_window(dx, dy);
}

void open_travel_map() {
  if (game_mode == game_mode_travel_map) return;
  game_mode = game_mode_travel_map;
  stop_background_sounds();
  clear_hints();
  open_window(travel_map_window_kind, travel_map_width, travel_map_height, 0, 0);
  travel_destination = -1;
  travel_entrance = -1;
  travel_left_zone = party.current_zone;
  int16_t region = travel_region_of(party.current_zone);
  // A zone off the map (a town, a cellar reached by a script) leaves the party on the map it
  // saw last, so it is never stranded on an empty one.
  if (region < 0) region = current_region();
  if (region < 0 || region > 2) {
    char line[64];
    std::snprintf(line, sizeof line, "Error: Travel map region %d out of range.", region);
    add_log_line(line, log_kind_red);
    region = 0;
  }
  party.misc_words[misc_travel_map_a] = region;
  free_pict(map_picture);
  load_pict(map_picture, static_cast<int16_t>(first_region_map_graphic + region));
  // A map taller or wider than the screen opens with the place the party left in view.
  const short_rect left = get_travel_map_rect(travel_left_zone, 0);
  if (!rect_is_empty(left)) {
    const short_rect r = get_window_rect(travel_map_window_kind);
    const point middle = rect_center(left);
    move_map_window(rect_width(window_rect) / 2 - (r.left + middle.x),
                    rect_height(window_rect) / 2 - (r.top + middle.y));
  }
}

void leave_zone_to_travel_map() {
  leave_zone();
  open_travel_map();
}

void click_travel_map(int16_t x, int16_t y, int16_t code) {
  if (game_mode != game_mode_travel_map) return;
  if (!map_offers_a_way()) {
    // Nothing to choose: any click, Escape or Enter goes back.
    if (code != -1 && code != 100) return;
    play_sound(10);
    return_to_left_zone();
    close_travel_map();
    return;
  }
  if (code != -1) return;
  int16_t chosen_zone = -1, chosen_entrance = -1;
  for_each_shown_zone([&](int16_t z) {
    const int16_t entrance = entrance_at(z, x, y, true);
    if (entrance < 0) return true;
    chosen_zone = z;
    chosen_entrance = entrance;
    return false;
  });
  if (chosen_zone < 0) return;
  play_sound(10);
  travel_destination = chosen_zone;
  travel_entrance = chosen_entrance;
  close_travel_map();
}

void close_travel_map() {
  if (game_mode != game_mode_travel_map) return;
  close_map_window();
  if (travel_destination >= 0 && travel_entrance >= 0) enter_zone(travel_destination, 0, travel_entrance);
  game_mode = game_mode_exploring;
  ui_mode = ui_mode_idle;
  select_party(0);
}

void draw_travel_map(int16_t x, int16_t y) {
  short_rect window;
  set_rect(window, x, y, static_cast<int16_t>(x + travel_map_width), static_cast<int16_t>(y + travel_map_height));
  const point corner{x, y};
  if (!map_picture) load_pict(map_picture, static_cast<int16_t>(first_region_map_graphic + current_region()));
  if (!icon_sheet) load_pict(icon_sheet, map_icon_graphic);
  draw_graphic_in_window(window, map_picture.get(), get_pict_rect(map_picture.get()),
                         sized(0, 0, travel_map_width, travel_map_height), 0, 0, 0);
  // The framed boxes' stone reaches 4 pixels inside them: their words keep clear of it.
  auto words_in = [](short_rect box) {
    inset_rect(box, 8, 5);
    return box;
  };
  const short_rect text_box = sized(16, 16, 350, 90);
  draw_border_box(window, text_box, 1.0f, 2, 0);
  draw_outlined_text_in_window(window, words_in(text_box),
                               "All locations you have learned about are displayed on the map. Select the region to "
                               "travel to. Choose an arrow to enter from a specific direction.",
                               text_wrapped, 16, 0);
  if (!map_offers_a_way()) {
    const short_rect way_back = sized(16, 122, 350, 50);
    draw_border_box(window, way_back, 1.0f, 2, 0);
    draw_outlined_text_in_window(window, words_in(way_back),
                                 "You know of no place to travel to. Press Escape (or click) to go back.", text_wrapped,
                                 16, 0);
  }
  for_each_shown_zone([&](int16_t z) {
    const short_rect square = get_travel_map_rect(z, 0);
    bool hovered = mouse_in_window_rect(corner, square);
    for (int16_t e = 0; e < 4; ++e)
      hovered = hovered || (zone_has_entry_arrow(z, e) &&
                            mouse_in_window_rect(corner, get_travel_map_rect(z, static_cast<int16_t>(e + 1))));
    if (hovered) {
      // The name plate stands right of the square; a square near the map's right edge has it
      // on its left instead, and it is kept inside the map either way.
      short_rect plate = sized(square.left + 120, square.top, 282, 38);
      if (plate.right > travel_map_width) plate = sized(square.right - 120 - 282, square.top, 282, 38);
      move_rect_into(plate, sized(0, 0, travel_map_width, travel_map_height));
      draw_graphic_in_window(window, icon_sheet.get(), sized(338, 588, 282, 38), plate, 0, 0, 0);
      char name[zone_name_chars + 1] = {};
      std::memcpy(name, campaign_header.zones[z].name, zone_name_chars);
      short_rect label = plate;
      inset_rect(label, 8, 10);
      draw_outlined_text_in_window(window, label, name, text_centred, 14, 0);
    }
    const int16_t icon = locations[z - first_mapped_zone].icon;
    draw_graphic_in_window(window, icon_sheet.get(), sized((icon % 4) * 73, (icon / 4) * 74, 72, 73), square, 0, 0, 0);
    if (final_stage_reached()) {
      party.exits_found[z] = 2;
    } else {
      const int16_t e = default_entrance(z, false);
      if (e >= 0) party.exits_found[z] = static_cast<uint8_t>(party.exits_found[z] | (1 << e));
    }
    for (int16_t e = 0; e < 4; ++e)
      if (zone_has_entry_arrow(z, e))
        draw_graphic_in_window(window, interface_picture(133), sized(188 + 43 * e, 201, 42, 42),
                               get_travel_map_rect(z, static_cast<int16_t>(e + 1)), 0, 0, 0);
    return true;
  });
}

void construct_travel_map_tables() {
  travel_destination = travel_entrance = travel_left_zone = -1;
  free_pict(map_picture);
  free_pict(icon_sheet);
}
