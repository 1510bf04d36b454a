#include "ui/screen_drawing.h"

#include <cstdio>

#include "kit/window.h"
#include "render/draw.h"
#include "render/draw_list.h"
#include "render/effect_drawing.h"
#include "render/map_drawing.h"
#include "render/text.h"
#include "rules/attacks.h"
#include "ui/hints.h"
#include "ui/mouse.h"
#include "ui/panels.h"
#include "ui/title_screen.h"
#include "ui/windows.h"
#include "world/game_window.h"
#include "world/mouseover.h"
#include "world/notices.h"
#include "world/utilities.h"

void draw_screen() {
  kit::window* w = kit::window::current();
  update_screen_center();
  if (w) w->set_view(static_cast<float>(shake_offset.x), static_cast<float>(shake_offset.y), 0, 1, true);
  layout_hud_windows();
  reset_mouseover(nullptr, 0, 0);
  clear_particle_keep_offs();
  const bool in_zone = game_mode == game_mode_exploring || game_mode == game_mode_combat;
  if (game_mode == game_mode_title) draw_title_screen();
  if (in_zone) {
    update_button_bar();
    draw_zone_view();
  }
  if (whole_map_view && in_zone) draw_compass_labels();
  if (in_zone) {
    short_rect area = game_area_rect;
    move_rect_to_origin(area);
    frame_rect_with_border(game_area_rect, area, 0.5f);
  }
  draw_offscreen_arrows();
  draw_windows();
  // The sparks go under the notice and the hint boxes, which burst them as they appear: they
  // glitter round a box and behind its words, never over what the player is asked to read.
  // While a draught or an ability waits for its target, every frame says so, whatever hides or
  // dismisses the prompt it began with (the console, a click elsewhere, a hint box).
  set_aim_string(in_zone ? target_prompt_line().c_str() : "");
  if (in_zone) keep_particles_off_fading_notices();
  draw_particles();
  if (in_zone) draw_floating_notice();
  if (!whole_map_view) draw_hint_boxes();
  draw_mouseover_box();
  draw_mouse_cursor();
  if (show_frame_rate) {
    char text[32];
    std::snprintf(text, sizeof text, "FPS: %d", frames_last_second);
    short_rect r;
    set_rect(r, static_cast<int16_t>(game_area_rect.left + 5), static_cast<int16_t>(game_area_rect.top + 5),
             static_cast<int16_t>(game_area_rect.left + 200), static_cast<int16_t>(game_area_rect.top + 20));
    draw_text(r, text, text_top_left, 12, 31, 31, 31);
  }
  if (w) w->flip();
}
