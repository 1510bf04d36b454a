#pragma once
// Seam: the rules open a confirm or a choice dialog (a zone left, a creature dismissed, an
// ability or an item chosen) and the dialog answers later through the interface. The rules
// stand below the dialogs; they open them through this table only, which the dialogs fill at the
// start of run (fill_dialog_seam, ui/dialogs.h). The confirm modes that mean something outside
// the dialogs are here too.
//
// Unfilled, each opening raises a fatal error naming the seam and opens nothing: the player's
// question would otherwise vanish without a word, and the game go on as if it had been refused.
#include <cstdint>

#include "world/error_routines.h"

// Confirm modes with a meaning outside the dialogs.
inline constexpr int16_t confirm_title_screen = 1;
inline constexpr int16_t confirm_overwrite_save = 2;
inline constexpr int16_t confirm_save_and_quit = 3;
inline constexpr int16_t confirm_quit_in_combat = 4;
inline constexpr int16_t confirm_travel_companions = 7;
inline constexpr int16_t confirm_leave_zone = 8;
inline constexpr int16_t confirm_dismiss_creature = 11;
inline constexpr int16_t confirm_leave_zone_closed = 105;

struct dialog_seam_table {
  // Opens the question `mode` (string <mode> of text library 4) for the creature (-1 none); mode
  // 3 grabs the header and thumbnail first, so a save made from it shows the game.
  void (*open_confirm)(int16_t return_mode, int16_t mode, int16_t creature) = [](int16_t, int16_t, int16_t) {
    unfilled_seam_error("dialog");
  };
  // Opens the choice list `mode` with its value.
  void (*open_choice)(int16_t mode, int16_t value) = [](int16_t, int16_t) { unfilled_seam_error("dialog"); };
};

extern dialog_seam_table dialog_seam;
