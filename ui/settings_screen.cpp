// The settings screen and key editor (see ui/settings_screen.h).
#include "ui/settings_screen.h"

#include <cstdio>
#include <cstring>

#include "render/draw.h"
#include "world/sound.h"
#include "render/text.h"
#include "rules/main_loop.h"
#include "ui/events.h"
#include "world/game_window.h"
#include "ui/screen_buttons.h"
#include "ui/screen_layout.h"
#include "ui/widgets.h"
#include "ui/windows.h"
#include "world/creatures.h"
#include "world/party_record.h"
#include "world/utilities.h"

// The settings screen's state: the page shown (0 options, 1 keyboard), the command whose key is
// being typed (-1 none), the copy of the settings edited while the screen is open, and the party's
// difficulty at opening.
settings_screen_record settings_screen;

namespace {

constexpr int16_t sound_button = 11;
// When the difficulty changes, change_char_level is called on each existing creature in the slots
// from this one up to creature_slots; lower slots are left alone.
constexpr int16_t first_zone_creature = 8;

enum class row_click : uint8_t { none, difficulty, step3, toggle, keyboard, area_size };

// One line of the options page: row indexes settings_row_rects, word is the settings word it shows
// and changes, values names that word's values 0-2 (null past the last), and click says what a
// click does; heading rows are drawn larger and react to nothing.
struct option_row {
  int16_t row;
  const char* label;
  int16_t word;  // -1 none
  const char* values[3];
  row_click click;
  bool heading;
};

// Rows 6 and 14 stay blank between the three groups, whose headings are rows 0, 7 and 15.
constexpr option_row option_rows[] = {
    {0, "Gameplay Settings", -1, {}, row_click::none, true},
    {1, "Difficulty:", sw_difficulty, {}, row_click::difficulty, false},
    {2, "Scrolling Speed:", sw_scroll_speed, {"Normal", "Fast", "Slow"}, row_click::step3, false},
    {3, "Warning Before Pause In Combat:", sw_no_pause_warning, {"On", "Off"}, row_click::toggle, false},
    {4, "Ability Animation Speed:", sw_fast_animations, {"Normal", "Fast"}, row_click::toggle, false},
    {5, "Set Keyboard Shortcuts", -1, {}, row_click::keyboard, false},
    {7, "Graphics and Game Window Size", -1, {}, row_click::none, true},
    {8,
     "Resolution and Window Size:",
     sw_skip_start_dialog,
     {"Ask at Startup", "Use Current Setting"},
     row_click::toggle,
     false},
    {9, "Graphics Extra Details:", sw_graphics_detail, {"Draw All", "Don't Draw"}, row_click::toggle, false},
    {10, "Game Area Size:", sw_game_area_size, {"Normal", "Small", "Whole Window"}, row_click::area_size, false},
    {11,
     "Color Depth at Startup:",
     sw_colour_depth,
     {"Use Default", "Always Use 16 Bit", "Always Use 32 Bit"},
     row_click::step3,
     false},
    {12, "Full Combat Grid:", sw_full_combat_grid, {"Don't Draw", "Draw"}, row_click::toggle, false},
    {13, "Game Text Size:", sw_text_size, {"Default", "Larger"}, row_click::toggle, false},
    {15, "Sound Settings", -1, {}, row_click::none, true},
    {16, "Sound Volume:", sw_sound_volume, {"Off", "Quiet", "Normal"}, row_click::step3, false},
    {17, "Background Sounds:", sw_background_sounds_off, {"On", "Off"}, row_click::toggle, false},
};

constexpr const char* difficulty_names[4] = {"Casual", "Normal", "Hard", "Torment"};

// The commands of the key editor in line order; the last four places stay empty.
constexpr int16_t editor_commands[] = {1,  2,  3,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 18, 21,
                                       23, 24, 25, 26, 27, 28, 29, 30, 35, 36, 37, 38, 39, 40, 41, 42, 43,
                                       44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59};
// 50 commands; settings_line_command gives -1 for every line past them, and such lines are neither
// drawn nor clickable.
constexpr int16_t editor_command_count = sizeof editor_commands / sizeof editor_commands[0];

bool in_a_zone() { return game_mode == game_mode_exploring || game_mode == game_mode_combat; }

// Every edit goes to the copy; the live settings change only when OK closes the screen.
int16_t& word(int n) { return settings_screen.copy.words[n]; }

void toggle(int n) { word(n) = word(n) == 0 ? 1 : 0; }
// Cycles 0, 1, 2, 0; any other value, such as -1 or 5, becomes 0 on the next click.
void step3(int n) { word(n) = static_cast<int16_t>((word(n) + 1) % 3); }

// The difficulty row writes party.difficulty at once, with Torment (3) wrapping to Casual (0), and
// mirrors it into the copy; outside a zone a click on it does nothing.
void click_option_row(const option_row& r) {
  switch (r.click) {
    case row_click::difficulty:
      if (!in_a_zone()) return;
      party.difficulty = static_cast<int16_t>((party.difficulty + 1) % 4);
      word(sw_difficulty) = party.difficulty;
      return;
    case row_click::step3: step3(r.word); return;
    case row_click::toggle: toggle(r.word); return;
    case row_click::area_size:
      play_sound(sound_button);
      step3(r.word);
      return;
    // The key editor opens with no command chosen.
    case row_click::keyboard:
      settings_screen.page = 1;
      settings_screen.editing = -1;
      return;
    case row_click::none: return;
  }
}

// Key 0 is what the keyboard page shows as No Shortcut.
void remove_shortcut(int16_t command) {
  word(sw_first_key + command) = 0;
  word(sw_first_modifier + command) = 0;
}

// Settings word values shown on a row; a value outside the row's list shows nothing.
const char* row_value(const option_row& r) {
  // Difficulty is read from the party, not from the copy, and has no value until a zone is being
  // played.
  if (r.click == row_click::difficulty) {
    if (!in_a_zone()) return "Load a saved game to change this.";
    const int16_t d = party.difficulty;
    return d >= 0 && d < 4 ? difficulty_names[d] : "";
  }
  if (r.word < 0) return "";
  const int16_t v = word(r.word);
  // A toggle row's third name is null, so a value of 2 there also shows nothing.
  return v >= 0 && v < 3 && r.values[v] ? r.values[v] : "";
}

// OK is handled by click_settings_screen before this is called. Among the rows, the first whose
// rectangle holds the click acts, and a click between rows does nothing.
void click_options_page(int16_t x, int16_t y, int16_t code) {
  if (code == 101 || (code == -1 && click_in(cancel_button_rect(), x, y))) {
    play_sound(sound_button);
    close_settings_screen(true);
    return;
  }
  if (code != -1) return;
  for (const option_row& r : option_rows)
    if (click_in(settings_row_rects[r.row], x, y)) {
      click_option_row(r);
      return;
    }
}

void click_keyboard_page(int16_t x, int16_t y, int16_t code) {
  settings_screen_record& s = settings_screen;
  // Code 101 closes the screen only when no command is being edited; while one is, it clears that
  // command's shortcut and the screen stays open.
  if (code == 101) {
    if (s.editing < 0) {
      play_sound(sound_button);
      close_settings_screen(true);
    } else {
      remove_shortcut(s.editing);
      s.editing = -1;
    }
    return;
  }
  if (code != -1) return;
  if (click_in(cancel_button_rect(), x, y)) {
    play_sound(sound_button);
    close_settings_screen(true);
    return;
  }
  for (int16_t j = 0; j < settings_key_lines; ++j) {
    const int16_t command = settings_line_command(j);
    if (command < 0 || !click_in(settings_line_rects[j], x, y)) continue;
    play_sound(sound_button);
    // The first click picks the line's command. A click on any line while a command is picked
    // clears the picked command's shortcut, not the clicked line's, and ends editing.
    if (s.editing < 0) {
      s.editing = command;
    } else {
      remove_shortcut(s.editing);
      s.editing = -1;
    }
    return;
  }
  // Both buttons act only on the copy, so Cancel also undoes Restore Defaults.
  if (click_in(edit_game_settings_rect(), x, y)) {
    s.page = 0;
    s.editing = -1;
  } else if (click_in(restore_defaults_rect(), x, y)) {
    set_default_keys(s.copy);
  }
}

void draw_options_page(const short_rect& window) {
  for (const option_row& r : option_rows) {
    const short_rect& place = settings_row_rects[r.row];
    // Headings are drawn 5 pixels higher and in size 16; a row's value text starts 260 pixels into
    // the row.
    if (r.heading) {
      draw_text_in_window(window, corners(place.left, place.top - 5, place.right, place.bottom), r.label, text_top_left,
                          16, 34, 32, 29);
      continue;
    }
    draw_text_in_window(window, place, r.label, text_top_left, 12, 34, 32, 29);
    draw_text_in_window(window, corners(place.left + 260, place.top, place.right, place.bottom), row_value(r),
                        text_top_left, 12, 31, 29, 29);
  }
}

void draw_keyboard_page(const short_rect& window) {
  const settings_screen_record& s = settings_screen;
  for (int16_t j = 0; j < settings_key_lines; ++j) {
    const int16_t command = settings_line_command(j);
    if (command < 0) continue;
    char line[128];
    // The line being edited is drawn in ink 31, 0, 0 rather than 31, 29, 29, with a prompt in
    // place of its key.
    if (command == s.editing) {
      std::snprintf(line, sizeof line, "%s - Type Shortcut", settings_command_name(command));
      draw_text_in_window(window, settings_line_rects[j], line, text_top_left, 12, 31, 0, 0);
      continue;
    }
    char key[32] = "No Shortcut";
    const int16_t k = s.copy.words[sw_first_key + command];
    // get_key_name writes into the 32-byte buffer, which keeps No Shortcut when the key is 0.
    if (k != 0) get_key_name(k, s.copy.words[sw_first_modifier + command], key, sizeof key);
    std::snprintf(line, sizeof line, "%s - %s", settings_command_name(command), key);
    draw_text_in_window(window, settings_line_rects[j], line, text_top_left, 12, 31, 29, 29);
  }
  draw_text_button(window, restore_defaults_rect(), "Restore Defaults");
  draw_text_button(window, edit_game_settings_rect(), "Edit Game Settings");
  const char* help =
      s.editing < 0 ? "Select a command to change (or remove) the keyboard shortcut. Some combinations (Control-O,S,Q "
                      "and Shift-D) are reserved. Press the OK button when done."
                    : "Type the new keyboard shortcut, or press Escape to not have a shortcut. You can use the Shift, "
                      "Control, or Option key.";
  draw_text_in_window(window, corners(70, 530, 560, 580), help, text_wrapped, 10, 31, 29, 29);
}

}  // namespace

int16_t settings_line_command(int16_t j) { return j >= 0 && j < editor_command_count ? editor_commands[j] : -1; }

const char* settings_command_name(int16_t command) {
  // The name is built in this static buffer, so each call overwrites what the last one returned:
  // 37 gives Select Key C, 27 gives Select Char 2, 11 gives Quick Spell 3, and an unnamed command
  // such as 4 gives the empty string.
  static char name[40];
  switch (command) {
    case 1: return "Use Ability";
    case 2: return "Train Character/See Stats";
    case 3: return "Inventory";
    case 5: return "Get Item";
    case 6: return "Journal";
    case 7: return "Start Combat";
    case 8: return "End Combat";
    case 18: return "Instructions";
    case 21: return "Switch Default Weapon";
    case 23: return "Quick Save";
    case 24: return "Quick Load";
    case 25: return "Wait";
    case 59: return "Show/Hide Text Console";
    default: break;
  }
  if (command >= 9 && command <= 12)
    std::snprintf(name, sizeof name, "Quick Spell %d", command - 8);
  else if (command >= 13 && command <= 16)
    std::snprintf(name, sizeof name, "Quick Use Item %d", command - 12);
  else if (command >= 26 && command <= 30)
    std::snprintf(name, sizeof name, "Select Char %d", command - 25);
  else if (command >= 35 && command <= 58)
    std::snprintf(name, sizeof name, "Select Key %c", 'A' + (command - 35));
  else
    name[0] = '\0';
  return name;
}

short_rect restore_defaults_rect() { return corners(70, 494, 230, 518); }
short_rect edit_game_settings_rect() { return corners(250, 494, 410, 518); }

// Any page other than 1 opens the options page; the copy is taken here, so every opening starts
// from the live settings.
void open_settings_screen(int16_t page) {
  settings_screen.page = page == 1 ? 1 : 0;
  settings_screen.editing = -1;
  settings_screen.copy = settings;
  ui_mode = ui_mode_settings;
  open_window(settings_window_kind, screen_window_width, screen_window_height, 0, 0);
  settings_screen.opening_difficulty = party.difficulty;
}

// The window is closed and the mode reset on OK and Cancel alike; only OK goes on to apply the
// copy.
void close_settings_screen(bool cancelled) {
  close_windows_of_kind(settings_window_kind);
  ui_mode = ui_mode_idle;
  resync_timers();
  if (cancelled) return;
  // The screen never changes medals, and one may have been earned while it was open: the
  // record's own medal words stay, whatever the copy taken at opening said.
  settings_record applied = settings_screen.copy;
  std::memcpy(&applied.words[sw_first_medal], &settings.words[sw_first_medal], sizeof(int16_t) * medal_count);
  settings = applied;
  // The game area is laid out again for a changed area size before the settings are written and
  // the background sounds follow the new switch.
  layout_game_area();
  write_settings_file(settings);
  if (settings.words[sw_background_sounds_off] == 0)
    update_background_sounds();
  else
    stop_background_sounds();
  // Compared with the difficulty at opening, so clicking through all four values back to the start
  // re-levels nothing.
  if (party.difficulty != settings_screen.opening_difficulty)
    for (int slot = first_zone_creature; slot < creature_slots; ++slot)
      if (char_exists(creatures[slot])) change_char_level(creatures[slot], 0);
}

// Ignored outside ui_mode_settings; OK is checked here, before either page's handler, so it acts
// the same on both pages.
void click_settings_screen(int16_t x, int16_t y, int16_t code) {
  if (ui_mode != ui_mode_settings) return;
  if (code == 100 || (code == -1 && click_in(ok_button_rect(), x, y))) {
    play_sound(sound_button);
    close_settings_screen(false);
    return;
  }
  if (settings_screen.page == 0)
    click_options_page(x, y, code);
  else
    click_keyboard_page(x, y, code);
}

void capture_shortcut_key(int32_t code) {
  settings_screen_record& s = settings_screen;
  if (ui_mode != ui_mode_settings || s.page != 1 || s.editing < 0) return;
  // The first pair for which key_matches_command holds is kept, trying keys 0-99 upwards and, for
  // each key, the modifiers in this order, modifier 0 last.
  static constexpr int16_t modifier_order[] = {1, 2, 3, 4, 0};
  for (int16_t key = 0; key < 100; ++key)
    for (int16_t modifier : modifier_order) {
      if (!key_matches_command(code, key, modifier)) continue;
      // Control-S, -O and -Q save, load and quit, and Shift-D opens the cheat line: a letter
      // that would fire with any modifier, or Shift-D itself, would shadow them.
      const bool reserved = (modifier == 4 && (key == 19 || key == 15 || key == 17)) || (modifier == 1 && key == 4);
      // A reserved pair stores nothing and the command stays in editing, so another key can be
      // typed; a code that matches no pair leaves things the same way.
      if (reserved) return;
      word(sw_first_key + s.editing) = key;
      word(sw_first_modifier + s.editing) = modifier;
      s.editing = -1;
      return;
    }
}

void draw_settings_screen(int16_t x, int16_t y) {
  const short_rect window = screen_window_at(x, y);
  draw_window_background(x, y, 2);
  // The title follows the page, while OK and Cancel are drawn on both.
  draw_screen_title(window, settings_screen.page == 0 ? "Druvel Settings" : "Customize the Keyboard");
  draw_ok_button(window);
  draw_cancel_button(window);
  if (settings_screen.page == 0)
    draw_options_page(window);
  else
    draw_keyboard_page(window);
}

// Resets every field to the record's default values.
void construct_settings_screen_tables() { settings_screen = settings_screen_record{}; }
