#pragma once
// The heads-up panels of play: the roster panel with a box per party member, the map panel
// with its minimap, the button bar and the message-log panel. Each panel sits in a window
// slot (ui/windows.h); draw functions take the slot's top-left corner in window pixels and
// click functions a point relative to it.
#include <array>
#include <cstdint>
#include <vector>
#include <string>

#include "world/geometry.h"
#include "world/window_slots.h"  // button_count

// ---- roster panel ---------------------------------------------------------------------------

void draw_roster_window(int16_t x, int16_t y);
void click_roster_window(int16_t x, int16_t y);
// The box of party slot `slot` drawn in `rect` (134 x 101, window pixels).
void draw_roster_box(int16_t slot, const short_rect& rect);
// flag -1: a mouse click at (x, y); 0: the keyboard's select-by-roster-position, whose point
// matches no icon.
void click_roster_box(int16_t x, int16_t y, int16_t slot, int16_t flag);
// The status icons beside the box whose corner is (x, y).
void draw_status_icons(int16_t slot, int16_t x, int16_t y);
void draw_status_icon(int16_t slot, int16_t status, int16_t n, int16_t x, int16_t y);
// The height of a health or vitality bar (93 pixels full) for a value and its maximum; a
// maximum of 0 or less draws an empty bar.
int16_t bar_fill_height(int16_t value, int16_t maximum);

// ---- map panel and minimap --------------------------------------------------------------------

void draw_map_window_frame(int16_t x, int16_t y);
void click_map_window_frame(int16_t x, int16_t y);
void draw_minimap(int16_t x, int16_t y);
// The party, seen creatures and the view frame over a minimap whose tile origin is (ox, oy)
// in window pixels (the square of tile (i, j) at ox + 4 i, oy + 4 j).
// On a short screen (a game area under 700 pixels high) the minimap is a quarter of its usual
// size, 147 x 135 at the right end of its header, showing 32 x 31 tiles at the same scale:
// the usual 279 x 263 covered a quarter of a 600-high view, exits and doors among it.
bool minimap_is_small();
// The dots drawn go into `dots` when it is given, so that the places' names can keep off them.
void draw_minimap_creatures(int16_t ox, int16_t oy, const short_rect& panel, std::vector<short_rect>* dots = nullptr);
void click_minimap(int16_t x, int16_t y);
// Whether the minimap's box lies over something the player must see and reach on the map: a
// party member, a door or other usable object, an exit, a special rectangle or a named place on
// explored ground. The minimap is then drawn see-through (minimap_see_through_alpha) and lets
// clicks through to the map, at any screen size and wherever the panel was put.
bool minimap_see_through();
constexpr float minimap_see_through_alpha = 0.3f;
// Whether the screen box covers such a thing (window pixels).
bool box_covers_a_way_on(const short_rect& box);

// The campaign's quest marks on the minimap: a row shows its mark on tile (x, y) of the zone
// and layer while the party's state of the quest equals the row's state. Quest -1 marks an
// empty row.
constexpr int quest_mark_rows = 140;
struct quest_mark_row {
  int16_t quest = -1;
  int16_t state = 0;
  int16_t zone = 0;
  int16_t layer = 0;
  int16_t x = 0;
  int16_t y = 0;
};
extern quest_mark_row quest_mark_table[quest_mark_rows];
// The file the demo's marks are read from, in the data folder's Scripts folder.
inline constexpr const char* quest_mark_file_name = "Scripts/dv2questmarks.txt";
// Empties the table, then reads the campaign's quest-mark file: one row per line, six whole
// numbers "quest state zone layer x y", with blank lines and lines starting with '#' skipped.
// A row with a wrong count or a number out of range gets a red "Error: ..." line and is left
// out; a missing file leaves the table empty. Answers the number of rows kept.
int16_t load_quest_mark_table();
// The same over a text already read, for the checker and tests.
int16_t read_quest_mark_rows(const std::string& text);

// ---- button bar --------------------------------------------------------------------------------

constexpr int16_t ability_icon_count = 310;
extern int16_t button_bar_char;
extern int16_t button_icons[button_count];
extern int16_t button_states[button_count];  // 0 usable, 2 greyed
extern short_rect button_rects[button_count];
extern const std::array<int16_t, ability_icon_count> ability_icon_table;
// The button-icon cell of an ability; 0 for a number outside the table.
int16_t ability_icon(int16_t ability);

void update_button_bar();
void draw_button_bar(int16_t x, int16_t y);
// number -1 with a click point, or a key's button number (110 the combat button) with a point
// that matches nothing.
void click_button_bar(int16_t x, int16_t y, int16_t number, bool right);

// ---- message-log panel -------------------------------------------------------------------------

void draw_message_log_panel(int16_t x, int16_t y);

// Start-of-run state of the panels: the window slots at their start, the button bar's
// rectangles set and its creature, icons and flashes cleared. The
// quest-mark table is campaign data read once at start-up and stays.
void construct_panel_tables();
