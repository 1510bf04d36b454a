#include "render/text.h"
#include "world/window_slots.h"
#include "render/effect_drawing.h"
#include "world/hint_state.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kit/picture.h"
#include "render/draw.h"
#include "render/fonts.h"
#include "world/char_slots.h"
#include "world/settings.h"
#include "world/game_window.h"
#include "world/combat_turn.h"
#include "world/creatures.h"
#include "world/notices.h"
#include "world/party_record.h"
#include "world/attached_effects.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "world/utilities.h"

picture_slot font_picture;

int16_t current_font = font_12;
int16_t text_pen_x = 0;
int16_t text_pen_y = 0;
int16_t last_text_height = 0;

namespace {

// The two companions "[C]" can name: the first travels with a main character whose
// stuff-done flag (100, 11) is 0, the second with one whose flag is set.
constexpr const char* companion_names[2] = {"Tamsin", "Oren"};
constexpr int gender_flag_row = 100, gender_flag_column = 11;

int16_t to16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }

const font_metric_table& font_of(int16_t font) { return font_metrics[font >= 0 && font < font_count ? font : font_12]; }

int16_t glyph_width(const font_metric_table& f, uint8_t c) {
  const glyph_metric& g = f.glyphs[char_glyphs[c]];
  return static_cast<int16_t>(g.right - g.left);
}

// Draws len characters of text at the pen in the current font (draw_text_line's work).
void draw_line_part(const char* text, int len, int16_t red, int16_t green, int16_t blue) {
  const font_metric_table& f = font_of(current_font);
  const int16_t block_y = static_cast<int16_t>(current_font * font_block_height);
  int32_t x = text_pen_x;
  for (int i = 0; i < len; ++i) {
    if (i > 0) x += f.spacing;
    const uint8_t g = char_glyphs[static_cast<uint8_t>(text[i])];
    const glyph_metric& m = f.glyphs[g];
    const int32_t w = m.right - m.left;
    if (g != no_glyph) {
      const int16_t row_y = static_cast<int16_t>(block_y + glyph_row(g) * font_row_height);
      short_rect src, dest;
      set_rect(src, m.left, to16(row_y + f.top), m.right, to16(row_y + f.bottom));
      set_rect(dest, to16(x), text_pen_y, to16(x + w), to16(text_pen_y + f.bottom - f.top));
      set_draw_tint(to16(red - 31), to16(green - 31), to16(blue - 31));
      draw_graphic(font_picture.get(), src, dest, 1, 0, 0);
      set_draw_tint(0, 0, 0);
    }
    x += w;
  }
  text_pen_x = to16(x);
}

// x of each of the first len characters from 0, in the current font.
void char_positions(const char* text, int len, int16_t* positions) {
  const font_metric_table& f = font_of(current_font);
  int32_t x = 0;
  for (int i = 0; i < len; ++i) {
    if (i > 0) x += f.spacing;
    positions[i] = to16(x);
    x += glyph_width(f, static_cast<uint8_t>(text[i]));
  }
}

// The width of len characters drawn as one line in the current font, from the first glyph's
// left to the last one's right.
int32_t line_width(const char* text, int len) {
  if (len <= 0) return 0;
  int16_t positions[text_buffer_size];
  char_positions(text, len, positions);
  return positions[len - 1] + glyph_width(font_of(current_font), static_cast<uint8_t>(text[len - 1]));
}

// Font and line height by the size asked for.
void choose_font(int16_t size, int16_t& font, int16_t& line_height) {
  switch (size) {
    case 14: font = font_14; break;
    case 15: font = font_15; break;
    case 16:
    case 18:
      font = font_16;
      size = 16;
      break;
    case 20:
    case 22:
    case 24:
      font = font_24;
      size = 24;
      break;
    default:
      font = font_12;
      size = 12;
      break;
  }
  line_height = static_cast<int16_t>(size + 1);
}

// The wrapped placement: lines end at '|' or before the last space once a character would pass
// the rectangle's width less 6; a lone word wider than that stays whole.
void draw_wrapped(const short_rect& r, const char* text, int len, int16_t line_height, int16_t red, int16_t green,
                  int16_t blue) {
  int16_t positions[text_buffer_size];
  char_positions(text, len, positions);
  const int32_t limit = rect_width(r) - 6;
  int32_t y = r.top + 2;
  int line_start = 0, last_space = -1;
  auto finish_line = [&](int end, int next_start) {
    set_text_pen(to16(r.left + 2), to16(y));
    draw_line_part(text + line_start, end - line_start, red, green, blue);
    last_text_height = to16(last_text_height + line_height);
    y += line_height;
    line_start = next_start;
    last_space = -1;
  };
  for (int i = 0; i < len; ++i) {
    if (text[i] == '|') {
      finish_line(i, i + 1);
      continue;
    }
    if (text[i] == ' ') last_space = i;
    if (last_space >= line_start && positions[i] - positions[line_start] > limit)
      finish_line(last_space, last_space + 1);
  }
  if (len - line_start >= 3) {
    set_text_pen(to16(r.left + 2), to16(y));
    draw_line_part(text + line_start, len - line_start, red, green, blue);
  }
}

void draw_outlined(const short_rect& r, const char* text, int16_t placement, int16_t size, const int16_t colour[3],
                   const int16_t outline[3]) {
  static constexpr int16_t moves[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  for (const auto& m : moves) {
    short_rect moved = r;
    offset_rect(moved, m[0], m[1]);
    draw_text(moved, text, placement, size, outline[0], outline[1], outline[2]);
  }
  draw_text(r, text, placement, size, colour[0], colour[1], colour[2]);
}

short_rect moved_by_window(const short_rect& r, const short_rect& window) {
  short_rect out = r;
  offset_rect(out, window.left, window.top);
  return out;
}

// One notice: a black box framed in white behind the wrapped text (dark enough that nothing
// behind shows through the words), fading in over ten frames, with two bursts of sparks on its
// first frame.
void draw_notice(const short_rect& r, const char* text, int16_t size, int16_t& fade, int16_t particle_kind) {
  set_draw_alpha(0.0f);
  draw_text(r, text, text_wrapped, size, 31, 31, 31);
  short_rect back;
  set_rect(back, r.left, r.top, r.right, to16(r.top + last_text_height + 4));
  inset_rect(back, -4, -4);
  // The box fades in with its words, so no frame shows it empty: the one frame drawn before an
  // autosave, a zone change or the ending's pause stays on the screen for seconds.
  const float shown = static_cast<float>(fade) / 100.0f;
  fill_rect(back, 0, 0, 0, reading_box_alpha * shown);
  frame_rect(back, 31, 31, 31, 0.75f * shown);
  set_draw_alpha(shown);
  draw_text(r, text, text_wrapped, size, 31, 31, 31);
  if (fade == 0) {
    spawn_particles_in_rect(r, particle_kind, 10, 10, 40, 6, 30, 9);
    spawn_particles_in_rect(r, particle_kind, -10, 10, 40, 6, 30, 9);
  }
  fade = static_cast<int16_t>(std::min(100, fade + 10));
}

}  // namespace

void load_font_sheet() {
  if (font_picture || load_pict(font_picture, 290)) return;
  // Without its font sheet (missing or damaged) the game could show no word at all, not even the
  // error that names the sheet: the glyph designs the fonts' metrics come from stand in for it,
  // white on the black key as the sheet draws them.
  const std::vector<uint8_t> mask = draw_font_sheet();
  std::vector<uint32_t> pixels(mask.size());
  for (size_t i = 0; i < mask.size(); ++i) pixels[i] = mask[i] ? 0xFFFFFFFFu : 0xFF000000u;
  auto glyphs = std::make_unique<kit::picture>();
  glyphs->set_colour_key(true, 0, 0, 0);
  glyphs->set_linear_filtering(true);
  if (glyphs->load_pixels(pixels.data(), font_sheet_width, font_sheet_height)) font_picture = std::move(glyphs);
}

void set_text_pen(int16_t x, int16_t y) {
  text_pen_x = x;
  text_pen_y = y;
}

void set_current_font(int16_t font) { current_font = font >= 0 && font < font_count ? font : font_12; }

int16_t get_last_text_height() { return last_text_height; }

int16_t get_game_text_size() { return settings.words[sw_text_size] != 0 ? 15 : 10; }

int get_char_positions(int max_count, const char* text, int16_t* positions) {
  if (text == nullptr || positions == nullptr || max_count <= 0) return 0;
  const int len = static_cast<int>(strnlen(text, static_cast<size_t>(max_count)));
  char_positions(text, len, positions);
  return len;
}

int16_t measure_text_width(const char* text) {
  set_current_font(font_12);
  if (text == nullptr || text[0] == '\0') return 0;
  // The last character's x is the sum of the widths before it; no buffer needed.
  const font_metric_table& f = font_of(current_font);
  int32_t x = 0;
  for (const char* p = text; p[1] != '\0'; ++p) x += glyph_width(f, static_cast<uint8_t>(*p)) + f.spacing;
  return to16(x);
}

void draw_text_line(const char* text, int16_t red, int16_t green, int16_t blue) {
  if (text == nullptr) return;
  draw_line_part(text, static_cast<int>(std::strlen(text)), red, green, blue);
}

bool strings_equal(const char* a, const char* b) {
  const bool a_empty = a == nullptr || a[0] == '\0';
  const bool b_empty = b == nullptr || b[0] == '\0';
  if (a_empty || b_empty) return a_empty == b_empty;
  return std::strcmp(a, b) == 0;
}

void substitute_text_codes(char* text) {
  if (text == nullptr) return;
  const size_t len = strnlen(text, text_buffer_size);
  if (len < 3 || len >= static_cast<size_t>(text_buffer_size)) return;

  int16_t main_pc = -1;
  for (int16_t slot = 0; slot < party_slots; ++slot)
    if (creatures[slot].role >= 0 && creatures[slot].role <= 9) main_pc = slot;
  const bool active = main_pc >= 0 && char_is_active(main_pc);
  const bool second = get_flag(gender_flag_row, gender_flag_column) != 0;

  std::string out;
  bool changed = false;
  for (size_t i = 0; i < len; ++i) {
    if (text[i] == '[' && i + 2 < len && text[i + 2] == ']') {
      std::string with;
      bool code = true;
      switch (text[i + 1]) {
        case 'N':
          if (active)
            with.assign(creatures[main_pc].name, strnlen(creatures[main_pc].name, sizeof creatures[main_pc].name));
          break;
        case 'C': with = companion_names[second ? 1 : 0]; break;
        case 'P': with = second ? "she" : "he"; break;
        case 'O': with = second ? "her" : "his"; break;
        default: code = false;
      }
      if (code) {
        if (active) out += with;
        changed = true;
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  // A result that would not fit leaves the text as it was.
  if (!changed || out.size() >= static_cast<size_t>(text_buffer_size)) return;
  std::memcpy(text, out.c_str(), out.size() + 1);
}

void draw_text(const short_rect& r, const char* text, int16_t placement, int16_t size, int16_t red, int16_t green,
               int16_t blue) {
  if (text == nullptr) return;
  char buf[text_buffer_size];
  const size_t copied = strnlen(text, text_buffer_size);
  if (copied >= static_cast<size_t>(text_buffer_size)) return;
  std::memcpy(buf, text, copied + 1);
  substitute_text_codes(buf);
  const int len = static_cast<int>(std::strlen(buf));
  if (len == 0) return;

  int16_t line_height = 13;
  int16_t font = font_12;
  choose_font(size, font, line_height);
  set_current_font(font);
  last_text_height = line_height;

  for (int i = 0; i < len; ++i) {
    if (placement == text_top_left && buf[i] == '|') placement = text_wrapped;
    buf[i] = plain_text_char(static_cast<unsigned char>(buf[i]));
  }

  if (placement == text_top_left) {
    set_text_pen(to16(r.left + 2), to16(r.top + 2));
    draw_line_part(buf, len, red, green, blue);
  } else if (placement == text_centred) {
    // Centred on the whole line, its last glyph's width included: placed by the last glyph's
    // left edge, a word stood half a glyph and two pixels right of the middle, against the right
    // edge of a small button ("Buy").
    set_text_pen(to16((r.left + r.right) / 2 - line_width(buf, len) / 2),
                 to16((r.top + r.bottom - line_height) / 2 + 2));
    draw_line_part(buf, len, red, green, blue);
  } else {
    draw_wrapped(r, buf, len, line_height, red, green, blue);
  }
}

short_rect get_text_line_rect(const short_rect& r, const char* text, int16_t placement, int16_t size) {
  if (text == nullptr) return short_rect{};
  char buf[text_buffer_size];
  const size_t copied = strnlen(text, text_buffer_size);
  if (copied >= static_cast<size_t>(text_buffer_size)) return short_rect{};
  std::memcpy(buf, text, copied + 1);
  substitute_text_codes(buf);
  const int len = static_cast<int>(std::strlen(buf));
  if (len == 0) return short_rect{};
  int16_t line_height = 13;
  int16_t font = font_12;
  choose_font(size, font, line_height);
  const int16_t kept_font = current_font;
  set_current_font(font);
  const int32_t width = line_width(buf, len);
  set_current_font(kept_font);
  const font_metric_table& f = font_of(font);
  const int32_t left = placement == text_centred ? (r.left + r.right) / 2 - width / 2 : r.left + 2;
  const int32_t top = placement == text_centred ? (r.top + r.bottom - line_height) / 2 + 2 : r.top + 2;
  short_rect out;
  set_rect(out, to16(left), to16(top), to16(left + width), to16(top + f.bottom - f.top));
  return out;
}

void draw_text_in_window(const short_rect& window, const short_rect& r, const char* text, int16_t placement,
                         int16_t size, int16_t red, int16_t green, int16_t blue) {
  draw_text(moved_by_window(r, window), text, placement, size, red, green, blue);
}

void draw_outlined_text(const short_rect& r, const char* text, int16_t placement, int16_t size, int16_t scheme) {
  static constexpr int16_t colours[5][2][3] = {
      {{31, 27, 27}, {0, 0, 0}}, {{0, 0, 0}, {31, 27, 27}}, {{31, 17, 17}, {0, 0, 0}},
      {{21, 27, 17}, {0, 0, 0}}, {{21, 17, 27}, {0, 0, 0}},
  };
  // A scheme from outside the table draws in the first, rather than reading past it.
  const int s = scheme >= 0 && scheme < 5 ? scheme : 0;
  draw_outlined(r, text, placement, size, colours[s][0], colours[s][1]);
}

void draw_outlined_text_in_window(const short_rect& window, const short_rect& r, const char* text, int16_t placement,
                                  int16_t size, int16_t scheme) {
  draw_outlined_text(moved_by_window(r, window), text, placement, size, scheme);
}

void draw_outlined_text_colour(const short_rect& r, const char* text, int16_t placement, int16_t size, int16_t red,
                               int16_t green, int16_t blue) {
  const int16_t colour[3] = {red, green, blue};
  const int16_t black[3] = {0, 0, 0};
  draw_outlined(r, text, placement, size, colour, black);
}

void draw_caption_over_point(const short_rect& b, const char* text, int16_t rise, int16_t scheme) {
  if (is_modal_window_open()) return;
  const int32_t w = measure_text_width(text);
  const int32_t centre = (b.left + b.right) / 2;
  short_rect caption;
  set_rect(caption, to16(centre - w / 2), to16(b.top - rise), to16(centre + w / 2), to16(b.top - rise + 12));
  short_rect inside = window_rect;
  inset_rect(inside, 15, 15);
  if (!rect_in_rect(caption, inside)) return;
  draw_outlined_text(caption, text, text_top_left, get_game_text_size(), scheme);
}

// ---- the floating notices --------------------------------------------------------------------

void set_top_string(const char* text) {
  char shown[notice_size];
  copy_notice(shown, text != nullptr ? text : "");
  for (char* c = shown; *c != '\0'; ++c)
    if (*c == '_') *c = '"';
  substitute_text_codes(shown);
  if (std::strcmp(shown, top_string) == 0) return;
  std::memcpy(top_string, shown, sizeof shown);
  top_string_fade = 0;
}

namespace {

// A notice's box at the bottom of `place`, as tall as its text wraps.
short_rect notice_box(const short_rect& place, const char* text) {
  short_rect r = place;
  r.top = to16(r.bottom - (static_cast<int32_t>(std::strlen(text)) / 70 * 14 + 25));
  return r;
}

// Where the floating notices stand this frame: the aim line's place just above the button bar (or
// the message log while the console shows), the terrain string's there too or, while an aim line
// shows, above it, and the top string's near the top of the game area. False when no notice is
// drawn at all: under a screen, or the whole map while Tab is held (the notice comes back with
// the view, as the message log does).
bool place_floating_notices(short_rect& terrain, short_rect& top, short_rect& aim) {
  if (is_modal_window_open() || whole_map_view) return false;
  const int16_t actor = is_combat() ? active_combatant : get_selected_pc();
  if (!char_is_active(actor)) return false;
  short_rect box = get_window_rect(15);
  if (party.console_shown > 0) offset_rect(box, 0, get_window_rect(16).bottom - box.bottom - 10);
  box.bottom = box.top;
  box.left = to16(box.left + 200);
  box.right = to16(box.right - 200);
  box.top = to16(box.bottom - 28);
  aim = notice_box(box, aim_string);
  short_rect above = box;
  if (aim_string[0] != '\0') offset_rect(above, 0, to16(aim.top - 12 - above.bottom));
  terrain = notice_box(above, terrain_string);
  top = box;
  top.top = to16(game_area_rect.top + 25);
  top.bottom = to16(game_area_rect.top + 225);
  return true;
}

// The terrain string says what the aim line says when it is the prompt that started the aim,
// in the message box of a hidden console: the aim line shows it alone.
bool terrain_string_shown() { return terrain_string[0] != '\0' && std::strcmp(terrain_string, aim_string) != 0; }

}  // namespace

void keep_particles_off_fading_notices() {
  short_rect terrain, top, aim;
  if (!place_floating_notices(terrain, top, aim)) return;
  if (aim_string[0] != '\0' && aim_string_fade < 100) keep_particles_off(aim);
  if (first_hint_box_shown()) return;
  if (terrain_string_shown() && terrain_string_fade < 100) keep_particles_off(terrain);
  if (top_string[0] != '\0' && top_string_fade < 100) keep_particles_off(top);
}

void draw_floating_notice() {
  short_rect terrain, top, aim;
  if (!place_floating_notices(terrain, top, aim)) return;
  // The aim line stays under a hint box too: until the aim ends, a click on the map is taken as
  // its target, and the player must know it.
  if (aim_string[0] != '\0') draw_notice(aim, aim_string, 12, aim_string_fade, 15);
  if (!first_hint_box_shown()) {
    const int16_t actor = is_combat() ? active_combatant : get_selected_pc();
    const point tile = creatures[actor].body.tile;
    if (terrain_string_range > 0 && actor < party_slots &&
        dist_exact(tile.x, tile.y, terrain_string_point.x, terrain_string_point.y) > terrain_string_range) {
      terrain_string[0] = '\0';
    } else if (terrain_string_shown()) {
      draw_notice(terrain, terrain_string, 12, terrain_string_fade, 15);
    }
    if (top_string[0] != '\0') draw_notice(top, top_string, 16, top_string_fade, 1002);
  }
  set_draw_alpha(1.0f);
}

short_rect compass_label_rect(int16_t n) {
  // Tab's whole map is 512 x 512 in the middle of the game area. The labels stand beside its
  // corners: in the game area's own corners the roster panel, which starts there, hid "West".
  short_rect map;
  set_rect(map, 0, 0, 512, 512);
  center_rect_in(map, game_area_rect);
  constexpr int16_t gap = 8, width = 64, height = 22;
  const bool left = n == 0 || n == 3, top = n == 0 || n == 1;
  const int16_t x = left ? to16(map.left - gap - width) : to16(map.right + gap);
  const int16_t y = top ? map.top : to16(map.bottom - height);
  short_rect r;
  set_rect(r, x, y, to16(x + width), to16(y + height));
  return r;
}

void draw_compass_labels() {
  if (is_modal_window_open()) return;
  static constexpr const char* names[4] = {"West", "North", "East", "South"};
  for (int16_t n = 0; n < 4; ++n) draw_text(compass_label_rect(n), names[n], text_top_left, 18, 31, 31, 31);
}

void construct_text_tables() {
  free_pict(font_picture);
  terrain_string[0] = '\0';
  terrain_string_point = point{0, 0};
  terrain_string_range = 0;
  terrain_string_fade = 0;
  top_string[0] = '\0';
  top_string_fade = 0;
  aim_string[0] = '\0';
  aim_string_fade = 0;
  current_font = font_12;
  text_pen_x = text_pen_y = 0;
  last_text_height = 0;
}
