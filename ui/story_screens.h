#pragma once
// Three full-window presentations: the loading screen drawn while zones, saves and a new
// campaign load; the choose-group screen where the player picks companions for a mission
// (window kind 39, ui_mode 34); and the story slideshow (window kind 37, ui_mode 28) of the
// opening of a new game, the defeat texts and the ending. After the last opening slide the
// slideshow creates the new campaign.
#include <cstdint>

#include "world/geometry.h"

constexpr int16_t story_window_kind = 37;
constexpr int16_t choose_group_window_kind = 39;
// The progress bar's frame (1, 588) and fill (1, 624), each 336 x 35, on this sheet.
constexpr int16_t loading_bar_graphic = 132;

// ---- loading screen ---------------------------------------------------------------------------

// Draws one complete frame (black game area, the art, the tip box, the bar at percent with the
// step text on it) and presents it at once: used inside long operations (a zone entry, through
// rules/screen_seam.h).
void draw_loading_screen(int16_t percent, const char* step, const char* tip);
// The art stays loaded between steps until this frees it.
void free_loading_screen_art();
// Start of run: the rules (rules/screen_seam.h) open the talk screen and a container's inventory
// and draw the loading screen through open_talk_screen, open_container_screen and the two above.
void fill_screen_seam();
// The loaded art's first graphic (its left half), -1 none.
int16_t loading_art_number();
// Where a picture of the given halves' sizes lies, centred in the game area; graphic 176 is
// scaled down, keeping its proportions, to fit a smaller game area.
short_rect story_art_rect(int16_t graphic, int32_t width, int32_t height);
// The loading screen's framed tip box as last drawn, screen pixels.
short_rect loading_tip_box();

// ---- choose-group screen ----------------------------------------------------------------------

// Per candidate (the party members of roles 10-14): 0 not chosen, 1 chosen, 2 fixed.
extern int16_t group_choice[5];
extern int16_t group_choice_count;  // how many companions to choose

// n companions to choose; fixed is a candidate 0-4 that must go, or -1.
void open_choose_group_screen(int16_t n, int16_t fixed);
// Applies the choice: the chosen come into the party and stand near the leader.
void close_choose_group_screen();
// A click relative to the window with code -1; Enter and Escape arrive as code 100 (OK).
void click_choose_group_screen(int16_t x, int16_t y, int16_t code);
void draw_choose_group_screen(int16_t x, int16_t y);
// The box of candidate j (window relative).
short_rect group_candidate_rect(int16_t j);

// ---- story slideshow --------------------------------------------------------------------------

struct ending_screen {
  int16_t picture;
  int16_t lines[6];  // text numbers of library 10, -1 none
};
struct story_state {
  int16_t id;                  // 4-6 defeat, 10-15 the opening, 20 the ending
  int16_t screen;              // the ending's screen 0-39
  int16_t fade;                // 0-100
  int16_t last_phase;          // ui_phase when the fade last rose
  int16_t picture;             // the loaded picture, -1 none
  short_rect continue_button;  // window pixels
  short_rect text_box;         // the slide text's framed box as last drawn, screen pixels
  ending_screen ending[40];
};
extern story_state story;

void open_story_slideshow(int16_t id, int16_t first_picture);
void advance_story_slideshow();
// A click at or right of and below the continue button's top-left corner (window relative), or
// code 100, moves on.
void click_story_slideshow(int16_t x, int16_t y, int16_t code);
void draw_story_slideshow(int16_t x, int16_t y);
// The ending's screens from the story flags (done when the ending opens).
void build_ending_screens();

// Start-of-run state: nothing loaded or open.
void construct_story_screen_tables();
