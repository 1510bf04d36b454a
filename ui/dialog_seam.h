#pragma once
// Seam: the rules open a confirm or a choice dialog (a zone left, a creature dismissed, an
// ability or an item chosen) and the dialog answers later through the interface. Only the
// opening calls and the confirm modes that mean something outside the dialogs are here; the
// dialogs themselves are ui/dialogs.h.
#include <cstdint>

// Confirm modes with a meaning outside this module.
inline constexpr int16_t confirm_title_screen = 1;
inline constexpr int16_t confirm_overwrite_save = 2;
inline constexpr int16_t confirm_save_and_quit = 3;
inline constexpr int16_t confirm_quit_in_combat = 4;
inline constexpr int16_t confirm_travel_companions = 7;
inline constexpr int16_t confirm_leave_zone = 8;
inline constexpr int16_t confirm_dismiss_creature = 11;
inline constexpr int16_t confirm_leave_zone_closed = 105;

// Opens the question `mode` (string <mode> of text library 4) for the creature (-1 none); mode
// 3 grabs the header and thumbnail first, so a save made from it shows the game.
void open_confirm_dialog(int16_t return_mode, int16_t mode, int16_t creature);

void open_choice_dialog(int16_t mode, int16_t value);
