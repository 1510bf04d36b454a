// Window slots (see ui/windows.h).
#include "world/hint_state.h"
#include "ui/windows.h"
#include "render/text.h"
#include "world/window_slots.h"

#include "world/char_slots.h"
#include "ui/character_screen.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/inventory_screen.h"
#include "ui/journal_screen.h"
#include "ui/medals_screen.h"
#include "ui/message_log.h"
#include "world/message_log.h"
#include "ui/panels.h"
#include "world/game_window.h"
#include "ui/save_load_screen.h"
#include "ui/screen_layout.h"
#include "ui/settings_screen.h"
#include "ui/shop_screen.h"
#include "ui/story_screens.h"
#include "ui/talk_screen.h"
#include "ui/travel_map.h"
#include "ui/widgets.h"
#include "world/coordinates.h"
#include "world/party_record.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "world/utilities.h"

void init_window_slots() {
  for (int16_t i = 0; i < window_slot_count; ++i) {
    window_slot_kind[i] = -1;
    window_slot_visible[i] = 0;
    set_rect(window_slot_rect[i], -1, -1, -1, -1);
  }
  // Slots 0-8: the roster header and the eight party boxes; 10-13: the map header, the
  // minimap, the button bar and the message-log panel. Slot 9 stays free.
  for (int16_t i = 0; i <= 8; ++i) window_slot_kind[i] = i;
  window_slot_kind[10] = 10;
  window_slot_kind[11] = 11;
  window_slot_kind[12] = 15;
  window_slot_kind[13] = 16;
}

void open_window(int16_t kind, int16_t width, int16_t height, int16_t dx, int16_t dy) {
  for (int16_t i = first_modal_window_slot; i < window_slot_count; ++i) {
    if (window_slot_kind[i] != -1) continue;
    window_slot_kind[i] = kind;
    window_slot_visible[i] = 1;
    // Centred and shifted; a window larger than the screen keeps its top left corner on it,
    // so that its heading and its first words stay in view (the travel map is 760 high on a
    // 600-high screen).
    int32_t left = (rect_width(window_rect) - width) / 2 + dx;
    int32_t top = (rect_height(window_rect) - height) / 2 + dy;
    if (width > rect_width(window_rect)) left = 0;
    if (height > rect_height(window_rect)) top = 0;
    // A window that would stand over the button bar's top while there is room for it above the
    // bar goes up to end there: on a short screen the game menu and the ability list, centred,
    // covered the faces of the bar's buttons.
    const int16_t bar_slot = 12;
    if (window_slot_kind[bar_slot] == 15 && window_slot_visible[bar_slot] > 0) {
      const int32_t bar_top = window_slot_rect[bar_slot].top;
      if (top + height > bar_top && bar_top - height >= window_rect.top) top = bar_top - height;
    }
    set_rect(window_slot_rect[i], static_cast<int16_t>(left), static_cast<int16_t>(top),
             static_cast<int16_t>(left + width), static_cast<int16_t>(top + height));
    return;
  }
}

void close_windows_of_kind(int16_t kind) {
  for (int16_t i = 0; i < window_slot_count; ++i) {
    if (window_slot_kind[i] != kind) continue;
    window_slot_kind[i] = -1;
    window_slot_visible[i] = 0;
  }
  clear_hints();
}

bool window_kind_open(int16_t kind) {
  for (int16_t k : window_slot_kind)
    if (k == kind) return true;
  return false;
}

bool mouse_in_window_rect(point corner, const short_rect& rect) {
  short_rect r = rect;
  offset_rect(r, corner.x, corner.y);
  return mouse_in_rect(r);
}

// ---- panel layout, drawing and clicks --------------------------------------------------------

namespace {

int16_t clamp16(int32_t v, int32_t low, int32_t high) {
  if (v > high) v = high;
  if (v < low) v = low;
  return static_cast<int16_t>(v);
}

bool placing_panel() { return ui_mode == ui_mode_place_map_panel || ui_mode == ui_mode_place_roster_panel; }

// Whether a panel's rectangle covers Tab's whole map (512 x 512 in the middle of the game area
// a) or one of its compass words.
bool covers_the_whole_map(const short_rect& r, const short_rect& a) {
  short_rect map = sized(0, 0, 512, 512);
  center_rect_in(map, a);
  bool covers = rects_overlap(map, r);
  for (int16_t n = 0; n < 4; ++n) covers = covers || rects_overlap(compass_label_rect(n), r);
  return covers;
}

// Panel places are window pixels. When the game area is not the one they were placed in (the
// screen size changed in the settings, or a game saved at another size was loaded), each panel
// keeps its distance to the edges it lay nearer: the map panel at the top right stays at the top
// right, rather than where the old width left it, in the middle of a wider scene.
void keep_panels_by_their_edges(const short_rect& a) {
  int16_t* area = &party.misc_words[misc_panel_area_left];  // left, top, right, bottom
  const int32_t old_left = area[0], old_top = area[1], old_right = area[2], old_bottom = area[3];
  const bool known = old_right > old_left && old_bottom > old_top;
  const bool moved = old_left != a.left || old_top != a.top || old_right != a.right || old_bottom != a.bottom;
  if (known && moved) {
    struct panel {
      int16_t* place;  // x, y
      int32_t width, height;
    };
    for (const panel& p : {panel{&party.roster_panel[1], 134, 25}, panel{&party.map_panel[1], 279, 25}}) {
      int16_t& x = p.place[0];
      int16_t& y = p.place[1];
      const bool right = 2 * x + p.width > old_left + old_right;
      const bool low = 2 * y + p.height > old_top + old_bottom;
      x = clamp16(x + (right ? a.right - old_right : a.left - old_left), -32768, 32767);
      y = clamp16(y + (low ? a.bottom - old_bottom : a.top - old_top), -32768, 32767);
    }
  }
  area[0] = a.left, area[1] = a.top, area[2] = a.right, area[3] = a.bottom;
}

}  // namespace

void layout_hud_windows() {
  if (game_mode == game_mode_title || game_mode == game_mode_travel_map) {
    for (int16_t i = 0; i < window_slot_count; ++i)
      if (window_slot_kind[i] >= 0 && window_slot_kind[i] < 20) window_slot_visible[i] = 0;
    return;
  }
  if (!is_exploring() && !is_combat()) return;
  const short_rect a = game_area_rect;
  keep_panels_by_their_edges(a);
  const int32_t b_left = a.left + 12, b_top = a.top + 12, b_right = a.right, b_bottom = a.bottom - 103;
  short_rect bounds;
  set_rect(bounds, static_cast<int16_t>(b_left), static_cast<int16_t>(b_top), static_cast<int16_t>(b_right),
           static_cast<int16_t>(b_bottom));
  const point mouse = current_mouse_point();
  int32_t next_box_y = 0, minimap_top = 0, bar_left = 0, bar_top = 0;
  bool roster_stepped_aside = false;
  for (int16_t i = 0; i < window_slot_count; ++i) {
    const int16_t kind = window_slot_kind[i];
    short_rect& r = window_slot_rect[i];
    int16_t& visible = window_slot_visible[i];
    if (kind == 0) {
      int16_t* roster = party.roster_panel;
      if (ui_mode == ui_mode_place_roster_panel) {
        roster[1] = clamp16(mouse.x, a.left + 10, a.right - 144);
        roster[2] = clamp16(mouse.y, -32768, 32767);
      }
      visible = 1;
      roster[1] = clamp16(roster[1], b_left, b_right - 134);
      roster[2] = clamp16(roster[2], b_top, b_bottom - 25);
      r = sized(roster[1], roster[2], 134, 25);
      next_box_y = r.bottom;
      // While Tab is held the roster steps aside, boxes and all, where it would cover the whole
      // map or its compass words, as the bar does: a portrait moved there hid "West".
      short_rect whole_roster = r;
      if (party.roster_panel[0] == 1 && ui_mode != ui_mode_place_roster_panel)
        for (int16_t s = 0; s < party_slots; ++s)
          if (char_is_usable(s)) whole_roster.bottom = static_cast<int16_t>(whole_roster.bottom + 101);
      roster_stepped_aside = whole_map_view && covers_the_whole_map(whole_roster, a);
      if (roster_stepped_aside) visible = 0;
    } else if (kind >= 1 && kind <= 8) {
      const int16_t slot = static_cast<int16_t>(kind - 1);
      if (char_is_usable(slot) && ui_mode != ui_mode_place_roster_panel && party.roster_panel[0] == 1 &&
          !roster_stepped_aside) {
        visible = 1;
        r = sized(party.roster_panel[1], next_box_y, 134, 101);
        next_box_y += 101;
      } else {
        visible = 0;
      }
    } else if (kind == 10) {
      int16_t* map = party.map_panel;
      if (ui_mode == ui_mode_place_map_panel) {
        map[1] = clamp16(mouse.x, a.left + 10, a.right - 289);
        map[2] = clamp16(mouse.y, -32768, 32767);
      }
      visible = whole_map_view ? 0 : 1;
      map[1] = clamp16(map[1], b_left, b_right - 289);
      map[2] = clamp16(map[2], b_top, b_bottom - 25);
      r = sized(map[1], map[2], 279, 25);
      move_rect_into(r, bounds);
      minimap_top = r.bottom;
    } else if (kind == 11) {
      visible = party.map_panel[0] == 1 && ui_mode != ui_mode_place_map_panel ? 1 : 0;
      r = minimap_is_small() ? sized(get_window_rect(10).left + 279 - 147, minimap_top, 147, 135)
                             : sized(get_window_rect(10).left, minimap_top, 279, 263);
      if (whole_map_view) {
        visible = 1;
        r = sized(0, 0, 512, 512);
        center_rect_in(r, a);
      }
    } else if (kind == 15) {
      visible = 1;
      bar_left = (rect_width(window_rect) - 914) / 2;
      bar_top = a.bottom - 93;
      set_rect(r, static_cast<int16_t>(bar_left), static_cast<int16_t>(bar_top), static_cast<int16_t>(bar_left + 914),
               static_cast<int16_t>(a.bottom - 10));
      place_log_scroll_bar(static_cast<int16_t>(bar_left + 786), static_cast<int16_t>(bar_top - 90), 102);
      // While Tab is held the bar steps aside where it would cover the whole map or its
      // compass words: on a short screen it hid the map's foot, "South" and "East".
      if (whole_map_view && covers_the_whole_map(r, a)) visible = 0;
    } else if (kind == 16) {
      visible = party.console_shown != 0 && !whole_map_view ? 1 : 0;
      const int32_t left = (rect_width(window_rect) - 650) / 2;
      set_rect(r, static_cast<int16_t>(left), static_cast<int16_t>(a.bottom - 200), static_cast<int16_t>(left + 650),
               static_cast<int16_t>(a.bottom - 108));
      place_log_scroll_bar(static_cast<int16_t>(r.right - 20), r.top, 92);
    }
  }
}

namespace {

// One slot's drawing by its kind, at its top-left corner.
void draw_window_of_kind(int16_t slot, int16_t kind, const short_rect& r) {
  const int16_t x = r.left, y = r.top;
  switch (kind) {
    case 0: draw_roster_window(x, y); return;
    case 10: draw_map_window_frame(x, y); return;
    case 11: draw_minimap(x, y); return;
    case 15: draw_button_bar(x, y); return;
    case 16: draw_message_log_panel(x, y); return;
    case 20: draw_save_load_screen(x, y); return;
    case 21: draw_inventory_screen(x, y); return;
    case 24: draw_confirm_dialog(x, y); return;
    case 25: draw_text_entry_dialog(x, y); return;
    case 26: draw_game_menu(x, y); return;
    case 27: draw_choice_dialog(x, y); return;
    case 29: draw_character_screen(x, y); return;
    case 31:
      // The talk window lingers only while talking; once the mode has gone back it closes.
      if (ui_mode == ui_mode_idle) {
        window_slot_kind[slot] = -1;
        window_slot_visible[slot] = 0;
        return;
      }
      draw_talk_screen(x, y);
      return;
    case 32: draw_journal_screen(x, y); return;
    case 33: draw_shop_screen(x, y); return;
    case 35: draw_medals_screen(x, y); return;
    case 36: draw_travel_map(x, y); return;
    case 37: draw_story_slideshow(x, y); return;
    case 38: draw_settings_screen(x, y); return;
    case 39: draw_choose_group_screen(x, y); return;
    default:
      if (kind >= 1 && kind <= 8) draw_roster_box(static_cast<int16_t>(kind - 1), r);
  }
}

// Whether the kind takes a click at (x, y) relative to its corner, and handles it when it does.
bool click_window_of_kind(int16_t kind, const short_rect& r, int16_t x, int16_t y, int16_t button) {
  const bool free_play = !cutscene_running;
  const int16_t code = -1;
  switch (kind) {
    case 0:
      if (placing_panel() || !free_play) return false;
      click_roster_window(x, y);
      return true;
    case 10:
      if (placing_panel() || !free_play) return false;
      click_map_window_frame(x, y);
      return true;
    case 11:
      // See-through over the party, a door or a way out, the minimap lets the map have the click.
      if (placing_panel() || !free_play || minimap_see_through()) return false;
      click_minimap(x, y);
      return true;
    case 15:
      // The whole bar takes the click, on a button or not.
      if (!free_play) return false;
      click_button_bar(x, y, -1, button == 1);
      return true;
    case 16:
      // Only the log's scroll bar counts; the rest of the panel lets the map have the click.
      return click_scroll_bar(log_scroll_bar, static_cast<int16_t>(x + r.left), static_cast<int16_t>(y + r.top));
    case 20:
      if (ui_mode != ui_mode_save_screen && ui_mode != ui_mode_load_screen) return false;
      click_save_load_screen(x, y, code);
      return true;
    case 21:
      if (ui_mode != ui_mode_inventory) return false;
      click_inventory_screen(x, y, code, false);
      return true;
    case 24:
      if (ui_mode != ui_mode_confirm) return false;
      click_confirm_dialog(x, y, code);
      return true;
    case 25:
      if (ui_mode != ui_mode_text_entry) return false;
      click_text_entry_dialog(x, y, code);
      return true;
    case 26:
      if (ui_mode != ui_mode_game_menu) return false;
      click_game_menu(x, y, code, false);
      return true;
    case 27:
      if (ui_mode != ui_mode_choice) return false;
      click_choice_dialog(x, y, code, false);
      return true;
    case 29:
      if (!ui_mode_is_character_screen(ui_mode)) return false;
      click_character_screen(x, y, code);
      return true;
    case 31:
      if (ui_mode != ui_mode_talking) return false;
      click_talk_screen(x, y, code);
      return true;
    case 32:
      if (ui_mode != ui_mode_journal) return false;
      // The bar keeps screen places; the lines it shows follow it at once.
      if (click_scroll_bar(journal_scroll_bar, static_cast<int16_t>(x + r.left), static_cast<int16_t>(y + r.top))) {
        build_journal_list();
        return true;
      }
      click_journal_screen(x, y, code);
      return true;
    case 33:
      if (ui_mode != ui_mode_shop) return false;
      // The shop keeps its bar in window places, as the click is here.
      if (click_scroll_bar(shop_scroll_bar, x, y)) return true;
      click_shop_screen(x, y, code);
      return true;
    case 35: click_medals_screen(x, y, code); return true;
    case 36: click_travel_map(x, y, code); return true;
    case 37:
      if (ui_mode != ui_mode_story_slides) return false;
      click_story_slideshow(x, y, code);
      return true;
    case 38:
      if (ui_mode != ui_mode_settings) return false;
      click_settings_screen(x, y, code);
      return true;
    case 39:
      if (ui_mode != ui_mode_choose_group) return false;
      click_choose_group_screen(x, y, code);
      return true;
    default:
      if (kind < 1 || kind > 8 || !free_play) return false;
      click_roster_box(x, y, static_cast<int16_t>(kind - 1), -1);
      return true;
  }
}

}  // namespace

int16_t window_slot_drawn = -1;

void draw_windows() {
  for (int16_t i = 0; i < window_slot_count; ++i) {
    const int16_t kind = window_slot_kind[i];
    if (kind < 0 || window_slot_visible[i] <= 0) continue;
    if (kind <= 16 && cutscene_running) continue;
    window_slot_drawn = i;
    draw_window_of_kind(i, kind, window_slot_rect[i]);
  }
  window_slot_drawn = -1;
}

bool click_windows(int16_t x, int16_t y, int16_t button) {
  for (int16_t i = window_slot_count - 1; i >= 0; --i) {
    const int16_t kind = window_slot_kind[i];
    if (kind < 0 || window_slot_visible[i] <= 0) continue;
    const short_rect r = window_slot_rect[i];
    if (!point_in_rect(x, y, r)) continue;
    if (click_window_of_kind(kind, r, static_cast<int16_t>(x - r.left), static_cast<int16_t>(y - r.top), button))
      return true;
  }
  return false;
}

void init_button_bar() {
  static constexpr int16_t lefts[button_count] = {13,  60,  135, 182, 230, 306, 353, 499,
                                                  547, 594, 642, 711, 758, 806, 854};
  for (int16_t b = 0; b < button_count; ++b) {
    set_rect(button_rects[b], lefts[b], 13, static_cast<int16_t>(lefts[b] + 46), 59);
    button_flash[b] = 0;
  }
}
