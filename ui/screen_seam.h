#pragma once
// Seam: the rules open an interface screen. A trigger rectangle of the zone opens the talk
// screen, a creature that uses a container or a forge opens its inventory at the object, and a
// zone entry draws the loading screen between its steps. Only these calls are here; the screens
// themselves are ui/talk_screen.h, ui/inventory_screen.h and ui/story_screens.h.
#include <cstdint>

// Opens a conversation at the node with the tag (only when the world interface is idle):
// "Talking Error: Dialogue script broken or absent." without a usable dialogue script, "Error:
// No dialogue node with given tag." without the node; a blocked node opens nothing.
void open_talk_screen(int16_t return_mode, const char* speaker, int16_t creature, int16_t portrait,
                      int16_t tag, int16_t no_exit);

// The container or forge object used by creature `slot`: the inventory in mode 1 or 2 at the
// object's position.
void open_container_screen(int16_t slot, int16_t object, bool forge);

// Draws one complete frame (black game area, the art, the tip box, the bar at percent with the
// step text on it) and presents it at once: used inside long operations.
void draw_loading_screen(int16_t percent, const char* step, const char* tip);
// The art stays loaded between steps until this frees it.
void free_loading_screen_art();
