#pragma once
// Seam: the rules open an interface screen. A trigger rectangle of the zone opens the talk
// screen, a creature that uses a container or a forge opens its inventory at the object, and a
// zone entry draws the loading screen between its steps. The rules stand below the screens; they
// reach them through this table only, which the screens fill at the start of run
// (fill_screen_seam, ui/story_screens.h).
#include <cstdint>

#include "world/error_routines.h"

struct screen_seam_table {
  // Opens a conversation at the node with the tag (only when the world interface is idle):
  // "Talking Error: Dialogue script broken or absent." without a usable dialogue script, "Error:
  // No dialogue node with given tag." without the node; a blocked node opens nothing.
  // Unfilled, a fatal error naming the seam: the conversation the player walked into would be
  // lost without a word.
  void (*open_talk)(int16_t return_mode, const char* speaker, int16_t creature, int16_t portrait, int16_t tag,
                    int16_t no_exit) = [](int16_t, const char*, int16_t, int16_t, int16_t, int16_t) {
    unfilled_seam_error("screen");
  };
  // The container or forge object used by creature `slot`: the inventory in mode 1 or 2 at the
  // object's position. Unfilled, a fatal error naming the seam, as for the talk screen.
  void (*open_container)(int16_t slot, int16_t object, bool forge) = [](int16_t, int16_t, bool) {
    unfilled_seam_error("screen");
  };
  // Draws one complete frame (black game area, the art, the tip box, the bar at percent with the
  // step text on it) and presents it at once: used inside long operations. Unfilled, nothing is
  // drawn: the zone is entered all the same, as a program without a window enters it.
  void (*draw_loading)(int16_t percent, const char* step, const char* tip) = [](int16_t, const char*, const char*) {};
  // The art stays loaded between steps until this frees it. Unfilled, there is none to free.
  void (*free_loading_art)() = [] {};
};

extern screen_seam_table screen_seam;
