#pragma once
// The settings file: everything the player sets outside a saved game (sound, display, text
// size, scrolling, combat options, the keys of the 80 commands) and the medals earned over all
// games. The record is the file's image, 223 little-endian int16 words, no header.

#include <cstdint>
#include <string>

constexpr int settings_word_count = 223;

struct settings_record {
  int16_t words[settings_word_count];
};
static_assert(sizeof(settings_record) == 446);

// Word numbers.
constexpr int sw_format = 0;             // always written as 1
constexpr int sw_sound_volume = 2;       // 0 off, 1 quiet, 2 normal
constexpr int sw_difficulty = 3;         // last chosen on the settings screen, 0-3
constexpr int sw_skip_start_dialog = 4;  // 1 uses the stored mode without asking
constexpr int sw_text_size = 6;          // 0 default, 1 larger
constexpr int sw_no_cheats = 8;          // 1 or more refuses typed cheat commands
constexpr int sw_background_sounds_off = 9;
constexpr int sw_scroll_speed = 10;  // 0 normal, 1 fast, 2 slow
constexpr int sw_no_pause_warning = 11;
constexpr int sw_window_width = 12;
constexpr int sw_window_height = 13;
constexpr int sw_windowed = 14;
constexpr int sw_graphics_detail = 15;  // 0 all, 1 partial, 2 minimum
constexpr int sw_fast_animations = 16;
constexpr int sw_colour_depth = 17;    // 0 default, 1 always 16 bit, 2 always 32 bit
constexpr int sw_game_area_size = 18;  // 0 normal, 1 small, 2 whole window
constexpr int sw_full_combat_grid = 19;
constexpr int sw_first_key = 32;        // key of command n: word 32 + n
constexpr int sw_first_modifier = 112;  // modifier of command n: word 112 + n
constexpr int sw_block_marker = 192;    // always 5 after loading
constexpr int sw_first_medal = 193;     // medal n earned: word 193 + n

constexpr int command_count = 80;
constexpr int medal_count = 30;

constexpr const char* settings_file_name = "Druvel2Settings.dat";

// The settings of the run, read at start-up and kept for its whole length.
extern settings_record settings;

// Where the file lives: beside the saved games, or in the data folder without a save root.
std::string settings_file_path();

// True when all 446 bytes were read and the file closed cleanly; after a failure the bytes
// read so far stay in the record.
bool read_settings_file(settings_record& record);
// The defaults for a first run on a desktop of the given size (medals none).
void build_default_settings(settings_record& record, int desktop_width, int desktop_height);
// At start-up, before the window: the file as read (each value checked), else the defaults,
// keeping any medal the damaged file still showed.
void load_settings();
// The same with the desktop size given; tests call it directly.
void load_settings_for_desktop(int desktop_width, int desktop_height);
// Word 0 becomes 1 and the whole record is written, as a save is: through a work folder of the
// game's own, sent to the disk, moved into place in one step. A file that cannot be written is
// reported where the player looks (report_file_fault), with its cause, and the game goes on.
// True when it was written.
bool write_settings_file(settings_record& record);
bool delete_settings_file();
// Every command's key and modifier cleared, then the default bindings.
void set_default_keys(settings_record& record);

// The game text size setting: larger text asked for.
bool large_text_setting();
