#pragma once
// Loading a saved game back into a running game: the files are read and checked by
// read_saved_game (world/save_games.h); this turns the loaded tables into a game that runs,
// rebuilding everything derived from them.
#include <cstdint>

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

// The save and load screen's choices that need no window; the screen itself comes with the
// window manager and calls these.
//
// Refusals of opening, each in colour 1: an item on the cursor ("Save Game: Drop your carried
// item first.", loading too) and saving in combat ("Save Game: You can't save during
// combat."). True when refused.
bool save_load_screen_refuses(int16_t load_flag);
// The slot chosen when the screen opens, from the slot headers: loading, the first slot in use
// (-1 when none is); saving, the first of the player's slots 0-17 not in use, else slot 0. The
// quicksave and autosave slots are never chosen for saving, not even when they are free.
int16_t default_save_load_slot(int16_t load_flag);
// Whether a click may choose the slot: saving, slots 0-17; loading, any slot in use.
bool save_load_slot_choosable(int16_t slot, int16_t load_flag);
