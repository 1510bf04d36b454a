#pragma once
// Seam: the world tick takes the player's hand on the view. After each movement step the
// interface finds what lies under the mouse, and at each view step it reads the drag box, the
// mouse at the window's edges and the arrow keys. The rules keep the steps and their cadence;
// only the reading of the mouse and the keys is the interface's, which fills this table at the
// start of run (fill_view_input_seam, ui/run_loop.h).
//
// Unfilled, there is no hand on the view: nothing lies under the mouse and the view stays where
// it is, as for a world ticked without a window.

struct view_input_seam_table {
  // What lies under the mouse now, into hovered_who.
  void (*update_hover)() = [] {};
  // The view step's input: the drag box grows while a button is held, the view scrolls with the
  // mouse at the window's edges, and with the arrow keys while the party may act (screens up to
  // ui_mode 9, no cutscene, in combat only on a party member's turn).
  void (*steer)() = [] {};
};

extern view_input_seam_table view_input_seam;
