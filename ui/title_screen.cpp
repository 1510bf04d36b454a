#include "ui/title_screen.h"

#include <algorithm>
#include <cstdio>

#include "render/effect_drawing.h"
#include "ui/hints.h"
#include "world/hint_state.h"

#include "kit/picture.h"
#include "kit/window.h"
#include "world/attached_effects.h"
#include "render/draw.h"
#include "world/sound.h"
#include "render/sprite_cache.h"
#include "render/text.h"
#include "rules/main_loop.h"
#include "ui/scenario_data_seam.h"
#include "world/edition.h"
#include "ui/character_screen.h"
#include "ui/events.h"
#include "ui/journal_screen.h"
#include "world/game_window.h"
#include "ui/screen_buttons.h"
#include "ui/screen_layout.h"
#include "ui/settings_screen.h"
#include "ui/save_load_screen.h"
#include "world/files.h"
#include "world/blockage.h"
#include "world/message_log.h"
#include "world/pass_clock.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "ui/medals_screen.h"

int16_t title_timer = 0;
int16_t title_scroll = 3799;
point title_origin{0, 0};
short_rect title_button_rects[6];
int16_t hovered_title_button = -1;
point title_open_mouse{0, 0};
constinit scenario_data_seam_table scenario_data_seam;

namespace {

constexpr int16_t intro_end = 256;
constexpr int16_t timer_end = 512;
constexpr int16_t scroll_start = 3799;
constexpr int16_t art_width = 1280, art_height = 960;
constexpr int16_t button_tops[6] = {411, 457, 504, 554, 597, 647};

// The title's pictures, each in its own slot; 140 is kept for every screen's background.
struct title_picture {
  int16_t number;
  picture_slot slot;
};
title_picture title_pictures[] = {{158, {}}, {153, {}}, {198, {}}, {201, {}}, {199, {}}, {200, {}},
                                  {145, {}}, {146, {}}, {147, {}}, {148, {}}, {140, {}}};

kit::picture* title_picture_of(int16_t n) {
  for (title_picture& p : title_pictures)
    if (p.number == n) return p.slot.get();
  return nullptr;
}

// The whole picture n stretched over w x h at (x, y), at alpha.
void draw_title_picture(int16_t n, int32_t x, int32_t y, int32_t w, int32_t h, float alpha) {
  kit::picture* p = title_picture_of(n);
  if (!p) return;
  set_draw_alpha(alpha);
  draw_graphic(p, sized(0, 0, p->width(), p->height()), sized(x, y, w, h), 0, 0, 0);
  set_draw_alpha(1.0f);
}

// The game area's centre, about which the intro pictures are placed.
point area_centre() {
  return point{(game_area_rect.left + game_area_rect.right) / 2, (game_area_rect.top + game_area_rect.bottom) / 2};
}

short_rect button_on_screen(int i) {
  short_rect r = title_button_rects[i];
  offset_rect(r, title_origin.x, title_origin.y);
  return r;
}

// The framed box round the menu's buttons, 40 pixels out from them.
short_rect menu_box() {
  short_rect span = rect_union(button_on_screen(0), button_on_screen(5));
  inset_rect(span, -40, -40);
  return span;
}

// What the menu's frame covers on the screen: its stone reaches 6 pixels outside the box.
short_rect menu_frame_outside() {
  short_rect r = menu_box();
  inset_rect(r, -6, -6);
  return r;
}

// The edition's notice above the lower-right corner of the game area: a text box from 355 to
// 17 pixels left of the area's right edge, 70 pixels tall up to its bottom, moved 80 up. On a
// narrow screen the menu's frame reaches into that box: the text then starts right of the frame
// and wraps in the room left.
void draw_title_notice() {
  const char* notice = edition_title_notice();
  if (!notice) return;
  short_rect r;
  set_rect(r, static_cast<int16_t>(game_area_rect.right - 355), static_cast<int16_t>(game_area_rect.bottom - 70 - 80),
           static_cast<int16_t>(game_area_rect.right - 17), static_cast<int16_t>(game_area_rect.bottom - 80));
  const short_rect frame = menu_frame_outside();
  if (r.left < frame.right + 12 && r.top < frame.bottom) r.left = static_cast<int16_t>(frame.right + 12);
  // The pointer's sparkle trail glitters round the words, never over them.
  keep_particles_off(r);
  draw_outlined_text(r, notice, text_wrapped, 15, 0);
}

// Why the last load from the title went back to it: the title draws no message log, so the
// refusal is drawn here, above the notice, until play begins. Made on first use: a text at
// namespace scope would be set up, and its page written, by every program at start-up.
std::string& title_message() {
  static std::string text;
  return text;
}

// The width of a text on one line at a size: the pen's travel to its last character and that
// character's own width, which the wrapping leaves out.
int32_t one_line_width(const std::string& text, int16_t size) {
  const short_rect r = get_text_line_rect(short_rect{}, text.c_str(), text_top_left, size);
  return rect_width(r) + size;
}

// The title's texts name folders, whose paths can be wider than the room left of the menu, and a
// wrapped text never breaks a word: a word too wide for a line is cut into pieces that fit, after
// a separator of the path where it has one, each on a line of its own ('|' ends a wrapped line).
std::string with_long_words_cut(const std::string& text, int32_t room, int16_t size) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t space = std::min(text.find(' ', at), text.size());
    std::string word = text.substr(at, space - at);
    while (word.size() > 1 && one_line_width(word, size) > room) {
      size_t fits = 1;
      while (fits < word.size() && one_line_width(word.substr(0, fits + 1), size) <= room) ++fits;
      const size_t separator = word.find_last_of("/\\", fits - 1);
      const size_t cut = separator != std::string::npos && separator > 0 ? separator + 1 : fits;
      out += word.substr(0, cut) + "|";
      word.erase(0, cut);
    }
    out += word;
    if (space < text.size()) out += ' ';
    at = space + 1;
  }
  return out;
}

// The message stands left of the menu's frame, level with its top buttons, and wraps in the
// room there, so it never runs across the frame or the buttons. Above it stands where the saves
// are kept when that is not the Documents folder (world/files.h), and below it come the faults in
// the game's files found since the program started (world/message_log.h), each once, until play
// begins: the title shows no log, and a player never sees standard error.
void draw_title_message() {
  if (save_place_note.empty() && title_message().empty() && title_faults_kept == 0) return;
  const short_rect frame = menu_frame_outside();
  short_rect r;
  set_rect(r, static_cast<int16_t>(game_area_rect.left + 40), static_cast<int16_t>(frame.top + 40),
           static_cast<int16_t>(frame.left - 20), frame.bottom);
  constexpr int16_t size = 15;
  const auto draw_part = [&r](const char* text) {
    if (r.top >= r.bottom) return;
    // The wrapping breaks a line once it passes the rectangle's width less 6.
    const std::string cut = with_long_words_cut(text, rect_width(r) - 6, size);
    draw_outlined_text(r, cut.c_str(), text_wrapped, size, 2);
    keep_particles_off(sized(r.left, r.top, rect_width(r), get_last_text_height()));
    r.top = static_cast<int16_t>(r.top + get_last_text_height() + 10);
  };
  if (!save_place_note.empty()) draw_part(save_place_note.c_str());
  if (!title_message().empty()) draw_part(title_message().c_str());
  for (int i = 0; i < title_faults_kept && i < title_fault_count; ++i) draw_part(title_faults[i]);
  if (title_faults_more > 0) {
    char more[96];
    std::snprintf(more, sizeof more, "%d more such errors are in the text console (T) once play begins.",
                  title_faults_more);
    draw_part(more);
  }
}

// Without its picture (graphic 158 missing or damaged) the menu is still the menu: each button
// is the game's own text button, lit while under the mouse, with its name in the size of the
// picture's lettering.
constexpr const char* title_button_names[6] = {"New Game", "Load Game", "Instructions", "Settings", "Medals", "Quit"};

void draw_named_button(int i, const short_rect& dest, bool hovered) {
  draw_text_button(short_rect{}, dest, "", hovered ? button_look::lit : button_look::plain);
  draw_text(dest, title_button_names[i], text_centred, 18, 31, 29, 27);
}

// The menu as it stands still: the strip, the background, the logo, the frame, the buttons and
// the notice. Answers the button under the mouse (-1 none), whose burst it starts.
int16_t draw_menu() {
  const short_rect art = sized(title_origin.x, title_origin.y, art_width, art_height);
  // The strip, cut to the art area.
  if (kit::picture* strip_a = title_picture_of(147)) {
    const int32_t x0 = title_origin.x + title_scroll / 2 - 1900;
    for (int k = 0; k < 4; ++k) {
      kit::picture* p = (k % 2 == 0) ? strip_a : title_picture_of(148);
      if (!p) continue;
      draw_graphic_clipped(p, sized(0, 0, p->width(), p->height()), sized(x0 + k * 950, title_origin.y, 950, 690), art,
                           0, 0, 0);
    }
  }
  draw_title_picture(145, title_origin.x, title_origin.y, 640, 960, 1.0f);
  draw_title_picture(146, title_origin.x + 640, title_origin.y, 640, 960, 1.0f);
  int32_t logo_y = title_origin.y + 40;
  if (rect_height(window_rect) < art_height) logo_y += (art_height - rect_height(window_rect)) / 2;
  // On a short screen the menu's frame rises to the logo: the logo rises too, to stand 8 pixels
  // clear of the frame's stone, as far as the screen's top.
  logo_y = std::max<int32_t>(game_area_rect.top, std::min<int32_t>(logo_y, menu_frame_outside().top - 8 - 168));
  draw_title_picture(153, title_origin.x + 320, logo_y, 650, 168, 1.0f);
  if (!rect_in_rect(art, window_rect)) {
    short_rect inside = rect_intersection(art, game_area_rect);
    frame_rect_with_border(short_rect{}, inside, 0.5f);
  }
  int16_t hovered = -1;
  if (!is_modal_window_open()) {
    draw_border_box(short_rect{}, menu_box(), 1.0f, 1, 0);
    kit::picture* buttons = title_picture_of(158);
    const point mouse = current_mouse_point();
    for (int i = 0; i < 6; ++i) {
      const short_rect dest = button_on_screen(i);
      // The buttons' words stay clear of the pointer's trail and the hovered button's burst,
      // which glitter round the faces instead.
      keep_particles_off(dest);
      if (point_in_rect(mouse.x, mouse.y, dest)) hovered = static_cast<int16_t>(i);
      if (buttons)
        draw_graphic(buttons, sized(8, button_tops[i] - 400, 300, 38), dest, 0, 0, 0);
      else
        draw_named_button(i, dest, hovered == i);
    }
    if (hovered >= 0) {
      const short_rect dest = button_on_screen(hovered);
      if (hovered != hovered_title_button && ui_mode == ui_mode_idle) {
        play_sound(223);
        spawn_particles_in_rect(dest, 1003, 20, 0, 32, 0, 40, 11);
      } else {
        spawn_particles_in_rect(dest, 1003, 20, 0, 32, 0, 5, 11);
      }
    }
    hovered_title_button = hovered;
    draw_title_notice();
  }
  return hovered;
}

// What changes from step to step over the still menu: the hovered button's pulsing glow and the
// fade from black as the menu comes in. Drawn after the kept layer, so that the 2D back end
// shows the menu's kept picture and draws only these, never the whole menu again at every step
// while the pointer rests on a button. The notice stands clear of the buttons, so the glow drawn
// after it shows the same pixels as before it.
void draw_menu_changes(int16_t t, int16_t hovered) {
  kit::picture* buttons = title_picture_of(158);
  if (hovered >= 0 && buttons) {
    const int16_t p = static_cast<int16_t>(ui_pulse / 2);
    set_draw_tint(0, static_cast<int16_t>(-p / 16), static_cast<int16_t>(-p / 16));
    draw_graphic(buttons, sized(8, button_tops[hovered] - 400, 300, 38), button_on_screen(hovered), 1, 2, 0);
    reset_draw_state();
  }
  if (t < 288) {
    set_draw_unclipped(true);
    fill_rect(window_rect, 0, 0, 0, static_cast<float>(288 - t) / 32.0f);
    set_draw_unclipped(false);
  }
}

void draw_intro(int16_t t) {
  const point c = area_centre();
  set_draw_unclipped(true);
  if (t < 160) {
    float a = 1.0f;
    if (t < 16)
      a = t * 0.75f / 16.0f;
    else if (t >= 112)
      a = (160 - t) * 0.75f / 48.0f;
    draw_title_picture(201, c.x - 256, c.y - 256 - 80, 512, 512, a);
  }
  set_draw_unclipped(false);
  if (t >= 32 && t < 192) {
    const float a = t < 64 ? (t - 32) / 32.0f : t < 160 ? 1.0f : (192 - t) / 32.0f;
    draw_title_picture(198, c.x - 270, c.y - 72 + 80, 540, 145, a);
  }
  if (t >= 160 && t < 288) {
    const float a = t < 192 ? (t - 160) / 32.0f : t < 256 ? 1.0f : (288 - t) / 32.0f;
    float scale = 1.0f;
    const float sx = rect_width(game_area_rect) / 1400.0f, sy = rect_height(game_area_rect) / 1000.0f;
    if (sx < 1.0f || sy < 1.0f) scale = sx < sy ? sx : sy;
    int32_t w = static_cast<int32_t>(1400 * scale), h = static_cast<int32_t>(1000 * scale);
    if (scale < 1.0f && edition_title_art_cut_to_4()) {
      w -= w % 4;
      h -= h % 4;
    }
    const int32_t half = w / 2;
    draw_title_picture(199, c.x - half, c.y - h / 2, half, h, a);
    draw_title_picture(200, c.x, c.y - h / 2, half, h, a);
  }
}

}  // namespace

void init_title_screen() {
  for (title_picture& p : title_pictures)
    if (!p.slot) load_pict(p.slot, p.number);
  for (int i = 0; i < 6; ++i)
    set_rect(title_button_rects[i], 488, button_tops[i], 488 + 300, static_cast<int16_t>(button_tops[i] + 38));
  title_origin = point{(rect_width(window_rect) - art_width) / 2, (rect_height(window_rect) - art_height) / 2};
  title_open_mouse = current_mouse_point();
  resync_timers();
  game_mode = game_mode_title;
  stop_background_sounds();
  clear_hints();
}

void tick_title_screen() {
  if (title_timer < timer_end) ++title_timer;
  if (title_timer < intro_end) return;
  if (--title_scroll < 0) title_scroll = scroll_start;
  const point m = current_mouse_point();
  if (dist_max_axis(m.x, m.y, title_open_mouse.x, title_open_mouse.y) >= 5)
    spawn_particles_in_rect(sized(m.x, m.y, 32, 32), 1030, 20, 0, 32, 0, 5, 11);
}

void draw_title_screen() {
  const int16_t t = title_timer;
  if (t >= intro_end) {
    // The menu is a kept layer: the 2D back end shows its last picture again while nothing of
    // it that shows has changed (the strip moves behind the background every other step), so
    // a title frame at rest costs a copy rather than a whole frame of stretched pictures.
    kit::window* w = kit::window::current();
    if (w) w->begin_kept_layer(static_cast<float>(title_origin.x), static_cast<float>(title_origin.y));
    const int16_t hovered = draw_menu();
    if (w) w->end_kept_layer();
    draw_menu_changes(t, hovered);
    draw_title_message();
  }
  draw_intro(t);
}

void click_title_screen(int16_t x, int16_t y, int16_t button) {
  if (title_timer < intro_end) {
    title_timer = timer_end;
    return;
  }
  if (button == 200) return;
  for (int16_t i = 0; i < 6; ++i) {
    const bool hit = button == 100 + i ||
                     (button == -1 && point_in_rect(x - title_origin.x, y - title_origin.y, title_button_rects[i]));
    if (!hit) continue;
    play_sound(209);
    switch (i) {
      case 0: open_character_screen(0, 0, 0); break;
      case 1: open_save_load_screen(ui_mode_idle, 1); break;
      case 2: open_journal_screen(ui_mode_idle, 2); break;
      case 3: open_settings_screen(0); break;
      case 4: open_medals_screen(0, 0); break;
      default:
        loop_active = 0;
        quit_flag = 1;
        wait_ms(1000);
        break;
    }
    return;
  }
}

void show_title_message(const char* text) { title_message() = text ? text : ""; }
const std::string& shown_title_message() { return title_message(); }

void close_title_screen(int16_t flag) {
  title_message().clear();
  save_place_note.clear();
  clear_title_faults();
  for (title_picture& p : title_pictures)
    if (p.number != 140) free_pict(p.slot);
  scenario_data_seam.load();
  // A campaign file that cannot be read has been reported and the game is ending: nothing may
  // go on to read zones from it.
  if (!load_campaign_header()) return;
  begin_game(flag);
}

void construct_title_screen_tables() {
  title_timer = 0;
  title_scroll = scroll_start;
  title_origin = point{0, 0};
  for (short_rect& r : title_button_rects) r = short_rect{};
  hovered_title_button = -1;
  title_open_mouse = point{0, 0};
  for (title_picture& p : title_pictures) free_pict(p.slot);
  // The start-up's paths set it again (init_file_paths runs after this construction).
  save_place_note.clear();
}
