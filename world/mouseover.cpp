/*
 * Holds the tooltip under construction and the hover state read by the combat grid.
 * reset_mouseover starts a box; the add_ functions append lines through new_mouseover_line, and
 * the set_ and indent_ functions change only the line added last, so they must follow the add they
 * refer to.
 */
#include "world/mouseover.h"

#include <algorithm>
#include <cstdio>

#include "world/game_window.h"
#include "world/message_log.h"

mouseover_box_record mouseover_box;
who_id hovered_who = -1;
uint8_t drag_select_on = 0;
short_rect drag_select_rect{};

point grid_mouse_point() {
  const point m = current_mouse_point();
  if (!point_in_rect(m.x, m.y, game_area_rect)) return point{-1, -1};
  return m;
}

who_id grid_hovered_who() { return hovered_who; }

namespace {

int16_t to16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }

// Only 32 lines fit: a call past them prints a red message and yields null, and callers then drop
// the line. A new line takes the box's current indent.
mouseover_line* new_mouseover_line(int16_t kind) {
  if (mouseover_box.last_line >= mouseover_line_count - 1) {
    print_message("Too many lines in mouseover text.", 1);
    return nullptr;
  }
  mouseover_line& l = mouseover_box.lines[++mouseover_box.last_line];
  l = mouseover_line{};
  l.kind = kind;
  l.indent = mouseover_box.indent;
  return &l;
}

}  // namespace

void reset_mouseover(const point* corner, const short_rect* rect, int16_t side, int16_t width) {
  mouseover_box_record& m = mouseover_box;
  m.hovered = rect ? *rect : short_rect{};
  if (rect && corner) offset_rect(m.hovered, corner->x, corner->y);
  m.side = side;
  m.width = width;
  m.indent = 0;
  m.last_line = -1;
  for (mouseover_line& l : m.lines) l = mouseover_line{};
}

void reset_mouseover(const short_rect* rect, int16_t side, int16_t width) {
  reset_mouseover(nullptr, rect, side, width);
}

void add_mouseover_line(const char* text) {
  if (!text || !text[0]) return;
  if (mouseover_line* l = new_mouseover_line(0)) std::snprintf(l->text, sizeof l->text, "%s", text);
}

// For ("HP ", 12, "/", 20, "") this gives "HP 12/20"; with n2 of -1 it gives "HP 12/".
void add_mouseover_line_parts(const char* t1, int32_t n1, const char* t2, int32_t n2, const char* t3) {
  char a[16] = "", b[16] = "", line[512];
  if (n1 != -1) std::snprintf(a, sizeof a, "%d", static_cast<int>(n1));
  if (n2 != -1) std::snprintf(b, sizeof b, "%d", static_cast<int>(n2));
  std::snprintf(line, sizeof line, "%s%s%s%s%s", t1 ? t1 : "", a, t2 ? t2 : "", b, t3 ? t3 : "");
  add_mouseover_line(line);
}

void add_mouseover_separator() { new_mouseover_line(1); }

void add_mouseover_spacer(int16_t height) {
  // A spacer keeps its height in the indent field.
  if (mouseover_line* l = new_mouseover_line(2)) l->indent = height;
}

void indent_mouseover_line(int16_t n) {
  // The indent is relative to the box's own, clamped to the 16-bit range.
  if (mouseover_box.last_line >= 0)
    mouseover_box.lines[mouseover_box.last_line].indent = to16(mouseover_box.indent + n);
}

void set_mouseover_line_color(int16_t kind) {
  if (mouseover_box.last_line >= 0) mouseover_box.lines[mouseover_box.last_line].colour = kind;
}

void set_mouseover_line_large(bool flag) {
  if (mouseover_box.last_line >= 0) mouseover_box.lines[mouseover_box.last_line].large = flag ? 1 : 0;
}

void set_mouseover_indent(int16_t n) { mouseover_box.indent = n; }
