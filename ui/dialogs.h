#pragma once
// The four small modal windows that screens and rules open: the confirm dialog (a question
// with OK and, below mode 100, Cancel), the text-entry dialog (a name, a count or a typed
// command), the game menu and the choice dialog (lock picking, choosing an ability, a new-quest
// notice, the difficulty, hint pages). Each keeps the sub-mode it was opened from and gives it
// back on closing, closes its window kind and resynchronises the timers, so that time spent
// looking at a dialog never counts in the world.
//
// Click handlers take points relative to the window's top-left corner; keys arrive as codes at
// (0, 0): the confirm and text-entry dialogs take 100 (Enter, OK) and 101 (Escape, Cancel), the
// game menu 100 + button (Escape is 100), the choice dialog 0 (Enter), 1 (Escape) and 100-123
// (the list entries' letter keys). A mouse click comes with code -1.
#include <cstdint>

#include "render/sprite_cache.h"
#include "rules/dialog_seam.h"
#include "world/geometry.h"

// Window kinds of the four dialogs.
inline constexpr int16_t confirm_window_kind = 24;
inline constexpr int16_t text_entry_window_kind = 25;
inline constexpr int16_t game_menu_window_kind = 26;
inline constexpr int16_t choice_window_kind = 27;

// Text-entry modes.
inline constexpr int16_t text_entry_character_name = 1;
inline constexpr int16_t text_entry_typed_command = 2;
inline constexpr int16_t text_entry_pick_up_count = 3;
inline constexpr int16_t text_entry_sell_count = 4;

// Choice modes.
inline constexpr int16_t choice_picking_locks = 2;
inline constexpr int16_t choice_use_ability = 3;
inline constexpr int16_t choice_quick_spell = 4;
inline constexpr int16_t choice_new_quest = 7;
inline constexpr int16_t choice_difficulty = 8;
inline constexpr int16_t choice_notice_page = 16;

// ---- state ------------------------------------------------------------------------------------

// The sub-mode the confirm and text-entry dialogs give back on closing (one for both: a dialog
// opened from the other's action saves the sub-mode current after the first has closed).
extern int16_t dialog_return_mode;
extern int16_t confirm_dialog_mode;
extern int16_t confirm_dialog_creature;
extern int16_t text_entry_mode;
extern int16_t text_entry_slot;    // item slot of the count modes
extern int16_t text_entry_amount;  // the slot's amount when the dialog opened
extern char text_entry_error[256];
extern int16_t game_menu_variant;
extern int16_t game_menu_hovered;       // -1 none
extern picture_slot game_menu_picture;  // graphic 203, the menu's button faces
extern int16_t choice_return_mode;
extern int16_t choice_dialog_mode;
extern int16_t choice_dialog_value;
// The creature the choice dialog works for (also set by a click on a party portrait).
extern int16_t choice_dialog_chooser;
extern char lockpick_text[256];

// Switches of the typed commands that the automap reads: every creature shown, not only those
// in sight ("drupaneth" / "prevalunkosti"), and the waypoint links drawn ("fralenquodis").
extern uint8_t automap_shows_all;
extern uint8_t automap_shows_waypoints;

// The 24 ability slots the ability choice lists, in list order, and the 8 pairs of slots that
// a connector joins.
extern const int16_t choice_ability_slots[24];
extern const int16_t choice_ability_pairs[8][2];

// ---- the confirm dialog ----------------------------------------------------------------------

// Opens the question `mode` (string <mode> of text library 4) for the creature (-1 none); mode
// 3 grabs the header and thumbnail first, so a save made from it shows the game. The confirm
// modes with a meaning outside the dialogs are rules/dialog_seam.h's.
void open_confirm_dialog(int16_t return_mode, int16_t mode, int16_t creature);
void close_confirm_dialog();
void click_confirm_dialog(int16_t x, int16_t y, int16_t code);
void draw_confirm_dialog(int16_t x, int16_t y);

// ---- the text-entry dialog -------------------------------------------------------------------

// Opens only while the world interface is idle or the inventory (10), character (15) or
// sub-mode 16 screen is open. The slot is the item slot of the count modes.
void open_text_entry_dialog(int16_t return_mode, int16_t mode, int16_t slot);
void close_text_entry_dialog();
void click_text_entry_dialog(int16_t x, int16_t y, int16_t code);
void draw_text_entry_dialog(int16_t x, int16_t y);
// Runs one typed command as the command dialog does on OK (exact text, case as typed).
void run_typed_command(const char* text);

// ---- the game menu ---------------------------------------------------------------------------

void open_game_menu(int16_t variant);
void close_game_menu();
// Button i by a mouse click in its rectangle or code 100 + i; with hover_only the button is
// only remembered as hovered.
void click_game_menu(int16_t x, int16_t y, int16_t code, bool hover_only);
void draw_game_menu(int16_t x, int16_t y);

// ---- the choice dialog -----------------------------------------------------------------------

void open_choice_dialog(int16_t mode, int16_t value);
void close_choice_dialog();
// The lock text of the next lock-picking choice (cut to 255 characters).
void set_lockpick_dialog_text(const char* text);
void click_choice_dialog(int16_t x, int16_t y, int16_t code, bool from_key);
void draw_choice_dialog(int16_t x, int16_t y);

// Start-of-run state: every dialog closed, its state cleared, graphic 203 freed.
void construct_dialog_tables();
// Start of run: the rules (rules/dialog_seam.h) open the confirm and choice dialogs through
// open_confirm_dialog and open_choice_dialog.
void fill_dialog_seam();
