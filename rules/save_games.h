#pragma once
// Save games: four plain little-endian files per slot folder.
//   "header"  what the save/load screen lists: title, zone, date, a 256 x 192 thumbnail, modes
//   "data"    every live table in a fixed order (party, creatures, objects, the visual pools,
//             floor items, the zone, the explored maps, the combat block when saved in combat,
//             then the script states)
//   "items"   the zone item store
//   "journal" one record per used journal slot
// The record layouts of their owning modules are the file format; there is no version number.
// Slot 18 holds the quicksave, slot 19 the autosave written when the party leaves a zone.
//
// A save writes its four files into a work folder of its own and puts them in place of the
// slot's earlier save in one step (world/save_slots.h), so a save that fails, or a program
// stopped at any point (a crash, a kill, a power cut), leaves the slot holding the earlier save
// or the new one, whole; it replaces those four files and nothing else. Listing and loading read
// a save whose moves were cut short from where its files wait. A load reads everything into
// scratch records and checks every slot, type, layer, zone and count before anything of the
// running game is replaced, so a damaged save is refused with one red line and the game goes on
// untouched.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <memory>

#include "world/files.h"

namespace kit {
class picture;
}

inline constexpr int16_t save_header_magic = 13145;
inline constexpr int thumbnail_width = 256;
inline constexpr int thumbnail_height = 192;
inline constexpr int save_title_chars = 39;  // the title buffer is 40 bytes with its NUL
inline constexpr int16_t quicksave_slot = 18;
inline constexpr int16_t autosave_slot = 19;
inline constexpr int16_t last_player_save_slot = 17;  // 0-17 are the player's own slots

struct save_header_record {
  char title[40];      // NUL-terminated
  char zone_name[40];  // NUL-terminated
  int16_t magic;       // save_header_magic; a slot whose header lacks it is empty
  int16_t one_a;       // 1
  int16_t one_b;       // 1
  uint8_t padding_86[2];
  // 256 columns of 192 pixels: pixel (x, y), y = 0 at the top, at x * 192 + y; 0x00RRGGBB.
  uint32_t thumbnail[thumbnail_width * thumbnail_height];
  int16_t day, month, year, hour, minute;  // local time at saving
  int16_t reserved[10];
  int16_t game_mode;  // at saving
  int16_t ui_mode;
  uint8_t padding_196730[2];
};
static_assert(sizeof(save_header_record) == 196732);
static_assert(offsetof(save_header_record, zone_name) == 40);
static_assert(offsetof(save_header_record, magic) == 80);
static_assert(offsetof(save_header_record, one_a) == 82);
static_assert(offsetof(save_header_record, one_b) == 84);
static_assert(offsetof(save_header_record, thumbnail) == 88);
static_assert(offsetof(save_header_record, day) == 196696);
static_assert(offsetof(save_header_record, minute) == 196704);
static_assert(offsetof(save_header_record, reserved) == 196706);
static_assert(offsetof(save_header_record, game_mode) == 196726);
static_assert(offsetof(save_header_record, ui_mode) == 196728);

// The data file's block offsets and lengths (without the combat block; blocks 12-15 move by
// its 474 bytes when the game was saved in combat).
namespace save_data {
inline constexpr long party = 0;
inline constexpr long creatures = 36228;
inline constexpr long map_objects = 1549628;
inline constexpr long missiles = 2250428;
inline constexpr long sfx = 2270428;
inline constexpr long markers = 2326428;
inline constexpr long floor_items = 2338428;
inline constexpr long zone = 2386428;
inline constexpr long explored_0 = 2671080;
inline constexpr long explored_1 = 2875880;
inline constexpr long combat = 3080680;  // only when saved in combat
inline constexpr long creature_scripts = 3080680;
inline constexpr long object_scripts = 5112960;
inline constexpr long zone_script = 10414560;
inline constexpr long dialogue_script = 10423396;
inline constexpr long length = 10432232;
inline constexpr long combat_block = 474;
inline constexpr long length_in_combat = length + combat_block;
inline constexpr long items_length = 4800000;
inline constexpr long journal_record = 5122;
inline constexpr int journal_text_bytes = 512;
}  // namespace save_data

// The header of the game being saved or just loaded.
extern save_header_record current_save_header;
// The slot headers the save/load screen lists; null for an empty slot.
extern std::array<std::unique_ptr<save_header_record>, save_slot_count> save_slot_headers;
// For a slot whose header is there but cannot be read, the load's refusal ("Load Error: ...");
// empty for a slot that lists and for an empty one. Filled with save_slot_headers.
extern std::array<std::string, save_slot_count> save_slot_unreadable;

// A header with its construction values: empty texts, the magic, the two 1 words, the rest 0.
void init_save_header(save_header_record& header);
// Title "Saved Game", the current zone's name from the campaign list, the local time and the
// current mode words, into current_save_header.
void fill_save_header();
// The last frame drawn, sampled into current_save_header's thumbnail through the kit (the
// game area only, 256 x 192). Editions without thumbnails store black. Called before a dialog
// covers the view (quicksave, leaving a zone, the game menu and confirm dialogs, a key).
void capture_save_thumbnail();
// Turns a header's thumbnail into the save/load screen's preview picture (256 x 256, rows
// 192-255 left clear; white is see-through). The previous picture is freed.
void make_save_preview(const save_header_record& header);
// The preview picture, or null before the first make_save_preview and after free_save_preview.
kit::picture* save_preview_picture();
// The preview's pixels: 256 x 256, pixel (x, y) at y * 256 + x, bytes red, green, blue, alpha.
const uint32_t* save_preview_array();
void free_save_preview();

// F3: header, thumbnail, hint 7 marked done, slot 18 under "Quicksave (F4 to load)", then
// "Quicksave: Done. (Press F4 to load Quicksave game.)" in red.
void quicksave_game();
// Leaving a zone: in combat only the red line "Autosave: Left zone in combat mode. Couldn't
// autosave."; otherwise header, thumbnail, slot 19 under "Autosave" and "Autosave: Done." in
// blue. leave_zone calls it first.
void autosave_game();
// Writes the game into the slot under the title (cut to 39 characters). The header's other
// fields are the caller's (fill_save_header, capture_save_thumbnail). A failure reports its
// "Save Error" line in red, with its number and its cause (a full disk, a folder that cannot be
// written, another program holding a file, another copy of the game saving), also in the log
// when it shows in the floating box, and leaves the slot's earlier save whole. True when saved.
bool save_game(const char* title, int16_t slot);
// Reads, checks and installs the slot's saved game (the tables, the journal and the script
// instances rebuilt from their saved states; the header into current_save_header). A damaged or
// missing save reports one red "Load Error" line and changes nothing. True when loaded. The
// derived maps (blockage, visibility, light, regions) are rebuilt by load_saved_game.
bool read_saved_game(int16_t slot);
// The message of the last load that was refused, as the player was told it.
const std::string& last_load_refusal();
// The headers of slots 0-19 whose header file reads whole and carries the magic; the others
// are null, and those whose header is there all the same get their refusal in
// save_slot_unreadable.
void read_save_slot_headers();
void free_save_slot_headers();
