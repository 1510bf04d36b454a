#pragma once
// The save and load screen (window kind 20; ui_mode 21 while saving, 22 while loading) and
// loading a saved game back into a running game: the files are read and checked by
// read_saved_game (rules/save_games.h); this turns the loaded tables into a game that runs,
// rebuilding everything derived from them.
#include <cstdint>

#include "world/geometry.h"

inline constexpr int16_t save_load_window_kind = 20;

// Where the chosen save's preview is drawn, relative to the window: three quarters of its
// 256 x 192, top right, so that it stays clear of the slot lines below.
extern const short_rect save_preview_rect;
// The OK button, relative to the window.
extern const short_rect save_load_ok_rect;

// The screen's state: 1 while loading, 0 while saving; the chosen slot (-1 none); the title a
// save goes under (from the name field, "Saved Game" when it is empty); and the flag set by
// the quit question's "save first", which ends the program when the window closes.
extern int16_t save_load_flag;
extern int16_t save_chosen_slot;
extern char save_title[40];
extern uint8_t save_quit_after_saving;

// Opens the screen (load_flag 0 saves, 1 loads). In play the world interface must be idle, on
// the title screen no modal window open; an item on the cursor, or saving in combat, is
// refused with a red line. return_mode is kept for the callers' sake: closing always goes
// back to sub-mode 0.
void open_save_load_screen(int16_t return_mode, int16_t load_flag);
// ui_mode 0, timers resynchronised, the window closed; with the quit-after-saving flag set
// the program ends (after OK and Cancel alike).
void close_save_load_screen(bool cancelled);
// Code 100 OK, 101 Cancel, -1 a mouse click at (x, y) relative to the window.
void click_save_load_screen(int16_t x, int16_t y, int16_t code);
void draw_save_load_screen(int16_t x, int16_t y);
// The overwrite question's OK: saves into the chosen slot under the title.
void save_into_chosen_slot();

// Loads the slot and brings the game up in it: the tip, the background sounds stopped, the
// save read (a damaged or missing save is reported and the running game goes on unchanged),
// "Load: Game loaded." in blue, the derived maps rebuilt, the modes restored, the party's
// sprites reloaded, the view on the first party member, the timers resynchronised. Used by the
// load screen, the quickload key and the title screen's quickload. True when loaded.
bool load_saved_game(int16_t slot);

// The part of the load that rebuilds what the saved tables imply: explored tiles of the current
// layer from the automap bits, the whole zone's blockage, visibility, the light map and the
// region map; the ability engine unlocked and reset; the saved mode words back (checked), the
// companions of the first zone set up. Called by load_saved_game after read_saved_game.
void rebuild_loaded_game();

// The choices of the screen that need no window.
//
// Refusals of opening, each in colour 1: an item on the cursor ("Save Game: Drop your carried
// item first.", loading too) and saving in combat ("Save Game: You can't save during
// combat."). True when refused.
bool save_load_screen_refuses(int16_t load_flag);
// The slot chosen when the screen opens, from the slot headers: loading, the first slot in use
// (-1 when none is); saving, the first of the player's slots 0-17 not in use, else the first in
// use (slot 0 when it lists). A slot whose save cannot be read is never chosen, for either. The
// quicksave and autosave slots are never chosen for saving, not even when they are free.
int16_t default_save_load_slot(int16_t load_flag);
// Whether a click may choose the slot: saving, slots 0-17; loading, any slot in use or
// unreadable (loading that one says why it cannot).
bool save_load_slot_choosable(int16_t slot, int16_t load_flag);

// Start-of-run state: the screen closed, no slot chosen, no quit waiting.
void construct_save_load_screen_tables();
