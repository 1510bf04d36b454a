// The medals screen (see ui/medals_screen.h).
#include "ui/medals_screen.h"

#include "kit/picture.h"
#include "render/draw.h"
#include "render/text.h"
#include "rules/main_loop.h"
#include "world/mouseover.h"
#include "world/text_libraries.h"
#include "world/hint_state.h"
#include "ui/inventory_screen.h"
#include "ui/screen_layout.h"
#include "world/settings.h"
#include "ui/widgets.h"
#include "ui/windows.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "world/utilities.h"

// The mode active when the screen opened, restored on closing.
int16_t medals_return_mode = ui_mode_idle;
picture_slot earned_medals_picture;
picture_slot unearned_medals_picture;

namespace {

constexpr int16_t window_width = 697;
constexpr int16_t window_height = 586;
constexpr int16_t earned_graphic = 160;
constexpr int16_t unearned_graphic = 161;
constexpr int16_t last_secret_medal = 14;

bool medal_in_range(int16_t n) { return n >= 0 && n < medal_count; }

}  // namespace

// Medals 0-14 are secret, and any number outside the medal range is not.
bool medal_is_secret(int16_t n) { return medal_in_range(n) && n <= last_secret_medal; }

// A medal is earned when its settings word is non-zero. A number out of range is never earned.
bool medal_earned(int16_t n) { return medal_in_range(n) && settings.words[sw_first_medal + n] != 0; }

// Cells are 64 pixels square on a 65-pixel grid, five across. For example, medal 7 sits at column
// 2, row 1, giving the cell (131, 66)-(195, 130).
short_rect medal_picture_cell(int16_t n) {
  const int left = 65 * (n % 5) + 1, top = 65 * (n / 5) + 1;
  return corners(left, top, left + 64, top + 64);
}

// The name is library string 2n and the description is 2n + 1. A number out of range leaves the
// mouseover untouched.
void describe_medal(int16_t n, const short_rect& on_screen) {
  if (!medal_in_range(n)) return;
  reset_mouseover(&on_screen, 1, 225);
  char text[512];
  get_text_library_string(text, sizeof text, medal_text_library, static_cast<int16_t>(2 * n));
  add_mouseover_line(text);
  set_mouseover_line_large(1);
  if (medal_is_secret(n) && !medal_earned(n)) {
    add_mouseover_line("Secret medal.");
  } else {
    get_text_library_string(text, sizeof text, medal_text_library, static_cast<int16_t>(2 * n + 1));
    add_mouseover_line(text);
  }
}

// Both arguments are ignored. Each picture is loaded only when the slot does not already hold one.
void open_medals_screen(int16_t, int16_t) {
  medals_return_mode = ui_mode;
  ui_mode = ui_mode_medals;
  open_window(medals_window_kind, window_width, window_height, 0, 0);
  if (!earned_medals_picture) load_pict(earned_medals_picture, earned_graphic);
  if (!unearned_medals_picture) load_pict(unearned_medals_picture, unearned_graphic);
}

// Both pictures are freed, so every opening loads them again.
void close_medals_screen() {
  ui_mode = medals_return_mode;
  resync_timers();
  clear_hints();
  free_pict(earned_medals_picture);
  free_pict(unearned_medals_picture);
  close_windows_of_kind(medals_window_kind);
}

void click_medals_screen(int16_t x, int16_t y, int16_t code) {
  if (ui_mode != ui_mode_medals) return;
  // Any code other than -1 closes the screen. A click (-1) closes it only inside the OK button.
  if (code != -1 || point_in_rect(x, y, screen_ok_button_rect)) close_medals_screen();
}

void draw_medals_screen(int16_t x, int16_t y) {
  const short_rect window = corners(x, y, x + window_width, y + window_height);
  draw_window_background(x, y, 2);
  draw_screen_ok_button(window);
  draw_text_in_window(window, corners(21, 3, 678, 27), "Medals You Have Earned", text_centred, 24, 31, 29, 29);
  const point corner{window.left, window.top};
  for (int16_t n = 0; n < medal_count; ++n) {
    const bool earned = medal_earned(n);
    const picture_slot& sheet = earned ? earned_medals_picture : unearned_medals_picture;
    // Unearned medals are drawn at half alpha, and full alpha is restored before the next one so
    // later drawing is unaffected.
    set_draw_alpha(earned ? 1.0f : 0.5f);
    draw_graphic_in_window(window, sheet.get(), medal_picture_cell(n), medal_cell_rects[n], 0, 0, 0);
    set_draw_alpha(1.0f);
    // The hover box is moved from window to screen pixels before being passed to describe_medal.
    if (mouse_in_window_rect(corner, medal_cell_rects[n])) {
      short_rect on_screen = medal_cell_rects[n];
      offset_rect(on_screen, window.left, window.top);
      describe_medal(n, on_screen);
    }
  }
}
