#pragma once
// The travel map: game mode 20, window kind 36. When the party leaves a zone for the road it
// comes here and picks the next zone of its region, and the side to enter it from. There is no
// other way out: Enter and Escape do nothing.
#include <cstdint>

#include "world/geometry.h"

constexpr int16_t travel_map_window_kind = 36;
constexpr int16_t travel_map_width = 1020;
constexpr int16_t travel_map_height = 760;
// The map icons: cell k at ((k mod 4) * 73, (k div 4) * 74), the name plate at
// (338, 588)-(620, 626). The region maps are graphics 231-233.
constexpr int16_t map_icon_graphic = 234;
constexpr int16_t first_region_map_graphic = 231;

// The map's choice: destination zone and entrance (-1 none), and the zone the party left.
extern int16_t travel_destination;
extern int16_t travel_entrance;
extern int16_t travel_left_zone;

// The region of a zone on the map (0-2), -1 for a zone never on it.
int16_t travel_region_of(int16_t zone);
// Whether the zone shows on the map of the current region.
bool zone_on_travel_map(int16_t zone);

// Opens the map (nothing when game mode is already 20).
void open_travel_map();
// The party leaves the zone (stored, autosaved) for the map: the answer to the leave-zone confirm.
void leave_zone_to_travel_map();
// Enters the chosen zone through the chosen entrance and goes back to exploring.
void close_travel_map();
// Whether entrance 0-3 of the zone has an arrow the player may pick.
bool zone_has_entry_arrow(int16_t zone, int16_t entrance);
// A click at (x, y) relative to the window; keys (code other than -1) do nothing.
void click_travel_map(int16_t x, int16_t y, int16_t code);
// The map with its window's top-left corner at (x, y).
void draw_travel_map(int16_t x, int16_t y);
// Piece 0: the zone's location square; pieces 1-4: the arrow of entrance piece - 1. Window
// relative; all zero for a zone not on the map.
short_rect get_travel_map_rect(int16_t zone, int16_t piece);

// A map larger than the screen scrolls: each 32-ms interface step while it is open, the mouse
// within 30 pixels of an edge of the screen, or an arrow key held, moves it 16 pixels to show
// more on that side, never past its own edge. (x, y) is the mouse in window pixels.
void scroll_travel_map(int32_t x, int32_t y);

// Start-of-run state: nothing chosen, the map picture freed.
void construct_travel_map_tables();
