// The save and load screen and loading a saved game (see ui/save_load_screen.h).
#include "rules/selection.h"
#include "world/window_slots.h"
#include "world/hint_state.h"
#include "ui/save_load_screen.h"
#include "world/edition.h"
#include "world/error_routines.h"

#include <cstdio>
#include <cstring>

#include "kit/window.h"
#include "render/draw.h"
#include "ui/dialogs.h"
#include "world/game_window.h"
#include "ui/events.h"
#include "ui/screen_layout.h"
#include "ui/story_screens.h"
#include "ui/title_screen.h"
#include "ui/widgets.h"
#include "ui/windows.h"

#include "render/map_drawing.h"
#include "world/sound.h"
#include "render/sprite_cache.h"
#include "render/text.h"
#include "rules/ability_engine.h"
#include "world/char_slots.h"
#include "rules/main_loop.h"
#include "world/text_libraries.h"
#include "world/message_log.h"
#include "world/blockage.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/items.h"
#include "world/notices.h"
#include "world/party_record.h"
#include "rules/save_games.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "ui/inventory_screen.h"

int16_t save_load_flag = 0;
int16_t save_chosen_slot = -1;
char save_title[40] = "";
uint8_t save_quit_after_saving = 0;
const short_rect save_load_ok_rect = corners(622, 533, 668, 579);
const short_rect save_preview_rect = corners(420, 34, 612, 178);

namespace {

// The tips of the loading screen are strings 0-34 of text library 9.
constexpr int16_t tip_library = 9;
constexpr int16_t last_tip = 34;
constexpr int32_t load_pause_ms = 2000;

// Companion roles that the first zone keeps at hand until the story moves on.
constexpr int16_t first_companion_role = 10;
constexpr int16_t last_companion_role = 14;

}  // namespace

void rebuild_loaded_game() {
  // Explored tiles of this visit come back from the automap bits of the current layer.
  clear_explored_tiles();
  if (const explored_map* map = current_explored_map()) restore_explored_tiles(*map);
  mark_blockage_dirty(zone_world_area);
  refresh_dirty_blockage();
  clear_visible_tiles();
  update_visible_tiles();
  rebuild_light_map();
  build_region_map();
  abil_set_lock(false);
  abil_reset();

  // The modes come from the header, which read_saved_game has checked: exploring, combat or the
  // travel map. The travel map is not saved with a game, so that save loads exploring.
  game_mode =
      current_save_header.game_mode == game_mode_travel_map ? game_mode_exploring : current_save_header.game_mode;
  if (party.current_zone == 0 && get_flag(sdf_row_campaign, 0) < 100)
    for (int16_t role = first_companion_role; role <= last_companion_role; ++role)
      if (char_in_party(role) >= 0) set_pc_presence(role, 0);
  // No screen, dialog or targeting mode comes back with a load: their windows and the ability
  // engine behind them start closed, so every saved sub-mode loads as idle.
  ui_mode = ui_mode_idle;
}

bool load_saved_game(int16_t slot) {
  char tip[256] = "";
  const int16_t tip_number = get_ran(1, 0, last_tip);
  get_text_library_string(tip, sizeof tip, tip_library, tip_number);
  stop_background_sounds();
  draw_loading_screen(5, "Loading Scenario Data", tip);
  // From the title screen the definition files and the campaign list come in first; a save
  // that then fails to load goes back to the title screen, not into a half-begun game.
  const bool from_title = game_mode == game_mode_title;
  if (from_title) {
    close_title_screen(1);
    // A campaign file that could not be read has ended the game; no save is read after it.
    if (fatal_error_raised) {
      free_loading_screen_art();
      return false;
    }
  }
  draw_loading_screen(25, "Loading File Data", tip);

  if (!read_saved_game(slot)) {
    free_loading_screen_art();
    if (from_title) {
      init_title_screen();
      show_title_message(last_load_refusal().c_str());
    }
    return false;
  }
  quickload_armed = 0;
  // What belonged to the game that was running goes only now that the new one is in.
  reset_sprite_cache(false);
  cursor_item.type = -1;
  add_log_line("Load: Game loaded.", log_kind_blue);

  draw_loading_screen(50, "Setting Blockage Arrays", tip);
  rebuild_loaded_game();
  clear_hints();
  draw_loading_screen(75, "Setting Up Game", tip);
  free_loading_screen_art();

  reset_sprite_cache(true);
  purge_unused_sounds();
  resync_timers();
  const int16_t first = get_first_pc();
  if (first >= 0) set_view_center(creatures[first].body.position.x, creatures[first].body.position.y);
  view_center_tile = world_to_tile(view_center.x, view_center.y);
  select_party(1);
  force_visibility_update = 1;
  wait_ms(load_pause_ms);
  clear_background_sound_wait();
  update_background_sounds();
  if (first >= 0)
    set_terrain_string_range(tip, static_cast<int16_t>(creatures[first].body.tile.x),
                             static_cast<int16_t>(creatures[first].body.tile.y), 1);
  return true;
}

bool save_load_screen_refuses(int16_t load_flag) {
  if (cursor_item.type >= 0) {
    print_message("Save Game: Drop your carried item first.", 1);
    return true;
  }
  if (load_flag == 0 && is_combat()) {
    print_message("Save Game: You can't save during combat.", 1);
    return true;
  }
  return false;
}

namespace {

bool slot_unreadable(int16_t slot) {
  return slot >= 0 && slot < save_slot_count && !save_slot_unreadable[slot].empty();
}

}  // namespace

int16_t default_save_load_slot(int16_t load_flag) {
  // Loading starts on the first save that lists; saving on the first empty slot, else on the
  // first that holds a save. A slot whose save cannot be read is never chosen for the player:
  // it is not empty, and what it holds may be theirs.
  for (int16_t slot = 0; slot < save_slot_count; ++slot)
    if (save_load_slot_choosable(slot, load_flag) && !slot_unreadable(slot) &&
        (load_flag != 0 || !save_slot_headers[slot]))
      return slot;
  if (load_flag != 0) return -1;
  for (int16_t slot = 0; slot <= last_player_save_slot; ++slot)
    if (!slot_unreadable(slot)) return slot;
  return -1;
}

bool save_load_slot_choosable(int16_t slot, int16_t load_flag) {
  if (slot < 0 || slot >= save_slot_count) return false;
  // An unreadable save can be chosen for loading, which says why it cannot load.
  if (load_flag != 0) return save_slot_headers[slot] != nullptr || slot_unreadable(slot);
  return slot <= last_player_save_slot;
}

// ---- the screen -------------------------------------------------------------------------------

namespace {

constexpr int16_t screen_width = 697, screen_height = 586;
constexpr int16_t sound_click = 11;
constexpr int16_t name_field_chars = 24;
constexpr int16_t misc_save_mark_a = 10, misc_save_mark_b = 11;
constexpr int16_t save_hint = 7;

const short_rect title_rect = corners(21, 3, 678, 27);
const short_rect cancel_button = corners(576, 533, 622, 579);
// The name field stands above the detail rows (the first, the title, is empty while saving):
// its frame and that frame's stone reach 14 px round it (3 px higher), so the zone's name on the
// second row (from 113) stays clear of it.
const short_rect name_field_place = corners(89, 70, 323, 98);

bool mouse_on(int16_t x, int16_t y, int16_t code, const short_rect& r) { return code == -1 && point_in_rect(x, y, r); }

const save_header_record* shown_header() {
  if (save_load_flag == 0) return &current_save_header;
  if (save_chosen_slot < 0 || save_chosen_slot >= save_slot_count) return nullptr;
  return save_slot_headers[save_chosen_slot].get();
}

// "%d/%d/%d, %d:%d" with the minute in two digits.
void format_save_time(char* out, size_t size, const char* prefix, const save_header_record& h) {
  std::snprintf(out, size, h.minute < 10 ? "%s%d/%d/%d, %d:0%d" : "%s%d/%d/%d, %d:%d", prefix, h.month, h.day, h.year,
                h.hour, h.minute);
}

void choose_slot(int16_t slot) {
  play_sound(sound_click);
  save_chosen_slot = slot;
  const save_header_record* h = save_slot_headers[slot].get();
  if (save_load_flag == 0)
    set_text_field_text(save_name_field, h ? h->title : "");
  else if (h)
    make_save_preview(*h);
  else
    free_save_preview();  // an unreadable save has no picture to show
}

// Loading a save that cannot be read says why, where the player looks, without leaving the
// screen the player is on.
void refuse_unreadable_load(int16_t slot) {
  const char* why = save_slot_unreadable[slot].c_str();
  if (game_mode == game_mode_title)
    show_title_message(why);
  else
    print_error_message(why);
}

void press_ok() {
  play_sound(sound_click);
  const int16_t slot = save_chosen_slot;
  if (slot >= 0 && save_load_flag == 0) {
    party.misc_words[misc_save_mark_a] = 2;
    party.misc_words[misc_save_mark_b] = 2;
    clear_hints();
    char typed[text_field_capacity];
    get_text_field_text(save_name_field, typed, sizeof typed);
    std::snprintf(save_title, sizeof save_title, "%.39s", typed[0] ? typed : "Saved Game");
    mark_hint_done(save_hint, true);
    // A slot holding a save, or something that cannot be read, is written over only once the
    // player says so.
    if ((save_slot_headers[slot] || slot_unreadable(slot)) && !save_quit_after_saving) {
      close_save_load_screen(false);
      open_confirm_dialog(ui_mode, confirm_overwrite_save, -1);
      return;
    }
    // A save that failed never ends the game: its error is on the screen and the player
    // stays, to try another slot or to quit without saving.
    if (!save_game(save_title, slot)) save_quit_after_saving = 0;
  } else if (slot_unreadable(slot)) {
    refuse_unreadable_load(slot);
  } else if (slot >= 0) {
    load_saved_game(slot);
  }
  close_save_load_screen(false);
}

void draw_slot_line(const short_rect& window, int16_t slot) {
  const bool chosen = slot == save_chosen_slot;
  const int16_t green = 29, blue = chosen ? 15 : 29;
  const short_rect& line = save_slot_rects[slot];
  const save_header_record* h = save_slot_headers[slot].get();
  if (slot_unreadable(slot)) {
    draw_text_in_window(window, line, "Unreadable save", text_centred, 12, 31, green, blue);
    return;
  }
  if (!h) {
    const char* empty = slot == quicksave_slot  ? "Empty Quicksave (F3 to use)"
                        : slot == autosave_slot ? "Empty Autosave"
                                                : "Empty";
    draw_text_in_window(window, line, empty, text_centred, 12, 31, green, blue);
    return;
  }
  short_rect title = line;
  offset_rect(title, 0, -8);
  draw_text_in_window(window, title, h->title, text_centred, 12, 31, green, blue);
  char details[128];
  char when[48];
  format_save_time(when, sizeof when, "", *h);
  std::snprintf(details, sizeof details, "  %s, %s", h->zone_name, when);
  short_rect second = save_slot_text_rects[slot];
  offset_rect(second, -7, -2);
  draw_text_in_window(window, second, details, text_top_left, 10, 31, green, blue);
}

}  // namespace

void open_save_load_screen(int16_t, int16_t load_flag) {
  if (game_mode != game_mode_title ? !is_world_ui_idle() : is_modal_window_open()) return;
  if (save_load_screen_refuses(load_flag)) return;
  clear_hints();
  save_load_flag = load_flag != 0 ? 1 : 0;
  ui_mode = save_load_flag ? ui_mode_load_screen : ui_mode_save_screen;
  open_window(save_load_window_kind, screen_width, screen_height, 0, 0);
  if (save_load_flag == 0) {
    fill_save_header();
    make_save_preview(current_save_header);
    short_rect field = name_field_place;
    const short_rect window = get_window_rect(save_load_window_kind);
    offset_rect(field, window.left, window.top);
    save_name_field.digits_only = 0;
    open_text_field(save_name_field, 0, field, "", name_field_chars, 12);
  }
  read_save_slot_headers();
  save_chosen_slot = default_save_load_slot(save_load_flag);
  if (save_load_flag != 0 && save_chosen_slot >= 0) make_save_preview(*save_slot_headers[save_chosen_slot]);
}

void close_save_load_screen(bool) {
  ui_mode = ui_mode_idle;
  resync_timers();
  save_name_field.shown = 0;
  close_windows_of_kind(save_load_window_kind);
  if (save_quit_after_saving) {
    save_quit_after_saving = 0;
    loop_active = 0;
    quit_flag = 1;
  }
  if (kit_window) kit_window->show_pointer(true);
  clear_hints();
}

void click_save_load_screen(int16_t x, int16_t y, int16_t code) {
  if (ui_mode != ui_mode_save_screen && ui_mode != ui_mode_load_screen) return;
  if (code == 100 || mouse_on(x, y, code, save_load_ok_rect)) {
    press_ok();
    return;
  }
  if (code == 101 || mouse_on(x, y, code, cancel_button)) {
    play_sound(sound_click);
    close_save_load_screen(true);
    return;
  }
  if (code != -1) return;
  for (int16_t slot = 0; slot < save_slot_count; ++slot) {
    if (!point_in_rect(x, y, save_slot_rects[slot]) && !point_in_rect(x, y, save_slot_text_rects[slot])) continue;
    if (save_load_slot_choosable(slot, save_load_flag)) choose_slot(slot);
    return;
  }
}

void draw_save_load_screen(int16_t x, int16_t y) {
  short_rect window;
  set_rect(window, x, y, static_cast<int16_t>(x + screen_width), static_cast<int16_t>(y + screen_height));
  draw_window_background(x, y, 2);
  draw_text_in_window(window, title_rect, save_load_flag ? "Load a Saved Game" : "Save Your Game", text_centred, 24, 31,
                      29, 29);
  kit::picture* preview = edition_shows_save_preview() ? save_preview_picture() : nullptr;
  if (preview) {
    short_rect src;
    set_rect(src, 0, 0, thumbnail_width, thumbnail_height);
    draw_graphic_in_window(window, preview, src, save_preview_rect, 0, 0, 0);
  }
  if (save_load_flag && slot_unreadable(save_chosen_slot)) {
    // Why the chosen save cannot be loaded, where its details would stand.
    const short_rect why =
        corners(save_row_rects[0].left, save_row_rects[0].top, save_row_rects[0].right, save_row_rects[5].bottom);
    draw_text_in_window(window, why, save_slot_unreadable[save_chosen_slot].c_str(), text_wrapped, 14, 31, 29, 29);
  } else if (const save_header_record* h = shown_header()) {
    short_rect title = save_row_rects[0];
    title.bottom = save_row_rects[1].top;
    if (save_load_flag) draw_text_in_window(window, title, h->title, text_top_left, 24, 31, 29, 29);
    char line[128];
    std::snprintf(line, sizeof line, "  %s", h->zone_name);
    draw_text_in_window(window, save_row_rects[1], line, text_top_left, 14, 31, 29, 29);
    format_save_time(line, sizeof line, "  ", *h);
    draw_text_in_window(window, save_row_rects[2], line, text_top_left, 14, 31, 29, 29);
  }
  for (int16_t row = 0; row < 10; ++row) {
    const short_rect& left = save_slot_rects[row];
    const short_rect& right = save_slot_rects[row + 10];
    fill_rect_in_window(window, corners(left.left, left.bottom - 1, right.right, left.bottom), 20, 18, 16, 0.8f);
  }
  for (int16_t slot = 0; slot < save_slot_count; ++slot) draw_slot_line(window, slot);
  if (save_load_flag == 0) {
    short_rect field = name_field_place;
    offset_rect(field, x, y);
    save_name_field.rect = field;
    draw_text_field(save_name_field);
  }
  const short_rect ok_src = corners(48, 95, 94, 141), cancel_src = corners(1, 95, 47, 141);
  draw_graphic_in_window(window, interface_picture(132), ok_src, save_load_ok_rect, 0, 0, 0);
  draw_graphic_in_window(window, interface_picture(132), cancel_src, cancel_button, 0, 0, 0);
}

void save_into_chosen_slot() {
  if (save_chosen_slot < 0 || save_chosen_slot > last_player_save_slot) return;
  save_game(save_title, save_chosen_slot);
}

void construct_save_load_screen_tables() {
  save_load_flag = 0;
  save_chosen_slot = -1;
  save_title[0] = '\0';
  save_quit_after_saving = 0;
}
