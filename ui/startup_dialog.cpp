/*
 * Runs the start-up dialog, which picks the screen resolution, the graphics detail, windowed play
 * and whether to skip the dialog next time, and writes the choices into the settings words.
 * run_startup_dialog opens a small window, hands each of its events through dialog_callback to
 * startup_dialog_event, and redraws until result is set: 1 after OK, 2 after Quit, which also sets
 * quit_flag. The layout is given in dialog units scaled by 1.5. The same rectangle functions serve
 * both drawing and hit testing, so the two always agree. Text is drawn from a glyph texture that
 * the shared painter builds from the font sheet for each new window.
 */
#include "ui/startup_dialog.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "kit/clock.h"
#include "kit/keys.h"
#include "kit/picture.h"
#include "kit/window.h"
#include "world/error_routines.h"
#include "render/fonts.h"
#include "ui/program_entry.h"
#include "world/settings.h"
#include "world/utilities.h"

// Index i is the value stored in sw_graphics_detail, so the list rows and the setting must stay in
// the same order.
const char* const graphics_detail_lines[3] = {"Draw All Graphics (Default)", "Partial Graphics",
                                              "Minimum Graphics (Old Machines)"};

namespace {

// Dialog units to pixels: the layout is given in the units of an 8-point dialog font.
int16_t du(int v) { return static_cast<int16_t>(v * 3 / 2); }
// Converts each corner on its own, so the right edge is du(x + w), not du(x) + du(w); the rounding
// can differ by a pixel.
short_rect du_rect(int x, int y, int w, int h) {
  short_rect r;
  set_rect(r, du(x), du(y), du(x + w), du(y + h));
  return r;
}

// Pixels per list row, used by startup_dialog_row_rect for both drawing and clicks.
constexpr int16_t row_height = 16;

// blank draws the solid fills and frames; glyphs holds the font texture; ready_for is the window
// that texture was loaded for.
struct dialog_painter {
  kit::picture blank;
  kit::picture glyphs;
  const kit::window* ready_for = nullptr;

  // A texture lives with its window: the glyphs are loaded again for each new window.
  void prepare() {
    // The texture is rebuilt only when the current window differs from the one it was loaded for.
    if (ready_for == kit::window::current()) return;
    const std::vector<uint8_t> mask = draw_font_sheet();
    std::vector<uint32_t> pixels(mask.size());
    // Any nonzero mask byte becomes a fully set pixel and every other one zero, so blit_coloured
    // can tint the glyphs with the colour set beforehand.
    for (size_t i = 0; i < mask.size(); ++i) pixels[i] = mask[i] ? 0xFFFFFFFFu : 0u;
    glyphs.load_pixels(pixels.data(), font_sheet_width, font_sheet_height);
    ready_for = kit::window::current();
  }
  void fill(const short_rect& r, float grey) const {
    blank.fill_rect(r.left, r.top, r.right, r.bottom, grey, grey, grey, 1);
  }
  void fill_rgb(const short_rect& r, float red, float green, float blue) const {
    blank.fill_rect(r.left, r.top, r.right, r.bottom, red, green, blue, 1);
  }
  void frame(const short_rect& r, float grey) const {
    blank.fill_rect(r.left, r.top, r.right, r.top + 1, grey, grey, grey, 1);
    blank.fill_rect(r.left, r.bottom - 1, r.right, r.bottom, grey, grey, grey, 1);
    blank.fill_rect(r.left, r.top, r.left + 1, r.bottom, grey, grey, grey, 1);
    blank.fill_rect(r.right - 1, r.top, r.right, r.bottom, grey, grey, grey, 1);
  }
  // One line of font 12 at (x, y), the line's top; answers the pen's end.
  int text(const char* s, int x, int y, float grey) const {
    // A character with no glyph draws nothing but still advances the pen by its metric width,
    // exactly as text_width counts it.
    const font_metric_table& f = font_metrics[font_12];
    kit::picture::set_colour(grey, grey, grey, 1);
    for (; *s; ++s) {
      const int g = char_glyphs[static_cast<unsigned char>(*s)];
      const glyph_metric& m = f.glyphs[g];
      const int top = glyph_row(g) * font_row_height + f.top;
      if (g != no_glyph)
        glyphs.blit_coloured(m.left, top, m.right, top + (f.bottom - f.top), static_cast<float>(x),
                             static_cast<float>(y));
      x += m.right - m.left + f.spacing;
    }
    // Restores the tint so later blits are not coloured grey.
    kit::picture::set_colour(1, 1, 1, 1);
    return x;
  }
  // Uses the same advance as text, so centring by this width matches what text draws.
  int text_width(const char* s) const {
    const font_metric_table& f = font_metrics[font_12];
    int w = 0;
    for (; *s; ++s) {
      const glyph_metric& m = f.glyphs[char_glyphs[static_cast<unsigned char>(*s)]];
      w += m.right - m.left + f.spacing;
    }
    return w;
  }
  // Words wrapped to the rectangle's width, 12 pixels a line.
  void wrapped(const char* s, const short_rect& r, float grey) const {
    std::string line, word;
    int y = r.top;
    auto flush = [&](bool force) {
      if (line.empty() && !force) return;
      text(line.c_str(), r.left, y, grey);
      y += 12;
      line.clear();
    };
    std::string all(s);
    all += ' ';
    for (char c : all) {
      if (c != ' ') {
        word += c;
        continue;
      }
      const std::string tried = line.empty() ? word : line + " " + word;
      if (!line.empty() && text_width(tried.c_str()) > rect_width(r)) {
        flush(false);
        line = word;
      } else {
        line = tried;
      }
      word.clear();
    }
    flush(false);
  }
};

// The painter lives for the run and loads its glyphs again whenever the window changes.
dialog_painter& shared_painter() {
  // One painter for the whole run; every call checks whether the glyphs need loading again.
  static dialog_painter p;
  p.prepare();
  return p;
}
// Points at the state of the running loop only while run_startup_dialog runs, so the callback has
// somewhere to send events.
startup_dialog_state* running_dialog = nullptr;

void move_list_choice(startup_dialog_state& d, int16_t list, int16_t step) {
  if (list == focus_resolution) {
    const int16_t count = static_cast<int16_t>(d.resolution_lines.size());
    if (count == 0) return;
    int16_t c = static_cast<int16_t>(d.resolution_choice < 0 ? 0 : d.resolution_choice + step);
    d.resolution_choice = clamp_short(0, static_cast<int16_t>(count - 1), c);
    // Scrolls just enough to keep the choice visible: a choice below the window becomes its last
    // row, a choice above becomes its first.
    if (d.resolution_choice < d.resolution_scroll) d.resolution_scroll = d.resolution_choice;
    if (d.resolution_choice >= d.resolution_scroll + startup_dialog_visible_lines)
      d.resolution_scroll = static_cast<int16_t>(d.resolution_choice - startup_dialog_visible_lines + 1);
  } else {
    // Any list other than the resolution list is the three-line detail list, clamped to 0-2.
    int16_t c = static_cast<int16_t>(d.detail_choice < 0 ? 0 : d.detail_choice + step);
    d.detail_choice = clamp_short(0, 2, c);
  }
}

void press(startup_dialog_state& d, int16_t control) {
  switch (control) {
    // The check boxes toggle, Quit and OK act, and the two lists ignore Space.
    case focus_windowed: d.windowed = d.windowed ? 0 : 1; break;
    case focus_always: d.always_start = d.always_start ? 0 : 1; break;
    case focus_quit: startup_dialog_quit(d); break;
    case focus_ok: startup_dialog_ok(d); break;
    default: break;
  }
}

void key(startup_dialog_state& d, int32_t code, bool shift) {
  switch (code) {
    case kit::key_enter: startup_dialog_ok(d); return;
    case kit::key_escape: startup_dialog_quit(d); return;
    case kit::key_tab:
      // Adding count − 1 moves one step back modulo the count, so Shift-Tab from the first control
      // wraps to the last.
      d.focus =
          static_cast<int16_t>((d.focus + (shift ? startup_dialog_focus_count - 1 : 1)) % startup_dialog_focus_count);
      return;
    case kit::key_up:
    case kit::key_left:
      // Arrows act only while a list has the focus; this relies on focus_resolution and
      // focus_detail being the lowest focus values.
      if (d.focus <= focus_detail) move_list_choice(d, d.focus, -1);
      return;
    case kit::key_down:
    case kit::key_right:
      if (d.focus <= focus_detail) move_list_choice(d, d.focus, 1);
      return;
    case kit::key_space: press(d, d.focus); return;
    default: return;
  }
}

// Tries the visible resolution rows first, but only those that hold a line, then the three detail
// rows, then the controls from focus_windowed to focus_ok. The list areas are therefore never
// pressed as controls, and a click inside a list but off any row does nothing.
void click(startup_dialog_state& d, int32_t x, int32_t y) {
  for (int16_t row = 0; row < startup_dialog_visible_lines; ++row) {
    const int16_t line = static_cast<int16_t>(d.resolution_scroll + row);
    if (line < static_cast<int16_t>(d.resolution_lines.size()) &&
        point_in_rect(x, y, startup_dialog_row_rect(0, row))) {
      d.resolution_choice = line;
      d.focus = focus_resolution;
      return;
    }
  }
  for (int16_t row = 0; row < 3; ++row)
    if (point_in_rect(x, y, startup_dialog_row_rect(1, row))) {
      d.detail_choice = row;
      d.focus = focus_detail;
      return;
    }
  for (int16_t c = focus_windowed; c <= focus_ok; ++c)
    if (point_in_rect(x, y, startup_dialog_control_rect(c))) {
      d.focus = c;
      press(d, c);
      return;
    }
}

void draw_check_box(const dialog_painter& p, const short_rect& r, const char* label, bool on, bool focused) {
  short_rect box;
  // The box is 13 pixels square, one pixel below the rectangle's top. The label starts 19 pixels
  // in, and the focus frame surrounds the whole rectangle.
  set_rect(box, r.left, static_cast<int16_t>(r.top + 1), static_cast<int16_t>(r.left + 13),
           static_cast<int16_t>(r.top + 14));
  p.fill(box, 1.0f);
  p.frame(box, 0.3f);
  if (on) {
    short_rect mark = box;
    inset_rect(mark, 3, 3);
    p.fill(mark, 0.1f);
  }
  p.text(label, r.left + 19, r.top + 1, 0.0f);
  if (focused) p.frame(r, 0.5f);
}

void draw_button(const dialog_painter& p, const short_rect& r, const char* label, bool focused, bool is_default) {
  p.fill(r, 0.88f);
  // The default button always has the dark frame; the focused one also gets an inner frame 3
  // pixels in.
  p.frame(r, is_default || focused ? 0.0f : 0.45f);
  if (focused) {
    short_rect inner = r;
    inset_rect(inner, 3, 3);
    p.frame(inner, 0.55f);
  }
  p.text(label, (r.left + r.right - p.text_width(label)) / 2, r.top + 4, 0.0f);
}

void draw_list(const dialog_painter& p, int16_t list, const std::vector<std::string>& lines, int16_t first,
               int16_t count, int16_t choice, bool focused) {
  // These areas must match the ones in startup_dialog_row_rect and startup_dialog_control_rect, or
  // the drawn rows and the clickable rows drift apart.
  short_rect area = list == 0 ? du_rect(71, 58, 173, 93) : du_rect(71, 183, 173, 39);
  p.fill(area, 1.0f);
  p.frame(area, focused ? 0.0f : 0.45f);
  for (int16_t row = 0; row < count; ++row) {
    const int16_t line = static_cast<int16_t>(first + row);
    if (line >= static_cast<int16_t>(lines.size())) break;
    const short_rect r = startup_dialog_row_rect(list, row);
    const bool chosen = line == choice;
    // The chosen row gets a blue band and white text; the others are drawn in black.
    if (chosen) p.fill_rgb(r, 0.2f, 0.35f, 0.65f);
    p.text(lines[static_cast<size_t>(line)].c_str(), r.left + 4, r.top + 2, chosen ? 1.0f : 0.0f);
  }
}

bool dialog_callback(const kit::window_event& e) {
  // Events reach the dialog only while run_startup_dialog has set running_dialog.
  if (running_dialog) startup_dialog_event(*running_dialog, e);
  return e.type != 6 && e.type != 7;
}

}  // namespace

void fill_resolution_list(startup_dialog_state& d) {
  d.resolution_lines.clear();
  d.resolution_choice = -1;
  for (const kit::display_mode& m : display_mode_list) {
    char line[32];
    std::snprintf(line, sizeof line, "%d x %d", m.width, m.height);
    d.resolution_lines.emplace_back(line);
  }
  // Selects the mode matching the stored window size, falls back to the first mode when none
  // matches, and stays -1 only when the list is empty.
  for (size_t i = 0; i < display_mode_list.size(); ++i)
    if (display_mode_list[i].width == settings.words[sw_window_width] &&
        display_mode_list[i].height == settings.words[sw_window_height]) {
      d.resolution_choice = static_cast<int16_t>(i);
      break;
    }
  if (d.resolution_choice < 0 && !display_mode_list.empty()) d.resolution_choice = 0;
  d.resolution_scroll = 0;
  // Opens the list scrolled so a choice past the first page sits on its last visible row.
  if (d.resolution_choice >= startup_dialog_visible_lines)
    d.resolution_scroll = static_cast<int16_t>(d.resolution_choice - startup_dialog_visible_lines + 1);
}

void fill_graphics_detail_list(startup_dialog_state& d) {
  const int16_t w = settings.words[sw_graphics_detail];
  // A stored value outside 0-2 leaves no detail row chosen; OK then stores 0.
  d.detail_choice = w >= 0 && w <= 2 ? w : -1;
}

void init_startup_dialog(startup_dialog_state& d) {
  fill_resolution_list(d);
  fill_graphics_detail_list(d);
  d.windowed = settings.words[sw_windowed] != 0;
  d.always_start = settings.words[sw_skip_start_dialog] != 0;
  // The focus starts on OK, so Space accepts the dialog at once, as Enter always does.
  d.focus = focus_ok;
  d.result = 0;
}

void startup_dialog_ok(startup_dialog_state& d) {
  // With no mode listed the program ends after the dialog anyway; the stored size stays.
  if (!display_mode_list.empty()) {
    // An out-of-range choice falls back to the first listed mode.
    const size_t n = d.resolution_choice >= 0 && static_cast<size_t>(d.resolution_choice) < display_mode_list.size()
                         ? static_cast<size_t>(d.resolution_choice)
                         : 0;
    settings.words[sw_window_width] = static_cast<int16_t>(display_mode_list[n].width);
    settings.words[sw_window_height] = static_cast<int16_t>(display_mode_list[n].height);
  }
  settings.words[sw_windowed] = d.windowed ? 1 : 0;
  settings.words[sw_skip_start_dialog] = d.always_start ? 1 : 0;
  settings.words[sw_graphics_detail] = d.detail_choice >= 0 ? d.detail_choice : 0;
  // The colour-depth word becomes 1 only for minimum graphics (detail 2) and 0 otherwise.
  settings.words[sw_colour_depth] = settings.words[sw_graphics_detail] >= 2 ? 1 : 0;
  d.result = 1;
}

void startup_dialog_quit(startup_dialog_state& d) {
  // result 2 ends the loop in run_startup_dialog, and quit_flag carries the refusal onward.
  quit_flag = 1;
  d.result = 2;
}

short_rect startup_dialog_row_rect(int16_t list, int16_t row) {
  const short_rect area = list == 0 ? du_rect(71, 58, 173, 93) : du_rect(71, 183, 173, 39);
  short_rect r;
  // Rows are inset 2 pixels in the list area and stacked 16 pixels apart. The resolution area's
  // top is du(58) = 87, so row 1 spans 105 to 121.
  set_rect(r, static_cast<int16_t>(area.left + 2), static_cast<int16_t>(area.top + 2 + row * row_height),
           static_cast<int16_t>(area.right - 2), static_cast<int16_t>(area.top + 2 + (row + 1) * row_height));
  return r;
}

short_rect startup_dialog_control_rect(int16_t focus) {
  switch (focus) {
    case focus_resolution: return du_rect(71, 58, 173, 93);
    case focus_detail: return du_rect(71, 183, 173, 39);
    case focus_windowed: return du_rect(64, 241, 84, 10);
    case focus_always: return du_rect(64, 257, 97, 10);
    case focus_quit: return du_rect(147, 292, 50, 14);
    case focus_ok: return du_rect(205, 292, 50, 14);
    default: return short_rect{};
  }
}

void startup_dialog_event(startup_dialog_state& d, const kit::window_event& e) {
  if (e.type == 6)
    key(d, e.kit_key_code, kit::shift_held());
  else if (e.type == 3 && e.button == 1)
    click(d, e.x, e.y);
  else if (e.type == 11 && point_in_rect(e.x, e.y, startup_dialog_control_rect(focus_resolution))) {
    // Over the resolution list only, a positive wheel delta scrolls up one line, anything else
    // down one. The scroll is clamped to 0 to lines − visible lines, and the choice itself does
    // not move.
    const int16_t step = static_cast<int16_t>(e.wheel_delta) > 0 ? -1 : 1;
    const int16_t most = static_cast<int16_t>(d.resolution_lines.size()) - startup_dialog_visible_lines;
    d.resolution_scroll = clamp_short(0, most > 0 ? most : 0, static_cast<int16_t>(d.resolution_scroll + step));
  }
}

void draw_startup_dialog(const startup_dialog_state& d) {
  // With no current window nothing is drawn and the painter is not touched.
  if (!kit::window::current()) return;
  const dialog_painter& p = shared_painter();
  short_rect all;
  set_rect(all, 0, 0, startup_dialog_width, startup_dialog_height);
  p.fill(all, 0.94f);
  // The program's emblem where the icon goes: a small diamond of the game's colours.
  const short_rect icon = du_rect(10, 10, 21, 20);
  for (int y = icon.top; y < icon.bottom; ++y) {
    // Each row's half-width shrinks linearly away from the centre row, which gives the diamond.
    // For du_rect(10, 10, 21, 20), width 31 and height 30, the centre row has half 15 and the rows
    // at the edges reach 0 and are skipped.
    const int half =
        rect_width(icon) / 2 - std::abs(y - (icon.top + icon.bottom) / 2) * rect_width(icon) / rect_height(icon);
    if (half <= 0) continue;
    const int cx = (icon.left + icon.right) / 2;
    p.blank.fill_rect(cx - half, y, cx + half, y + 1, 0.55f, 0.2f, 0.15f, 1);
  }
  p.text("Druvel 2 Screen Size", du(69), du(6), 0.0f);
  p.wrapped("How large would you like the Druvel 2 game screen to be? Press 'OK' to start the game.",
            du_rect(80, 20, 177, 21), 0.0f);
  const short_rect group1 = du_rect(63, 44, 189, 117), group2 = du_rect(63, 169, 189, 61);
  p.frame(group1, 0.6f);
  p.frame(group2, 0.6f);
  p.text("Resolution", group1.left + 8, group1.top + 3, 0.0f);
  p.text("Graphics Settings (Change if game is slow.)", group2.left + 8, group2.top + 3, 0.0f);
  draw_list(p, 0, d.resolution_lines, d.resolution_scroll, startup_dialog_visible_lines, d.resolution_choice,
            d.focus == focus_resolution);
  const std::vector<std::string> details(graphics_detail_lines, graphics_detail_lines + 3);
  draw_list(p, 1, details, 0, 3, d.detail_choice, d.focus == focus_detail);
  draw_check_box(p, startup_dialog_control_rect(focus_windowed), "Play Game in Window", d.windowed,
                 d.focus == focus_windowed);
  draw_check_box(p, startup_dialog_control_rect(focus_always), "Always Start in this Mode", d.always_start,
                 d.focus == focus_always);
  p.wrapped("(You can change this later in the in-game Settings window.)", du_rect(91, 270, 155, 20), 0.0f);
  draw_button(p, startup_dialog_control_rect(focus_quit), "Quit", d.focus == focus_quit, false);
  draw_button(p, startup_dialog_control_rect(focus_ok), "OK", d.focus == focus_ok, true);
}

void run_startup_dialog() {
  startup_dialog_state d;
  init_startup_dialog(d);
  // Forces the glyphs to load for the new window even if it sits at the address an earlier window
  // had.
  shared_painter().ready_for = nullptr;
  kit::window w(kit::renderer_2d, 0);
  // If the window cannot be opened, the error goes to stderr and the dialog counts as quit.
  if (!w.create(startup_dialog_width, startup_dialog_height, 32, true, "Druvel 2")) {
    std::fprintf(stderr, "Druvel 2: the start-up window could not be opened: %s\n", w.last_error().c_str());
    startup_dialog_quit(d);
    return;
  }
  running_dialog = &d;
  w.set_event_callback(dialog_callback);
  while (d.result == 0) {
    // Drains every pending event before drawing, stopping early once a handler sets the result.
    while (d.result == 0 && w.process_events()) {
    }
    if (w.quit_requested()) startup_dialog_quit(d);
    if (d.result != 0) break;
    w.set_view(0, 0, 0, 1, true);
    draw_startup_dialog(d);
    w.flip();
    // Sleeps about 10 ms a frame so the idle dialog does not spin.
    kit::sleep_ms(10);
  }
  // The callback and running_dialog are cleared before d goes out of scope, so no later event can
  // reach the dead state.
  w.set_event_callback(nullptr);
  running_dialog = nullptr;
}
