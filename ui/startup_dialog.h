#pragma once
// The start-up dialog: a small modal window of the kit's own, shown before the game window
// when the settings ask for it. The player picks the screen resolution and the graphics detail,
// whether to play in a window and whether to skip the dialog from now on, then OK or Quit. It
// draws with the kit's pictures and the fonts' compiled-in glyphs, since the data folder may
// not be readable yet. Mouse and keyboard: Tab and Shift+Tab move the focus, the arrows move
// the focused list's choice, Space toggles the focused box or presses the focused button,
// Enter is OK and Escape is Quit.
#include <cstdint>
#include <string>
#include <vector>

#include "kit/events.h"
#include "world/geometry.h"

// The controls that can hold the focus, in Tab order.
enum startup_dialog_focus : int16_t {
  focus_resolution = 0,
  focus_detail = 1,
  focus_windowed = 2,
  focus_always = 3,
  focus_quit = 4,
  focus_ok = 5,
};
constexpr int16_t startup_dialog_focus_count = 6;

struct startup_dialog_state {
  std::vector<std::string> resolution_lines;  // "%d x %d" per listed mode
  int16_t resolution_choice = -1;             // -1 nothing selected
  int16_t resolution_scroll = 0;              // first line shown
  int16_t detail_choice = -1;
  uint8_t windowed = 0;
  uint8_t always_start = 0;
  int16_t focus = focus_ok;
  int16_t result = 0;  // 0 open, 1 OK, 2 Quit
};

// Dialog size in pixels and the texts.
constexpr int16_t startup_dialog_width = 398;
constexpr int16_t startup_dialog_height = 471;
constexpr int16_t startup_dialog_visible_lines = 8;
extern const char* const graphics_detail_lines[3];

// Initialisation: the lists from display_mode_list and the settings, the boxes from words 14
// and 4.
void fill_resolution_list(startup_dialog_state& d);
void fill_graphics_detail_list(startup_dialog_state& d);
void init_startup_dialog(startup_dialog_state& d);
// OK: the choices into the settings (words 12, 13, 14, 4, 15 and 17). Quit: the quit flag.
void startup_dialog_ok(startup_dialog_state& d);
void startup_dialog_quit(startup_dialog_state& d);
// One event record; mouse positions are the dialog window's.
void startup_dialog_event(startup_dialog_state& d, const kit::window_event& e);
// Draws the dialog into the open kit window (not presented).
void draw_startup_dialog(const startup_dialog_state& d);
// The control rectangles, for the mouse and for tests.
short_rect startup_dialog_row_rect(int16_t list, int16_t row);  // list 0 resolution, 1 detail
short_rect startup_dialog_control_rect(int16_t focus);
// Runs the dialog modally in its own kit window until OK, Quit or a close (= Quit). Without a
// window it cannot ask: it says so on standard error and quits.
void run_startup_dialog();
