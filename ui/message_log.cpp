#include "ui/message_log.h"

#include "render/text.h"
#include "ui/widgets.h"
#include "world/message_log.h"

void draw_message_log(int16_t x, int16_t y) {
  // The colour of each kind; lines of other kinds keep their place but are not drawn.
  static constexpr int16_t colours[4][3] = {{31, 27, 27}, {31, 13, 13}, {20, 20, 31}, {15, 27, 13}};
  // Positions 0 and 1 show the same lines, so the oldest line (the one written over next) never
  // shows. A hidden bar answers -1; it, or any position outside 0-54, shows the end rather
  // than reading before the ring.
  int16_t p = get_scroll_bar_pos(log_scroll_bar);
  if (p < 0 || p > log_last_scroll_pos) p = log_last_scroll_pos;
  const int back = p == 0 ? log_last_scroll_pos - 1 : log_last_scroll_pos - p;
  const int next = log_next_line >= 0 && log_next_line < log_line_count ? log_next_line : 0;
  int j = (next - log_visible_lines - back + 2 * log_line_count) % log_line_count;
  for (int i = 0; i < log_visible_lines && j != next; ++i, j = (j + 1) % log_line_count) {
    const int16_t kind = log_line_kinds[j];
    if (kind < 0 || kind > 3) continue;
    short_rect r;
    set_rect(r, static_cast<int16_t>(x + 4), static_cast<int16_t>(y + 2 + 15 * i), static_cast<int16_t>(x + 641),
             static_cast<int16_t>(y + 15 + 15 * i));
    draw_outlined_text_colour(r, log_lines[j], text_top_left, 12, colours[kind][0], colours[kind][1], colours[kind][2]);
  }
  draw_scroll_bar(log_scroll_bar);
}
