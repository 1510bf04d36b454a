#include "world/settings.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kit/display_modes.h"
#include "world/error_routines.h"
#include "world/char_slots.h"
#include "world/message_log.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/files.h"
#include "world/save_slots.h"
#include "world/party_record.h"
#include "world/blockage.h"
#include "world/tile_maps.h"

settings_record settings;

namespace {

// Key numbers the settings file stores for commands.
constexpr int16_t key_a = 1, key_f = 6, key_g = 7, key_i = 9, key_letter_t = 20, key_w = 23;
constexpr int16_t key_digit_1 = 30, key_digit_0 = 39;
constexpr int16_t key_f1 = 50, key_f3 = 52, key_f4 = 53, key_f5 = 54, key_f9 = 58;
constexpr int16_t key_slash = 80, key_space = 81;
constexpr int16_t modifier_shift = 1;

// A window smaller than this cannot show the interface, and one larger is no real display:
// either way the stored size is replaced by the desktop's.
constexpr int smallest_window_width = 640, smallest_window_height = 480;
constexpr int largest_window_side = 16384;

// Words whose values form a short list 0..max. A file that holds anything else there gets the
// word's default, so a damaged file cannot leave the game unusable.
struct word_range {
  int word;
  int16_t max;
  int16_t fallback;
};
constexpr word_range checked_words[] = {
    {sw_sound_volume, 2, 2},          {sw_difficulty, 3, 1},
    {sw_skip_start_dialog, 1, 0},     {sw_text_size, 1, 0},
    {sw_background_sounds_off, 1, 0}, {sw_scroll_speed, 2, 0},
    {sw_no_pause_warning, 1, 0},      {sw_windowed, 1, 0},
    {sw_graphics_detail, 2, 0},       {sw_fast_animations, 1, 0},
    {sw_colour_depth, 2, 0},          {sw_game_area_size, 2, 0},
    {sw_full_combat_grid, 1, 0},
};

void bind(settings_record& r, int command, int16_t key, int16_t modifier = 0) {
  r.words[sw_first_key + command] = key;
  r.words[sw_first_modifier + command] = modifier;
}

// Game key numbers run 0 (none) to 99.
constexpr int16_t game_key_limit = 100;

void check_read_values(settings_record& r, int desktop_width, int desktop_height) {
  for (const word_range& c : checked_words) {
    int16_t& v = r.words[c.word];
    if (v < 0 || v > c.max) v = c.fallback;
  }
  // A key that is no game key gives its command the default key and modifier back.
  settings_record defaults{};
  set_default_keys(defaults);
  for (int command = 0; command < command_count; ++command) {
    const int16_t key = r.words[sw_first_key + command];
    if (key >= 0 && key < game_key_limit) continue;
    r.words[sw_first_key + command] = defaults.words[sw_first_key + command];
    r.words[sw_first_modifier + command] = defaults.words[sw_first_modifier + command];
  }
  // The game writes only 0 and 1 for a medal: anything else is not earned.
  for (int n = 0; n < medal_count; ++n)
    if (r.words[sw_first_medal + n] != 1) r.words[sw_first_medal + n] = 0;
  const int w = r.words[sw_window_width], h = r.words[sw_window_height];
  if (w < smallest_window_width || w > largest_window_side || h < smallest_window_height || h > largest_window_side) {
    r.words[sw_window_width] = static_cast<int16_t>(desktop_width);
    r.words[sw_window_height] = static_cast<int16_t>(desktop_height);
  }
}

// The desktop's size, or a common one when no display can be asked (tests, a headless run).
void desktop_size(int& width, int& height) {
  if (kit::get_desktop_size(width, height) && width > 0 && height > 0) return;
  width = 1024;
  height = 768;
}

}  // namespace

std::string settings_file_path() { return saved_games_folder() + settings_file_name; }

bool read_settings_file(settings_record& record) {
  file_handle f = open_file(settings_file_path(), 1, false);
  if (!f) return false;
  if (read_file_bytes(f, sizeof record, &record) != 0) {
    close_file(f);
    return false;
  }
  return close_file(f) == 0;
}

void set_default_keys(settings_record& r) {
  for (int n = 0; n < command_count; ++n) bind(r, n, 0);
  bind(r, 1, key_a);                                                              // Use Ability
  bind(r, 2, key_slash, modifier_shift);                                          // Train Character/See Stats
  bind(r, 3, key_i);                                                              // Inventory
  bind(r, 5, key_g);                                                              // Get Item
  bind(r, 7, key_f);                                                              // Start Combat
  bind(r, 8, key_f);                                                              // End Combat
  for (int i = 0; i < 4; ++i) bind(r, 9 + i, static_cast<int16_t>(key_f5 + i));   // Quick Spell
  for (int i = 0; i < 4; ++i) bind(r, 13 + i, static_cast<int16_t>(key_f9 + i));  // Quick Use
  bind(r, 18, key_f1);                                                            // Instructions
  bind(r, 21, key_w);                                                             // Switch Default Weapon
  bind(r, 23, key_f3);                                                            // Quick Save
  bind(r, 24, key_f4);                                                            // Quick Load
  bind(r, 25, key_space);                                                         // Wait
  for (int i = 0; i < 8; ++i) bind(r, 26 + i, static_cast<int16_t>(key_digit_1 + i));
  bind(r, 34, key_digit_0);
  for (int i = 0; i < 24; ++i) bind(r, 35 + i, static_cast<int16_t>(key_a + i));  // Select Key
  bind(r, 59, key_letter_t);                                                      // Show/Hide Text Console
}

void build_default_settings(settings_record& r, int desktop_width, int desktop_height) {
  std::memset(&r, 0, sizeof r);
  r.words[sw_format] = 1;
  r.words[sw_sound_volume] = 2;
  r.words[sw_difficulty] = 1;
  r.words[sw_window_width] = static_cast<int16_t>(desktop_width);
  r.words[sw_window_height] = static_cast<int16_t>(desktop_height);
  set_default_keys(r);
  r.words[sw_block_marker] = 5;
}

void load_settings_for_desktop(int desktop_width, int desktop_height) {
  settings_record read{};
  // The format word is always written as 1: a file with anything else there (a file of 0xFF
  // bytes, another program's) is no settings file, however long it is.
  if (read_settings_file(read) && read.words[sw_format] == 1) {
    check_read_values(read, desktop_width, desktop_height);
    settings = read;
  } else {
    // A missing or damaged file gives the defaults. The file itself is left alone and every
    // medal it still showed is kept: medals earned over many games must not vanish because a
    // write was cut short. (Words never read stay 0, so they count as not earned.)
    build_default_settings(settings, desktop_width, desktop_height);
    const bool medals_kept = read.words[sw_format] == 1;
    if (medals_kept)
      for (int n = 0; n < medal_count; ++n)
        if (read.words[sw_first_medal + n] == 1) settings.words[sw_first_medal + n] = 1;
    // A first start has no file, and says nothing. A file that is there but unusable is said
    // once, so that the player does not take the defaults (and the start-up dialog they bring
    // back) for a configuration lost without cause: on standard error with its whole path, and
    // in the game, where the title screen shows it (the window does not exist yet).
    const std::string path = settings_file_path();
    if (file_exists(path)) {
      std::fprintf(stderr, "Druvel Error: The preferences file \"%s\" is damaged. The default settings are used%s\n",
                   path.c_str(), medals_kept ? "; its medals are kept." : ".");
      std::fflush(stderr);
      report_file_fault(medals_kept ? "Error: Druvel2Settings.dat couldn't be read; defaults used, medals kept."
                                    : "Error: Druvel2Settings.dat couldn't be read; the default settings are used.");
    }
  }
  settings.words[sw_block_marker] = 5;
}

void load_settings() {
  int w = 0, h = 0;
  desktop_size(w, h);
  load_settings_for_desktop(w, h);
}

bool write_settings_file(settings_record& record) {
  record.words[sw_format] = 1;
  // The file holds every medal earned: it is replaced as a save is (world/save_slots.h), so a
  // failed write, a kill or a power cut leaves the previous file or the new one, whole.
  if (replace_earned_file(saved_games_folder(), settings_file_name, &record, sizeof record)) return true;
  // The player keeps playing: losing the settings is no reason to end a running game. The
  // medals earned since the last write are lost with it, so the player is told where they look
  // (the title's message line, or the log), with the cause when there is one to act on.
  std::string text = "Couldnt write preferences file.";
  switch (last_slot_failure().cause) {
    case kit::file_failure::no_room: text = "Couldnt write preferences file: there is no room left on the disk."; break;
    case kit::file_failure::read_only: text = "Couldnt write preferences file: its folder can't be written to."; break;
    case kit::file_failure::in_use: text = "Couldnt write preferences file: another program is using it."; break;
    default: break;
  }
  std::fprintf(stderr, "Druvel Error: %s (%s)\n", text.c_str(), settings_file_path().c_str());
  std::fflush(stderr);
  report_file_fault(text.c_str());
  return false;
}

bool large_text_setting() { return settings.words[sw_text_size] != 0; }

bool delete_settings_file() { return delete_file(settings_file_path()); }
