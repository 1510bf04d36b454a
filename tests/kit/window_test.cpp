// The kit window on both renderer kinds under SDL's offscreen video driver.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "kit/display_modes.h"
#include "kit/picture.h"
#include "kit/window.h"
#include "support/opengl_use.h"
#include "support/renderer_kinds.h"

namespace {

using test_support::renderer_name;

struct rgb {
  int r, g, b;
};

rgb pixel_at(const kit::window& w, int x, int y) {
  uint8_t p[4] = {};
  EXPECT_TRUE(w.read_pixels(x, y, 1, 1, p)) << "at " << x << ", " << y;
  return {p[0], p[1], p[2]};
}

void expect_near(rgb got, rgb want, int tolerance, const std::string& where) {
  EXPECT_NEAR(got.r, want.r, tolerance) << where;
  EXPECT_NEAR(got.g, want.g, tolerance) << where;
  EXPECT_NEAR(got.b, want.b, tolerance) << where;
}

// The SDL window behind the kit window, found by its title, for pushing platform input.
SDL_Window* sdl_window_titled(const char* title) {
  for (Uint32 id = 1; id < 1000; ++id) {
    SDL_Window* w = SDL_GetWindowFromID(id);
    if (w != nullptr && SDL_strcmp(SDL_GetWindowTitle(w), title) == 0) return w;
  }
  return nullptr;
}

class WindowKinds : public ::testing::TestWithParam<int> {};

TEST_P(WindowKinds, ClearsToTheColourAndReadsItBackBeforeAndAfterPresenting) {
  kit::window w(GetParam());
  ASSERT_TRUE(w.create(64, 48, 32, true, "kit test")) << w.last_error();
  EXPECT_TRUE(w.is_open());
  EXPECT_EQ(w.renderer_kind(), GetParam());
  EXPECT_EQ(w.width(), 64);
  EXPECT_EQ(w.height(), 48);

  w.set_clear_colour(0.2f, 0.4f, 0.6f);
  w.set_view(0, 0, 0, 1, true);
  std::vector<uint8_t> frame(64 * 48 * 4);
  ASSERT_TRUE(w.read_pixels(0, 0, 64, 48, frame.data()));
  for (size_t i = 0; i < frame.size(); i += 4) {
    ASSERT_NEAR(frame[i], 51, 1) << "pixel " << i / 4;
    ASSERT_NEAR(frame[i + 1], 102, 1) << "pixel " << i / 4;
    ASSERT_NEAR(frame[i + 2], 153, 1) << "pixel " << i / 4;
    ASSERT_EQ(frame[i + 3], 255);
  }
  // The save thumbnail reads the frame between frames, after it was shown.
  kit::picture blank;
  blank.fill_rect(10, 5, 11, 6, 1, 1, 1, 1);
  w.flip();
  expect_near(pixel_at(w, 10, 5), {255, 255, 255}, 0, "marked pixel after the flip");
  expect_near(pixel_at(w, 63, 47), {51, 102, 153}, 1, "corner after the flip");
}

TEST_P(WindowKinds, ReadsRowsFromTheTop) {
  kit::window w(GetParam());
  ASSERT_TRUE(w.create(32, 16, 32, true, "kit test")) << w.last_error();
  w.set_view(0, 0, 0, 1, true);
  kit::picture blank;
  blank.fill_rect(0, 0, 32, 1, 1, 0, 0, 1);  // top row red
  std::vector<uint8_t> rows(32 * 2 * 4);
  ASSERT_TRUE(w.read_pixels(0, 0, 32, 2, rows.data()));
  EXPECT_EQ(rows[0], 255);
  EXPECT_EQ(rows[32 * 4], 0);  // second row still black
}

TEST_P(WindowKinds, WorldViewMovesAndZoomsTheDrawing) {
  kit::window w(GetParam());
  ASSERT_TRUE(w.create(64, 48, 32, true, "kit test")) << w.last_error();
  kit::picture blank;
  struct view_case {
    float tx, ty, zoom;
    int inside_x0, inside_y0, inside_x1, inside_y1;  // the 4 x 4 fill at (0, 0) lands here
  };
  const view_case cases[] = {{0, 0, 1, 0, 0, 3, 3}, {10, 5, 1, 10, 5, 13, 8}, {6, 2, 2, 6, 2, 13, 9}};
  for (const view_case& c : cases) {
    std::string where = std::string(renderer_name(GetParam())) + " view (" + std::to_string(c.tx) + ", " +
                        std::to_string(c.ty) + ") zoom " + std::to_string(c.zoom);
    w.set_view(c.tx, c.ty, 0, c.zoom, true);
    blank.fill_rect(0, 0, 4, 4, 1, 1, 1, 1);
    expect_near(pixel_at(w, c.inside_x0, c.inside_y0), {255, 255, 255}, 0, where);
    expect_near(pixel_at(w, c.inside_x1, c.inside_y1), {255, 255, 255}, 0, where);
    expect_near(pixel_at(w, c.inside_x1 + 1, c.inside_y1), {0, 0, 0}, 0, where);
    expect_near(pixel_at(w, c.inside_x1, c.inside_y1 + 1), {0, 0, 0}, 0, where);
  }
  w.set_default_view();
  w.set_view(0, 0, 0, 1, true);
  blank.fill_rect(0, 0, 1, 1, 1, 1, 1, 1);
  expect_near(pixel_at(w, 0, 0), {255, 255, 255}, 0, "default view");
}

TEST_P(WindowKinds, WorldViewTurnsTheDrawingCounterClockwise) {
  kit::window w(GetParam());
  ASSERT_TRUE(w.create(64, 48, 32, true, "kit test")) << w.last_error();
  kit::picture blank;
  // A quarter turn about the top-left corner takes (x, y) to (y, -x); moved down by 40.
  w.set_view(0, 40, 90, 1, true);
  blank.fill_rect(0, 0, 8, 4, 1, 1, 1, 1);
  expect_near(pixel_at(w, 0, 32), {255, 255, 255}, 0, "quarter turn, corner");
  expect_near(pixel_at(w, 3, 39), {255, 255, 255}, 0, "quarter turn, far corner");
  expect_near(pixel_at(w, 4, 39), {0, 0, 0}, 0, "quarter turn, past the side");
  expect_near(pixel_at(w, 0, 31), {0, 0, 0}, 0, "quarter turn, past the end");
  // An eighth of a turn makes a diamond: the 8 x 8 square's middle lands at (25.66, 20),
  // its top corner at (25.66, 14.34).
  w.set_view(20, 20, 45, 1, true);
  blank.fill_rect(0, 0, 8, 8, 1, 1, 1, 1);
  expect_near(pixel_at(w, 25, 20), {255, 255, 255}, 0, "eighth turn, middle");
  expect_near(pixel_at(w, 25, 12), {0, 0, 0}, 0, "eighth turn, above the top corner");
  expect_near(pixel_at(w, 25, 16), {255, 255, 255}, 0, "eighth turn, below the top corner");
  expect_near(pixel_at(w, 31, 25), {0, 0, 0}, 0, "eighth turn, outside a side");
}

TEST_P(WindowKinds, ReadingOutsideTheWindowFails) {
  kit::window w(GetParam());
  ASSERT_TRUE(w.create(32, 16, 32, true, "kit test")) << w.last_error();
  std::vector<uint8_t> buffer(64 * 64 * 4);
  EXPECT_FALSE(w.read_pixels(30, 0, 4, 1, buffer.data()));
  EXPECT_FALSE(w.read_pixels(0, 15, 1, 2, buffer.data()));
  EXPECT_FALSE(w.read_pixels(-1, 0, 1, 1, buffer.data()));
  EXPECT_FALSE(w.read_pixels(0, 0, 0, 1, buffer.data()));
  EXPECT_FALSE(w.read_pixels(0, 0, 1, 1, nullptr));
}

TEST_P(WindowKinds, OnlyOneGameWindowAtATime) {
  kit::window first(GetParam());
  ASSERT_TRUE(first.create(32, 16, 32, true, "kit test")) << first.last_error();
  EXPECT_EQ(kit::window::current(), &first);
  kit::window second(GetParam());
  EXPECT_FALSE(second.create(32, 16, 32, true, "second"));
  EXPECT_EQ(second.last_error(), "The game window is already open.");
  EXPECT_FALSE(second.is_open());
  EXPECT_EQ(kit::window::current(), &first);
}

TEST_P(WindowKinds, FullScreenSwitchesToTheDisplaysMode) {
  // The offscreen driver offers one mode, 1024 x 768, and switches to it. A display that cannot
  // switch (Wine on an X server without mode changes) keeps its own size, which the window fills.
  int desktop_width = 0, desktop_height = 0;
  ASSERT_TRUE(kit::get_desktop_size(desktop_width, desktop_height));
  kit::window w(GetParam());
  ASSERT_TRUE(w.create(1024, 768, 32, false, "kit test")) << w.last_error();
  const bool switched = w.width() == 1024 && w.height() == 768;
  const bool fills_the_display = w.width() == desktop_width && w.height() == desktop_height;
  EXPECT_TRUE(switched || fills_the_display)
      << w.width() << " x " << w.height() << " on a display of " << desktop_width << " x " << desktop_height;
}

std::vector<kit::window_event> received;
bool answer_for_callback = true;
bool record_event(const kit::window_event& e) {
  received.push_back(e);
  return answer_for_callback;
}

TEST_P(WindowKinds, PumpHandsOneMessagePerCallToTheCallback) {
  kit::window w(GetParam());
  ASSERT_TRUE(w.create(64, 48, 32, true, "kit test")) << w.last_error();
  SDL_Window* sdl = sdl_window_titled("kit test");
  ASSERT_NE(sdl, nullptr);
  while (w.process_events()) {
  }
  received.clear();
  w.set_event_callback(record_event);

  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.windowID = SDL_GetWindowID(sdl);
  press.button.button = SDL_BUTTON_LEFT;
  press.button.state = SDL_PRESSED;
  press.button.x = 12;
  press.button.y = 34;
  SDL_Event release = press;
  release.type = SDL_MOUSEBUTTONUP;
  release.button.state = SDL_RELEASED;
  ASSERT_EQ(SDL_PushEvent(&press), 1);
  ASSERT_EQ(SDL_PushEvent(&release), 1);

  EXPECT_TRUE(w.process_events());
  ASSERT_EQ(received.size(), 1u);  // one message per call
  EXPECT_EQ(received[0].type, 3);
  EXPECT_EQ(received[0].button, 1);
  EXPECT_EQ(received[0].x, 12);
  EXPECT_EQ(received[0].y, 34);
  answer_for_callback = false;
  EXPECT_TRUE(w.process_events());
  answer_for_callback = true;
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[1].type, 2);
  // Neither button message is handed again. What may still come is the window system's own news
  // of the new window (shown, focused, entered), late on a busy machine.
  while (w.process_events()) {
  }
  EXPECT_EQ(std::count_if(received.begin(), received.end(),
                          [](const kit::window_event& e) { return e.type == 2 || e.type == 3; }),
            2);
  w.set_event_callback(nullptr);
}

TEST_P(WindowKinds, CloseRequestAndFocusComeFromTheWindowsMessages) {
  kit::window w(GetParam());
  ASSERT_TRUE(w.create(64, 48, 32, true, "kit test")) << w.last_error();
  SDL_Window* sdl = sdl_window_titled("kit test");
  ASSERT_NE(sdl, nullptr);
  while (w.process_events()) {
  }
  EXPECT_TRUE(w.has_focus());
  EXPECT_FALSE(w.quit_requested());

  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(sdl);
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&e);
  while (w.process_events()) {
  }
  EXPECT_FALSE(w.has_focus());
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  SDL_PushEvent(&e);
  while (w.process_events()) {
  }
  EXPECT_TRUE(w.has_focus());

  e.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&e);
  while (w.process_events()) {
  }
  EXPECT_TRUE(w.quit_requested());
  w.clear_quit_request();
  EXPECT_FALSE(w.quit_requested());

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  while (w.process_events()) {
  }
  EXPECT_TRUE(w.quit_requested());
}

TEST_P(WindowKinds, MousePositionIsInClientPixels) {
  kit::window w(GetParam());
  ASSERT_TRUE(w.create(64, 48, 32, true, "kit test")) << w.last_error();
  SDL_Window* sdl = sdl_window_titled("kit test");
  ASSERT_NE(sdl, nullptr);
  SDL_WarpMouseInWindow(sdl, 21, 17);
  while (w.process_events()) {
  }
  int x = -1, y = -1;
  w.mouse_position(x, y);
  EXPECT_EQ(x, 21);
  EXPECT_EQ(y, 17);
  EXPECT_FALSE(w.left_button_down());
  w.show_pointer(false);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  w.show_pointer(true);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

// ---- kept layers ------------------------------------------------------------------------------

// One frame of a small scene: a kept layer of pieces of a sheet (tiles running past the window's
// edges, a tinted and a translucent one, a fill and a line, with `transformed` also mirrored,
// stretched and turned ones), moved by (`move_x`, `move_y`), then a blit over it.
struct layer_frame {
  const char* what;
  float move_x = 0, move_y = 0;
  float hint_x = 0, hint_y = 0;  // the origin the layer says it has
  float tint = 1;
  float clear = 0.1f;
  bool drawn_before = false;   // something drawn between the clear and the layer
  bool transformed = false;    // mirrored, stretched and turned pieces in the layer
  bool reload = false;         // the sheet reloaded with other pixels before the frame
  bool linear = false;         // the sheet's filtering
  float cut = 0;               // taken off the right of the tinted piece, as a clip does
  bool empty = false;          // nothing drawn in the layer
  bool read_inside = false;    // the frame read before the layer ends
  float under = -1;            // with 0 or more, a piece moved this far right under a cover
  bool see_through = false;    // the cover has a transparent pixel
  bool cover_between = false;  // the cover placed half a pixel off the grid
  bool cover_first = false;    // the cover drawn before the piece, not over it
};

// The cover: 18 x 12 opaque pixels, or with one transparent pixel at (4, 4).
std::vector<uint32_t> cover_pixels(bool see_through) {
  std::vector<uint32_t> px(18 * 12);
  for (uint32_t i = 0; i < px.size(); ++i) px[i] = (0x30 + i) | 0x6000u | 0xFF000000u;
  if (see_through) px[4 * 18 + 4] = 0;
  return px;
}

std::vector<uint32_t> layer_sheet_pixels(uint32_t salt) {
  std::vector<uint32_t> px(64 * 64);
  for (uint32_t y = 0; y < 64; ++y)
    for (uint32_t x = 0; x < 64; ++x) {
      const uint32_t r = (x * 4 + salt) & 0xFF, g = (y * 4) & 0xFF, b = ((x ^ y) * 8 + salt) & 0xFF;
      const uint32_t a = (x + y) % 7 == 0 ? 0 : (x % 5 == 0 ? 128 : 255);
      px[y * 64 + x] = r | g << 8 | b << 16 | a << 24;  // bytes red, green, blue, alpha
    }
  return px;
}

// The layer's pieces after its tiles: tinted, translucent, filled, a line and, with
// `transformed`, stretched and turned ones.
void draw_layer_pieces(kit::picture& sheet, const layer_frame& f) {
  const float mx = f.move_x, my = f.move_y;
  kit::picture::set_colour(f.tint, 0.5f, 1.5f, 1);
  sheet.blit_coloured(4, 4, 36 - f.cut, 28, 50 + mx, 10 + my);
  kit::picture::set_colour(1, 1, 1, 1);
  sheet.blit_stretched(0, 0, 24, 24, 20 + mx, 30 + my, 44 + mx, 54 + my, 0.5f);
  if (f.transformed) sheet.blit_stretched(0, 0, 16, 16, 70 + mx, 30 + my, 102 + mx, 62 + my, 1);
  sheet.fill_rect(10 + mx, 40 + my, 40 + mx, 50 + my, 0, 1, 0, 0.4f);
  sheet.draw_line(0 + mx, 63 + my, 95 + mx, 0 + my, 1, 1, 0, 1);
  if (f.transformed) sheet.blit_rotated(0, 0, 20, 20, 30 + mx, 20 + my, 30, 1.5f, 0.8f);
}

// The covers of `under`: opaque, and with a transparent pixel.
struct layer_covers {
  kit::picture opaque, see_through;
};

std::vector<uint8_t> draw_layer_frame(kit::window& w, kit::picture& sheet, layer_covers& covers, const layer_frame& f,
                                      uint32_t& salt) {
  if (f.reload) {
    salt += 40;
    EXPECT_TRUE(sheet.load_pixels(layer_sheet_pixels(salt).data(), 64, 64));
  }
  sheet.set_linear_filtering(f.linear);
  w.set_clear_colour(f.clear, 0.2f, 0.3f);
  w.set_view(0, 0, 0, 1, true);
  if (f.drawn_before) sheet.fill_rect(2, 2, 20, 12, 1, 0, 0, 1);
  w.begin_kept_layer(f.hint_x, f.hint_y);
  const float mx = f.move_x, my = f.move_y;
  for (int row = f.empty ? 4 : -1; row < 4; ++row)
    for (int col = -1; col < 4; ++col) {
      const float left = static_cast<float>(8 * ((row + col) & 3)), top = static_cast<float>(6 * (row & 1));
      sheet.blit(left, top, left + 32, top + 24, col * 30 + mx, row * 20 + my, f.transformed && ((row ^ col) & 1) != 0);
    }
  if (!f.empty) draw_layer_pieces(sheet, f);
  if (f.under >= 0) {
    // A piece that moves from frame to frame with a cover drawn over it, stretched twice over.
    const float x = f.cover_between ? 56.5f : 56;
    kit::picture& cover = f.see_through ? covers.see_through : covers.opaque;
    if (f.cover_first) cover.blit_stretched(0, 0, 18, 12, x, 26, x + 36, 50, 1);
    sheet.blit(3, 5, 15, 17, 60 + f.under, 30);
    if (!f.cover_first) cover.blit_stretched(0, 0, 18, 12, x, 26, x + 36, 50, 1);
  }
  std::vector<uint8_t> rgba(96 * 64 * 4);
  if (f.read_inside) {
    EXPECT_TRUE(w.read_pixels(0, 0, 96, 64, rgba.data()));
  }
  w.end_kept_layer();
  sheet.blit(0, 0, 16, 16, 60, 40);
  if (!f.read_inside) {
    EXPECT_TRUE(w.read_pixels(0, 0, 96, 64, rgba.data()));
  }
  w.flip();
  return rgba;
}

// Frames in order: each must come out exactly as when nothing is kept, whatever the frame
// before it kept.
const layer_frame layer_frames[] = {
    {"the first frame"},
    {"the same frame again"},
    {"moved right", 5, 0, 5, 0},
    {"moved up and left", -2, -7, -2, -7},
    {"moved diagonally", 9, 6, 9, 6},
    {"still again", 9, 6, 9, 6},
    {"moved by more than the window", 300, 6, 300, 6},
    {"back", 9, 6, 9, 6},
    {"the origin says moved, the drawing stood", 9, 6, 19, 6},
    {"the drawing moved, the origin says it stood", 12, 6, 19, 6},
    {"moved by half a pixel", 12.5f, 6, 19.5f, 6},
    {"back to whole pixels", 12, 6, 19, 6},
    {"another tint", 12, 6, 19, 6, 0.25f},
    {"another clear colour", 12, 6, 19, 6, 0.25f, 0.6f},
    {"drawn on before the layer", 12, 6, 19, 6, 0.25f, 0.6f, true},
    {"not drawn on before", 12, 6, 19, 6, 0.25f, 0.6f},
    {"the sheet reloaded", 12, 6, 19, 6, 0.25f, 0.6f, false, false, true},
    {"mirrored, stretched and turned pieces", 12, 6, 19, 6, 0.25f, 0.6f, false, true},
    {"the same", 12, 6, 19, 6, 0.25f, 0.6f, false, true},
    {"the sheet filtered linearly", 12, 6, 19, 6, 0.25f, 0.6f, false, true, false, true},
    {"moved with them", 15, 4, 22, 4, 0.25f, 0.6f, false, true, false, true},
    {"moved with them across the edge", -10, 4, -3, 4, 0.25f, 0.6f, false, true, false, true},
    {"moved without them", 18, 4, 25, 4, 0.25f, 0.6f},
    {"moved on", 21, 3, 28, 3, 0.25f, 0.6f},
    {"moved with a piece cut shorter", 24, 3, 31, 3, 0.25f, 0.6f, false, false, false, false, 12},
    {"moved with it whole again", 25, 3, 32, 3, 0.25f, 0.6f},
    {"an empty layer", 25, 3, 32, 3, 0.25f, 0.6f, false, false, false, false, 0, true},
    {"the same empty layer", 25, 3, 32, 3, 0.25f, 0.6f, false, false, false, false, 0, true},
    {"read before the layer ends", 25, 3, 32, 3, 0.25f, 0.6f, false, false, false, false, 0, false, true},
    {"after a layer read half way", 25, 3, 32, 3, 0.25f, 0.6f},
    {"a piece under an opaque cover", 25, 3, 32, 3, 0.25f, 0.6f, false, false, false, false, 0, false, false, 2},
    {"the piece moved under the cover", 25, 3, 32, 3, 0.25f, 0.6f, false, false, false, false, 0, false, false, 6},
    {"the piece moved out past the cover", 25, 3, 32, 3, 0.25f, 0.6f, false, false, false, false, 0, false, false, 26},
    {"back under the cover", 25, 3, 32, 3, 0.25f, 0.6f, false, false, false, false, 0, false, false, 4},
    {"a cover with a see-through pixel", 25, 3, 32, 3, 0.25f, 0.6f, false, false, false, false, 0, false, false, 4,
     true},
    {"the piece moved under it", 25, 3, 32, 3, 0.25f, 0.6f, false, false, false, false, 0, false, false, 5, true},
    {"a cover between pixels", 25, 3, 32, 3, 0.25f, 0.6f, false, false, false, false, 0, false, false, 5, false, true},
    {"the piece moved under it", 25, 3, 32, 3, 0.25f, 0.6f, false, false, false, false, 0, false, false, 1, false,
     true},
    {"the piece moved out past it", 25, 3, 32, 3, 0.25f, 0.6f, false, false, false, false, 0, false, false, 30, false,
     true},
    {"the cover drawn before the piece", 25, 3, 32, 3, 0.25f, 0.6f, false, false, false, false, 0, false, false, 4,
     false, false, true},
    {"the piece moved over it", 25, 3, 32, 3, 0.25f, 0.6f, false, false, false, false, 0, false, false, 6, false, false,
     true},
};

// `hold`: as the game runs, with a frame's calls held until it is shown (so the layer's marks
// must reach the back end in order with the calls between them).
std::vector<std::vector<uint8_t>> draw_layer_frames(int kind, bool keep, bool hold = false) {
  kit::window w(kind);
  EXPECT_TRUE(w.create(96, 64, 32, true, "kept layers")) << w.last_error();
  w.keep_layers(keep);
  w.skip_unchanged_frames(hold);
  kit::picture sheet;
  uint32_t salt = 0;
  EXPECT_TRUE(sheet.load_pixels(layer_sheet_pixels(salt).data(), 64, 64));
  layer_covers covers;
  EXPECT_TRUE(covers.opaque.load_pixels(cover_pixels(false).data(), 18, 12));
  EXPECT_TRUE(covers.see_through.load_pixels(cover_pixels(true).data(), 18, 12));
  std::vector<std::vector<uint8_t>> frames;
  for (const layer_frame& f : layer_frames) frames.push_back(draw_layer_frame(w, sheet, covers, f, salt));
  return frames;
}

TEST_P(WindowKinds, KeptLayersDrawExactlyWhatTheirCallsDrawFrameAfterFrame) {
  const auto kept = draw_layer_frames(GetParam(), true);
  const auto fresh = draw_layer_frames(GetParam(), false);
  const auto held = draw_layer_frames(GetParam(), true, true);
  ASSERT_EQ(kept.size(), fresh.size());
  ASSERT_EQ(held.size(), fresh.size());
  for (size_t i = 0; i < kept.size(); ++i) {
    for (const auto* frames : {&kept, &held}) {
      size_t differing = 0, first = 0;
      for (size_t p = 0; p < (*frames)[i].size(); ++p)
        if ((*frames)[i][p] != fresh[i][p] && differing++ == 0) first = p / 4;
      EXPECT_EQ(differing, 0u) << layer_frames[i].what << (frames == &held ? " (calls held)" : "") << ": first at "
                               << first % 96 << ", " << first / 96;
    }
  }
  // The frames differ from each other, so a stale layer would have shown.
  EXPECT_NE(fresh[1], fresh[2]);
  EXPECT_NE(fresh[15], fresh[16]);
  EXPECT_NE(fresh[18], fresh[19]);
  EXPECT_NE(fresh[22], fresh[23]);
  // A piece moved out from under the cover or seen through it shows.
  EXPECT_NE(fresh[31], fresh[32]);
  EXPECT_NE(fresh[34], fresh[35]);
  EXPECT_NE(fresh[37], fresh[38]);
  EXPECT_NE(fresh[39], fresh[40]);
}

// A frame drawn as the one on the screen is not drawn again; everything that could make the
// same calls give other pixels (a frame that does not begin by clearing, a texture made or
// dropped, the canvas read mid-frame, the window uncovered) has the frame drawn, and the pixels
// read are those of the frame shown either way.
TEST_P(WindowKinds, AFrameTheSameAsTheOneShownIsNotDrawnAgain) {
  kit::window w(GetParam());
  ASSERT_TRUE(w.create(64, 48, 32, true, "kit test")) << w.last_error();
  SDL_Window* sdl = sdl_window_titled("kit test");
  ASSERT_NE(sdl, nullptr);
  while (w.process_events()) {
  }
  w.skip_unchanged_frames(true);
  kit::picture blank, sheet;
  const uint32_t red_pixels[4] = {0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu};
  ASSERT_TRUE(sheet.load_pixels(red_pixels, 2, 2)) << sheet.last_error();
  auto frame = [&](int x, bool with_clear = true, bool with_sheet = false) {
    w.set_view(0, 0, 0, 1, with_clear);
    blank.fill_rect(static_cast<float>(x), 5, static_cast<float>(x + 1), 6, 1, 1, 1, 1);
    if (with_sheet) sheet.blit(0, 0, 2, 2, 30, 30);
  };
  struct step {
    const char* what;
    std::function<void()> before;  // done before the frame
    int x;
    bool with_clear, with_sheet;
    bool read_mid_frame;
    int skipped;  // frames skipped so far, after this one
  };
  const step steps[] = {
      {"the first frame", nullptr, 10, true, false, false, 0},
      {"the same again", nullptr, 10, true, false, false, 1},
      {"and again", nullptr, 10, true, false, false, 2},
      {"the mark moved", nullptr, 20, true, false, false, 2},
      {"the same as the one shown", nullptr, 20, true, false, false, 3},
      {"not begun by a clear", nullptr, 20, false, false, false, 3},
      {"not begun by a clear, again", nullptr, 20, false, false, false, 3},
      {"a picture drawn from a new texture", nullptr, 20, true, true, false, 3},
      {"the same with the picture", nullptr, 20, true, true, false, 4},
      {"its texture dropped and made again", [&] { ASSERT_TRUE(sheet.load_pixels(red_pixels, 2, 2)); }, 20, true, true,
       false, 4},
      {"read before it is shown", nullptr, 20, true, true, true, 4},
      {"the window uncovered",
       [&] {
         SDL_Event e{};
         e.type = SDL_WINDOWEVENT;
         e.window.windowID = SDL_GetWindowID(sdl);
         e.window.event = SDL_WINDOWEVENT_EXPOSED;
         SDL_PushEvent(&e);
         while (w.process_events()) {
         }
       },
       20, true, true, false, 4},
      {"the same after that", nullptr, 20, true, true, false, 5},
  };
  for (const step& s : steps) {
    const std::string where = std::string(renderer_name(GetParam())) + ": " + s.what;
    if (s.before) s.before();
    frame(s.x, s.with_clear, s.with_sheet);
    if (s.read_mid_frame) expect_near(pixel_at(w, s.x, 5), {255, 255, 255}, 0, where + ", mid-frame");
    w.flip();
    EXPECT_EQ(w.unchanged_frames_skipped(), static_cast<uint32_t>(s.skipped)) << where;
    expect_near(pixel_at(w, s.x, 5), {255, 255, 255}, 0, where);
    expect_near(pixel_at(w, s.x == 10 ? 20 : 10, 5), {0, 0, 0}, 0, where);
    if (s.with_sheet) expect_near(pixel_at(w, 30, 30), {255, 0, 0}, 0, where);
  }
  // Off, every frame is drawn.
  w.skip_unchanged_frames(false);
  frame(20);
  w.flip();
  frame(20);
  w.flip();
  EXPECT_EQ(w.unchanged_frames_skipped(), 5u);
}

INSTANTIATE_TEST_SUITE_P(BothRenderers, WindowKinds, ::testing::ValuesIn(test_support::both_renderers),
                         test_support::renderer_test_name);

TEST(Window, RefusesAnUnknownKindOrSize) {
  kit::window odd(1);
  EXPECT_FALSE(odd.create(64, 48, 32, true, "kit test"));
  EXPECT_FALSE(odd.is_open());
  kit::window empty(kit::renderer_2d);
  EXPECT_FALSE(empty.create(0, 48, 32, true, "kit test"));
  EXPECT_EQ(kit::window::current(), nullptr);
}

// A pixel of an SDL surface, whatever its format.
rgb surface_pixel(const SDL_Surface* s, int x, int y) {
  uint8_t p[4] = {};
  const uint8_t* at = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch +
                      static_cast<size_t>(x) * s->format->BytesPerPixel;
  SDL_ConvertPixels(1, 1, s->format->format, at, s->pitch, SDL_PIXELFORMAT_RGBA32, p, 4);
  return {p[0], p[1], p[2]};
}

// The 2D back end draws each frame at the window's size in memory of its own and shows it on
// the window's surface, which SDL makes anew when the window is resized. Every frame after a
// resize is drawn whole at the new size, read back and shown as drawn; a hidden window's frame
// is drawn and read all the same.
TEST(Window2D, FramesFollowTheWindowThroughResizesAndHidingAndShowAsDrawn) {
  kit::window w(kit::renderer_2d);
  ASSERT_TRUE(w.create(64, 48, 32, true, "kit test")) << w.last_error();
  SDL_Window* sdl = sdl_window_titled("kit test");
  ASSERT_NE(sdl, nullptr);
  const std::vector<uint32_t> green_texels(4 * 4, 0xFF00FF00u);  // bytes red, green, blue, alpha
  kit::picture green;
  ASSERT_TRUE(green.load_pixels(green_texels.data(), 4, 4));
  struct step {
    const char* what;
    int width, height;
    bool hidden;
  };
  const step steps[] = {{"as made", 64, 48, false},
                        {"wider and shorter", 96, 40, false},
                        {"smaller", 30, 24, false},
                        {"hidden and resized", 50, 36, true},
                        {"shown again", 64, 48, false}};
  for (const step& s : steps) {
    if (s.hidden)
      SDL_HideWindow(sdl);
    else
      SDL_ShowWindow(sdl);
    SDL_SetWindowSize(sdl, s.width, s.height);
    while (w.process_events()) {
    }
    w.set_clear_colour(0.2f, 0.4f, 0.6f);
    w.set_view(0, 0, 0, 1, true);
    const float right = static_cast<float>(s.width), bottom = static_cast<float>(s.height);
    green.blit(0, 0, 4, 4, right - 4, bottom - 4);
    green.fill_rect(right - 3, 0, right, 3, 1, 0, 0, 1);
    green.blit_rotated(0, 0, 4, 4, 0, bottom - 4, 90, 1, 1);
    struct probe {
      int x, y;
      rgb colour;
    };
    const probe probes[] = {{s.width - 1, s.height - 1, {0, 255, 0}},
                            {s.width - 1, 0, {255, 0, 0}},
                            {0, s.height - 1, {0, 255, 0}},
                            {s.width / 2, s.height / 2, {51, 102, 153}}};
    std::vector<uint8_t> frame(static_cast<size_t>(s.width + 1) * s.height * 4);
    EXPECT_FALSE(w.read_pixels(0, 0, s.width + 1, s.height, frame.data())) << s.what;
    ASSERT_TRUE(w.read_pixels(0, 0, s.width, s.height, frame.data())) << s.what;
    w.flip();
    SDL_Surface* shown = SDL_GetWindowSurface(sdl);
    ASSERT_NE(shown, nullptr) << s.what;
    EXPECT_EQ(shown->w, s.width) << s.what;
    EXPECT_EQ(shown->h, s.height) << s.what;
    for (const probe& p : probes) {
      const std::string where = std::string(s.what) + " at " + std::to_string(p.x) + ", " + std::to_string(p.y);
      const uint8_t* drawn = frame.data() + (static_cast<size_t>(p.y) * s.width + p.x) * 4;
      expect_near(rgb{drawn[0], drawn[1], drawn[2]}, p.colour, 0, where + " as drawn");
      expect_near(pixel_at(w, p.x, p.y), p.colour, 0, where + " read after showing");
      if (!s.hidden) expect_near(surface_pixel(shown, p.x, p.y), p.colour, 0, where + " on the window");
    }
  }
}

// Opens a window of the kind, draws a picture and a fill, shows the frame and reads it back,
// then exits 0 when no OpenGL context is current and no OpenGL driver was loaded, 1 when a
// context is current, 2 when only a driver was loaded.
void draw_then_exit_with_opengl_use(int kind) {
  {
    kit::window w(kind);
    if (!w.create(64, 48, 32, true, "kit test")) std::exit(3);
    w.set_view(0, 0, 0, 1, true);
    const uint32_t pixels[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};
    kit::picture p;
    if (!p.load_pixels(pixels, 2, 2)) std::exit(4);
    p.blit_rotated(0, 0, 2, 2, 10, 10, 45, 3, 0.5f, 3);
    p.fill_rect(1, 1, 5, 5, 1, 1, 1, 0.5f);
    w.flip();
    uint8_t rgba[4];
    w.read_pixels(0, 0, 1, 1, rgba);
    if (SDL_GL_GetCurrentContext() != nullptr) std::exit(1);
  }
  std::exit(test_support::graphics_driver_loaded() ? 2 : 0);
}

TEST(WindowDeathTest, TheDirectXEditionsRendererNeverMakesAnOpenGLContext) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: nothing loaded before
  EXPECT_EXIT(draw_then_exit_with_opengl_use(kit::renderer_2d), ::testing::ExitedWithCode(0), "");
  // The check sees OpenGL where there is some.
  EXPECT_EXIT(draw_then_exit_with_opengl_use(kit::renderer_opengl), ::testing::ExitedWithCode(1), "");
}

}  // namespace
