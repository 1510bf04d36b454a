// Buttons and titles of the full-window screens (see ui/screen_buttons.h).
#include "ui/screen_buttons.h"

#include "render/draw.h"
#include "render/sprite_cache.h"
#include "render/text.h"

namespace {

// Both faces are the 46 x 46 cell in rows 95-141 of interface graphic 132. Only the cell's left
// edge differs: OK passes 48 and Cancel passes 1.
void draw_face(const short_rect& window, const short_rect& place, int16_t face_left) {
  draw_graphic_in_window(window, interface_picture(132), corners(face_left, 95, face_left + 46, 141), place, 0, 0, 0);
}

}  // namespace

// Each button is 46 x 46, the size of its face cell, and Cancel ends at x 622 where OK begins.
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

void draw_text_button(const short_rect& window, const short_rect& r, const char* text, button_look look) {
  short_rect face = r;
  // The fills below take screen coordinates, so the face is moved by the window's corner; the text
  // call further down gets r unmoved, together with the window.
  offset_rect(face, window.left, window.top);
  // Channels 0-31: the bronze of the bar's and the menus' faces, brighter when lit, greyed and
  // darker when dimmed.
  const float f = look == button_look::lit ? 1.35f : look == button_look::dimmed ? 0.7f : 1.0f;
  // Worked: plain gives 11.5, 8.8, 5.8; lit gives about 15.5, 11.9, 7.8; dimmed gives 8.05, 6.16,
  // 5.25, whose blue stays closer to the red and green.
  const float red = 11.5f * f, green = 8.8f * f, blue = (look == button_look::dimmed ? 7.5f : 5.8f) * f;
  fill_rect(face, red, green, blue, 1.0f);
  // A bevel of 2 needs both sides to be at least 12; a smaller face gets 1 so that its edges don't
  // cover most of it.
  const int16_t edge = rect_height(face) >= 12 && rect_width(face) >= 12 ? 2 : 1;
  fill_rect(corners(face.left, face.top, face.right, face.top + edge), red * 1.6f, green * 1.6f, blue * 1.6f, 1.0f);
  fill_rect(corners(face.left, face.top, face.left + edge, face.bottom), red * 1.45f, green * 1.45f, blue * 1.45f,
            1.0f);
  fill_rect(corners(face.left, face.bottom - edge, face.right, face.bottom), red * 0.45f, green * 0.45f, blue * 0.45f,
            1.0f);
  fill_rect(corners(face.right - edge, face.top, face.right, face.bottom), red * 0.5f, green * 0.5f, blue * 0.5f, 1.0f);
  if (!text || text[0] == '\0') return;
  // The ink is 31 when plain or lit and 18 when dimmed, with the second and third channels 2 and 4
  // lower, e.g. 31, 29, 27.
  const int16_t ink = look == button_look::dimmed ? 18 : 31;
  draw_text_in_window(window, r, text, text_centred, 12, ink, static_cast<int16_t>(ink - 2),
                      static_cast<int16_t>(ink - 4));
}

bool click_in(const short_rect& r, int16_t x, int16_t y) { return point_in_rect(x, y, r); }
