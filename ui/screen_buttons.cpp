// Buttons and titles of the full-window screens (see ui/screen_buttons.h).
#include "ui/screen_buttons.h"

#include "render/draw.h"
#include "render/sprite_cache.h"
#include "render/text.h"

namespace {

void draw_face(const short_rect& window, const short_rect& place, int16_t face_left) {
  draw_graphic_in_window(window, interface_picture(132), corners(face_left, 95, face_left + 46, 141), place, 0, 0, 0);
}

}  // namespace


short_rect ok_button_rect() { return corners(622, 533, 668, 579); }
short_rect cancel_button_rect() { return corners(576, 533, 622, 579); }
short_rect screen_title_rect() { return corners(21, 3, 678, 27); }

short_rect screen_window_at(int16_t x, int16_t y) {
  return corners(x, y, x + screen_window_width, y + screen_window_height);
}

void draw_ok_button(const short_rect& window) { draw_face(window, ok_button_rect(), 48); }
void draw_cancel_button(const short_rect& window) { draw_face(window, cancel_button_rect(), 1); }

void draw_screen_title(const short_rect& window, const char* text) {
  draw_text_in_window(window, screen_title_rect(), text, text_centred, 24, 31, 29, 29);
}

void draw_text_button(const short_rect& window, const short_rect& r, const char* text, bool lit) {
  short_rect on_screen = r;
  offset_rect(on_screen, window.left, window.top);
  if (lit) fill_rect(on_screen, 0.55f, 0.45f, 0.2f, 0.8f);
  else fill_rect(on_screen, 0.1f, 0.08f, 0.06f, 0.6f);
  frame_rect(on_screen, 0.75f, 0.68f, 0.55f, 1.0f);
  if (text && text[0] != '\0') draw_text_in_window(window, r, text, text_centred, 12, 31, 29, 29);
}

bool click_in(const short_rect& r, int16_t x, int16_t y) { return point_in_rect(x, y, r); }
