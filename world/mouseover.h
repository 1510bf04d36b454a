#pragma once
// The mouseover box's lines (the tooltip): filled line by line by whatever code finds the mouse
// over something, then placed and drawn beside the hovered rectangle at the end of the frame
// (ui/hints.h). Also what the mouse is over and the drag box: the click rules (ui/mouse.h) set
// them, the map drawing shows them.
#include <cstdint>

#include "world/geometry.h"
#include "world/map_body.h"

// What lies under the mouse (creature 0-229, object 1000 + slot, -1 none), refreshed at every
// movement step.
extern who_id hovered_who;
// Drag selection: shown by the frame drawer while the flag is set; screen pixels.
extern uint8_t drag_select_on;
extern short_rect drag_select_rect;

// The combat grid's view of the mouse: its point in the window (x -1 when outside the game
// area) and what lies under it.
point grid_mouse_point();
who_id grid_hovered_who();

constexpr int mouseover_line_count = 32;
struct mouseover_line {
  int16_t kind = -1;  // -1 empty, 0 text, 1 separator, 2 spacer
  char text[512] = "";
  int16_t indent = 0;  // a spacer's height
  int16_t colour = 0;  // 0 white, 1 red, 2 green, 3 blue, 4 grey
  uint8_t large = 0;
};
struct mouseover_box_record {
  short_rect hovered{};  // window pixels
  int16_t side = 0;      // 0 above, 1 left, 2 below, 3 right; each falls back to the opposite
  int16_t width = 0;
  int16_t indent = 0;
  int16_t last_line = -1;
  mouseover_line lines[mouseover_line_count];
};
extern mouseover_box_record mouseover_box;

// Starts a new box for the rectangle (moved by the window corner when one is given).
void reset_mouseover(const point* corner, const short_rect* rect, int16_t side, int16_t width);
void reset_mouseover(const short_rect* rect, int16_t side, int16_t width);
void add_mouseover_line(const char* text);
// "%s%d%s%d%s", a number of -1 left out.
void add_mouseover_line_parts(const char* t1, int32_t n1, const char* t2, int32_t n2, const char* t3);
void add_mouseover_separator();
void add_mouseover_spacer(int16_t height);
void indent_mouseover_line(int16_t n);
void set_mouseover_line_color(int16_t kind);
void set_mouseover_line_large(bool flag);
void set_mouseover_indent(int16_t n);
