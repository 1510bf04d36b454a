// The drawing primitives on both back ends: each test draws into an off-screen window and
// reads the pixels back. Pictures are coded so that a pixel tells which source pixel landed
// on it.
#include "render/draw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/picture.h"
#include "kit/window.h"
#include "render/sprite_cache.h"
#include "rules/main_loop.h"
#include "support/image_files.h"
#include "support/scratch_folder.h"
#include "world/game_window.h"
#include "world/files.h"
#include "script/global_tables.h"
#include "world/pass_clock.h"
#include "world/utilities.h"

namespace {

constexpr int window_width = 240, window_height = 160;
// Allowed difference per channel in expect_colour, so small rounding in blending and scaling on
// either back end still passes while a wrong source pixel, which differs by at least 2 in red or 3
// in green under coded(), still fails.
constexpr int tolerance = 2;

// Plain int channels, so expected sums such as ground + 100 are computed without wrapping;
// make_picture narrows them to bytes.
struct rgb {
  int r, g, b;
};

// Arguments are left, top, right, bottom, with right and bottom exclusive: frame_rect(rect_of(20,
// 20, 30, 30)) lights column 29 but not column 30.
short_rect rect_of(int left, int top, int right, int bottom) {
  short_rect r;
  set_rect(r, static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
           static_cast<int16_t>(bottom));
  return r;
}

using colour_fn = std::function<rgb(int x, int y)>;

// Each pixel is written as the bytes R, G, B, 255 in memory order through memcpy, so the layout
// handed to load_pixels does not depend on the machine's byte order. A load failure is recorded as
// a test failure, but the picture is still returned so the caller goes on.
std::unique_ptr<kit::picture> make_picture(int width, int height, const colour_fn& colour) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      rgb c = colour(x, y);
      // Channels are truncated to bytes; coded() stays within 0..255 for the picture sizes used
      // here (100 x 40 gives red up to 199 and green up to 127).
      const uint8_t bytes[4] = {static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b), 255};
      std::memcpy(&pixels[static_cast<size_t>(y) * width + x], bytes, 4);
    }
  auto p = std::make_unique<kit::picture>();
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(p->load_pixels(pixels.data(), width, height)) << p->last_error();
  return p;
}

// Column x and row y of the coded pictures: red 2x + 1, green 3y + 10, blue 77.
rgb coded(int x, int y) { return {2 * x + 1, 3 * y + 10, 77}; }

const char* kind_name(int kind) { return kind == kit::renderer_opengl ? "OpenGL" : "2D"; }

// Parameterised by renderer kind, so every TEST_P below runs once on the 2D back end and once on
// OpenGL.
class DrawKinds : public ::testing::TestWithParam<int> {
 protected:
  // Order matters: the tables are reset before the window exists, and the blank picture is made
  // only once the window has been created. Both rectangles then cover the whole 240 x 160 window,
  // so nothing is clipped unless a test narrows game_area_rect.
  void SetUp() override {
    construct_global_tables();
    window_ = std::make_unique<kit::window>(GetParam());
    // A failed window creation stops the test here, before any drawing or read-back is attempted.
    ASSERT_TRUE(window_->create(window_width, window_height, 32, true, "draw test")) << window_->last_error();
    window_->set_clear_colour(0, 0, 0);
    // The same set_view call that clear() makes, so each test starts from the same black window.
    window_->set_view(0, 0, 0, 1, true);
    make_blank_picture();
    game_area_rect = rect_of(0, 0, window_width, window_height);
    window_rect = game_area_rect;
  }
  // Undoes the globals that tests change (tables, blank picture, both rectangles), so the next
  // test, including the windowless DrawState test, starts from defaults.
  void TearDown() override {
    construct_global_tables();
    free_blank_picture();
    window_.reset();
    game_area_rect = short_rect{};
    window_rect = short_rect{};
  }

  // Reads one RGBA pixel. On a failed read the zero-initialised buffer makes the result black,
  // alongside the recorded failure.
  rgb at(int x, int y) const {
    uint8_t p[4] = {};
    EXPECT_TRUE(window_->read_pixels(x, y, 1, 1, p)) << x << ", " << y;
    return {p[0], p[1], p[2]};
  }
  void expect_colour(int x, int y, rgb want, const std::string& why) const {
    rgb got = at(x, y);
    EXPECT_NEAR(got.r, want.r, tolerance) << why << " at " << x << ", " << y;
    EXPECT_NEAR(got.g, want.g, tolerance) << why << " at " << x << ", " << y;
    EXPECT_NEAR(got.b, want.b, tolerance) << why << " at " << x << ", " << y;
  }
  // Called between cases so that an earlier draw cannot show through at a later probe.
  void clear() { window_->set_view(0, 0, 0, 1, true); }

  std::unique_ptr<kit::window> window_;
};

// A 100 x 40 picture is cut by the game area's left or top edge. Unmirrored, the hidden part comes
// off the source's left or top: screen x 50 shows source x 25. Mirrored, the cut comes off the
// opposite end, so source columns 0..74 show reversed: screen 50 shows source 74 and screen 124
// shows source 0. The same holds for rows: with the top-bottom mirror, screen y 30 shows source
// row 29. In mode 0 only mirror value 1 flips; values 2 and 3 draw unflipped.
TEST_P(DrawKinds, ClippingCutsTheSourceInProportionOnTheMirroredSide) {
  auto pict = make_picture(100, 40, coded);
  struct clip_case {
    const char* name;
    short_rect area;
    short_rect dest;
    int16_t mode, mirror;
    int probe_x, probe_y;
    int src_x, src_y;  // -1: the background shows
  };
  const short_rect left_area = rect_of(50, 0, 240, 160);
  const short_rect top_area = rect_of(0, 30, 240, 160);
  const short_rect off_left = rect_of(25, 20, 125, 60);  // a quarter hangs off the left
  const short_rect off_top = rect_of(60, 20, 160, 60);   // a quarter hangs off the top
  const clip_case cases[] = {
      {"plain, first column shown", left_area, off_left, 0, 0, 50, 20, 25, 0},
      {"plain, last column shown", left_area, off_left, 0, 0, 124, 39, 99, 19},
      {"nothing left of the game area", left_area, off_left, 0, 0, 49, 20, -1, -1},
      {"tinted, unmirrored", left_area, off_left, 1, 0, 50, 20, 25, 0},
      {"mirrored: the left three quarters, reversed", left_area, off_left, 1, 1, 50, 20, 74, 0},
      {"mirrored: source column 0 at the right end", left_area, off_left, 1, 1, 124, 20, 0, 0},
      {"mode 0 mirrors for exactly 1", left_area, off_left, 0, 1, 50, 20, 74, 0},
      {"mode 0 never mirrors for 2", left_area, off_left, 0, 2, 50, 20, 25, 0},
      {"mode 0 never mirrors for 3", left_area, off_left, 0, 3, 124, 20, 99, 0},
      {"top cut, unmirrored", top_area, off_top, 1, 0, 60, 30, 0, 10},
      {"top cut, last row", top_area, off_top, 1, 0, 60, 59, 0, 39},
      {"top-bottom mirror cuts the source's bottom", top_area, off_top, 1, 2, 60, 30, 0, 29},
      {"top-bottom mirror, row 0 at the bottom", top_area, off_top, 1, 2, 60, 59, 0, 0},
      {"both mirrors", top_area, off_top, 1, 3, 159, 30, 0, 29},
  };
  // Each case starts from black and draws the whole source with its own game area, mode and
  // mirror.
  for (const clip_case& c : cases) {
    clear();
    game_area_rect = c.area;
    // The fifth argument is the blend mode; BlendModeAndColour uses 1 there for an additive blit,
    // and 0 is normal.
    draw_graphic(pict.get(), rect_of(0, 0, 100, 40), c.dest, c.mode, 0, c.mirror);
    rgb want = c.src_x < 0 ? rgb{0, 0, 0} : coded(c.src_x, c.src_y);
    expect_colour(c.probe_x, c.probe_y, want, c.name);
  }
}

TEST_P(DrawKinds, ClippedBlitCutsToItsOwnRectangleAndTheGameArea) {
  auto pict = make_picture(100, 40, coded);
  const short_rect src = rect_of(0, 0, 100, 40);
  // Outside the game area: nothing, unless drawing unclipped.
  game_area_rect = rect_of(0, 0, 100, 100);
  // Destination 120..220 lies wholly outside the game area 0..100, so nothing may appear.
  draw_graphic(pict.get(), src, rect_of(120, 10, 220, 50), 0, 0, 0);
  expect_colour(150, 20, {0, 0, 0}, "outside the game area");
  set_draw_unclipped(true);
  // Unclipped, screen (150, 20) is 30 columns and 10 rows into the destination, so it shows source
  // (30, 10). The flag must be turned off again, or every later draw in this test would ignore the
  // game area.
  draw_graphic(pict.get(), src, rect_of(120, 10, 220, 50), 0, 0, 0);
  expect_colour(150, 20, coded(30, 10), "unclipped");
  set_draw_unclipped(false);

  clear();
  game_area_rect = rect_of(0, 0, window_width, window_height);
  // A clip rectangle that takes the right half of the destination away.
  draw_graphic_clipped(pict.get(), src, rect_of(20, 60, 120, 100), rect_of(0, 0, 70, 160), 0, 0, 0);
  expect_colour(69, 70, coded(49, 10), "inside the clip");
  expect_colour(70, 70, {0, 0, 0}, "cut by the clip");
  // Touching is not overlapping.
  clear();
  // The destination ends at 120 (exclusive) and the clip starts at 120, so they share no pixel and
  // nothing is drawn.
  draw_graphic_clipped(pict.get(), src, rect_of(20, 60, 120, 100), rect_of(120, 0, 200, 160), 0, 0, 0);
  expect_colour(119, 70, {0, 0, 0}, "touching clip");
  // An empty source draws nothing.
  draw_graphic(pict.get(), rect_of(10, 0, 10, 40), rect_of(20, 60, 120, 100), 1, 0, 0);
  expect_colour(60, 70, {0, 0, 0}, "empty source");
}

// A 20 x 20 source drawn into 40 x 40 is zoomed twice. Tint -31 takes green to factor 0, so 100
// becomes 0 while red and blue keep full strength.
TEST_P(DrawKinds, ScaledAndTurnedTintedBlitsFillTheirDestination) {
  auto pict = make_picture(20, 20, [](int, int) { return rgb{200, 100, 50}; });
  set_draw_tint(0, -31, 0);
  draw_graphic(pict.get(), rect_of(0, 0, 20, 20), rect_of(10, 10, 50, 50), 1, 0, 0);
  expect_colour(12, 12, {200, 0, 50}, "zoomed twice, green removed");
  expect_colour(47, 47, {200, 0, 50}, "zoomed twice, far corner");
  expect_colour(51, 30, {0, 0, 0}, "beyond the zoomed blit");
  // Clears the tint so that the rotated blit below is untinted.
  reset_draw_state();
  // The picture is one flat colour, so only whether the 20 x 20 square still covers its centre is
  // checked, not its orientation.
  set_draw_rotation(90);
  draw_graphic(pict.get(), rect_of(0, 0, 20, 20), rect_of(100, 10, 120, 30), 1, 0, 0);
  expect_colour(110, 20, {200, 100, 50}, "turned a quarter");
  // Mode 0 ignores the tint and the rotation.
  set_draw_tint(-31, -31, -31);
  // Rotation 90 and tint -31 are still set; a mode-0 blit must show the plain colour even at
  // corner pixel (151, 11).
  draw_graphic(pict.get(), rect_of(0, 0, 20, 20), rect_of(150, 10, 170, 30), 0, 0, 0);
  expect_colour(151, 11, {200, 100, 50}, "mode 0");

  // The zoomed blit keeps both mirrors: source (0, 0) lands in the opposite corner.
  reset_draw_state();
  auto coded_pict = make_picture(20, 20, coded);
  struct mirror_case {
    int16_t mirror;
    int probe_x, probe_y;
  };
  // Zoomed 2x into 60..100, source (0, 0) covers 60..61 unmirrored. Mirror 1 moves it to columns
  // 98..99, mirror 2 to rows 98..99, and mirror 3 to both.
  for (const mirror_case& c : {mirror_case{0, 61, 61}, {1, 98, 61}, {2, 61, 98}, {3, 98, 98}}) {
    clear();
    draw_graphic(coded_pict.get(), rect_of(0, 0, 20, 20), rect_of(60, 60, 100, 100), 1, 0, c.mirror);
    expect_colour(c.probe_x, c.probe_y, coded(0, 0), "zoomed, mirror " + std::to_string(c.mirror));
  }
}

TEST_P(DrawKinds, BlendModeAndColourDoNotCarryOverToTheNextBlit) {
  auto pict = make_picture(20, 20, [](int, int) { return rgb{100, 100, 100}; });
  const short_rect src = rect_of(0, 0, 20, 20);
  // Colour channels here run 0..31; the last argument 1 is the fill's own alpha, as
  // fill_rect_in_window's 0.5f shows.
  fill_rect(rect_of(0, 0, window_width, window_height), 16, 16, 16, 1);
  // The 0..31 to 0..255 conversion with rounding: (16 * 255 + 15) / 31 = 4095 / 31 = 132.
  const int ground = (16 * 255 + 15) / 31;
  draw_graphic(pict.get(), src, rect_of(0, 0, 20, 20), 1, 1, 0);
  // Additive over the ground: 132 + 100 = 232.
  expect_colour(10, 10, {ground + 100, ground + 100, ground + 100}, "additive blit");
  // The next blits blend normally again, and mode 0 leaves an earlier tint aside while a
  // scaled mode-0 blit still takes draw_alpha.
  set_draw_alpha(0.5f);
  draw_graphic(pict.get(), src, rect_of(30, 0, 50, 20), 1, 0, 0);
  // Normal blending at alpha 0.5: (100 + 132) / 2 = 116.
  const int half = (100 + ground) / 2;
  expect_colour(40, 10, {half, half, half}, "translucent blit after an additive one");
  set_draw_tint(-31, -31, -31);
  draw_graphic(pict.get(), src, rect_of(60, 0, 100, 40), 0, 0, 0);
  // The 20 x 20 source drawn into 40 x 40 is scaled, so alpha 0.5 applies; mode 0 ignores the
  // tint, giving 116.
  expect_colour(80, 20, {half, half, half}, "scaled mode 0 at draw_alpha, untinted");
  draw_graphic(pict.get(), src, rect_of(110, 0, 130, 20), 0, 0, 0);
  expect_colour(120, 10, {100, 100, 100}, "unscaled mode 0 is opaque");
  draw_graphic(pict.get(), src, rect_of(140, 0, 160, 20), 1, 0, 0);
  // Tint -31 makes the source black, and at alpha 0.5 over 132 this gives 66.
  expect_colour(150, 10, {ground / 2, ground / 2, ground / 2}, "mode 1 takes the tint");
}

TEST_P(DrawKinds, EffectPassesStackAndLeaveTheDrawStateAsFound) {
  auto pict = make_picture(20, 20, [](int, int) { return rgb{100, 100, 100}; });
  struct effect_case {
    int16_t flags;
    rgb want;
  };
  // Each case draws a 100-grey picture over black and probes the middle of the 30..50 destination;
  // the expected values are the passes' contributions added together.
  const effect_case cases[] = {
      // base 0.85, brightening pass 0.68, red glow 0.204 of the red only
      {effect_bright | effect_red_glow, {173, 153, 153}},
      {effect_green_glow, {85, 111, 85}},
      {effect_darker, {85, 85, 85}},
      {effect_darker | effect_red_glow, {94, 72, 72}},
      {effect_translucent, {90, 90, 90}},
      // the pulse halves the alpha of an untinted additive pass
      {effect_pulse, {150, 150, 150}},
  };
  // A fixed pulse value gives the effect_pulse case one predictable result.
  ui_pulse = 128;
  for (const effect_case& c : cases) {
    clear();
    // Resetting before every case keeps an earlier case's alpha or tint from changing this one.
    reset_draw_state();
    draw_graphic_with_effects(pict.get(), rect_of(0, 0, 20, 20), rect_of(30, 30, 50, 50), window_rect, 1, 0, 0,
                              c.flags);
    expect_colour(40, 40, c.want, "flags " + std::to_string(c.flags));
  }

  // With every effect bit set, the passes change alpha and tint while they draw. Both must come
  // back exactly, so the check uses exact float equality, not a tolerance.
  set_draw_alpha(0.7f);
  set_draw_tint(-3, 5, 10);
  // The stored factors are captured instead of the arguments, because set_draw_tint stores
  // converted values: DrawState shows -40 stored as 0 and 31 as 2.
  const float tint_before[3] = {draw_tint[0], draw_tint[1], draw_tint[2]};
  draw_graphic_with_effects(pict.get(), rect_of(0, 0, 20, 20), rect_of(30, 30, 50, 50), window_rect, 1, 0, 0, 0x7f);
  EXPECT_EQ(draw_alpha, 0.7f);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(draw_tint[i], tint_before[i]) << i;
}

TEST_P(DrawKinds, AlphaZeroSuppressesPictureBlitsButNotFillsAndLines) {
  auto pict = make_picture(20, 20, [](int, int) { return rgb{100, 100, 100}; });
  // Alpha 0 must hide the plain blit, the effect passes and the tiles. fill_rect and draw_line
  // take their own alpha argument, 1 here, so they still draw.
  set_draw_alpha(0);
  draw_graphic(pict.get(), rect_of(0, 0, 20, 20), rect_of(0, 0, 20, 20), 0, 0, 0);
  draw_graphic_with_effects(pict.get(), rect_of(0, 0, 20, 20), rect_of(30, 0, 50, 20), window_rect, 1, 0, 0,
                            effect_bright | effect_red_glow);
  fill_rect_with_graphic(pict.get(), rect_of(0, 0, 20, 20), rect_of(60, 0, 100, 20), 0);
  fill_rect(rect_of(0, 40, 20, 60), 31, 0, 0, 1);
  draw_line(0, 80, 50, 80, 0, 31, 0, 1);
  expect_colour(10, 10, {0, 0, 0}, "plain blit");
  expect_colour(40, 10, {0, 0, 0}, "effect passes");
  expect_colour(80, 10, {0, 0, 0}, "tiles");
  expect_colour(10, 50, {255, 0, 0}, "fill");
  expect_colour(25, 80, {0, 255, 0}, "line");
}

TEST_P(DrawKinds, FillsAreClippedToTheGameAreaAndFramesDrawTheirEdgesInside) {
  // The fill 0..30 is cut to the game area 10..100: (5, 5) stays black and (15, 15) turns blue.
  game_area_rect = rect_of(10, 10, 100, 100);
  fill_rect(rect_of(0, 0, 30, 30), 0, 0, 31, 1);
  expect_colour(5, 5, {0, 0, 0}, "fill outside the game area");
  expect_colour(15, 15, {0, 0, 255}, "fill inside the game area");
  set_draw_unclipped(true);
  // Unclipped, the fill at 0..5 reaches outside the game area; the flag is cleared again at once.
  fill_rect(rect_of(0, 0, 5, 5), 31, 0, 0, 1);
  set_draw_unclipped(false);
  expect_colour(2, 2, {255, 0, 0}, "unclipped fill");

  clear();
  // The frame's one-pixel edges lie inside the rectangle: columns and rows 20 and 29 are lit,
  // while 30 (outside) and 25 (inside) are not.
  frame_rect(rect_of(20, 20, 30, 30), 31, 31, 31, 1);
  for (auto [x, y] : {std::pair{20, 25}, {29, 25}, {25, 20}, {25, 29}})
    expect_colour(x, y, {255, 255, 255}, "frame edge");
  for (auto [x, y] : {std::pair{25, 25}, {30, 25}, {25, 30}}) expect_colour(x, y, {0, 0, 0}, "not the frame");

  clear();
  // Rectangle 40..80 meets clip x 60..200, y 0..60, leaving x 60..79, y 40..59. The colour (16, 8,
  // 0) converts to (132, 66, 0) by (v * 255 + 15) / 31.
  fill_rect_clipped(rect_of(40, 40, 80, 80), rect_of(60, 0, 200, 60), 16, 8, 0, 1);
  expect_colour(60, 40, {132, 66, 0}, "clipped fill inside");
  expect_colour(59, 40, {0, 0, 0}, "clipped fill, cut left");
  expect_colour(60, 60, {0, 0, 0}, "clipped fill, cut below");

  clear();
  // The fill's 0..10 rectangle is placed relative to the window's top-left (30, 30), landing on
  // 30..40. Full 31 at alpha 0.5 over black gives about 128.
  fill_rect_in_window(rect_of(30, 30, 90, 90), rect_of(0, 0, 10, 10), 31, 31, 0, 0.5f);
  expect_colour(35, 35, {128, 128, 0}, "fill in a window at half alpha");
  expect_colour(41, 35, {0, 0, 0}, "beyond the moved fill");
}

TEST_P(DrawKinds, TilingCutsTheLastColumnAndRowFromTheSourcesTopLeft) {
  // The coded picture lets every probe tell exactly which source pixel it shows.
  auto pict = make_picture(60, 60, coded);
  // 100 x 50 with a 40 x 40 source at (5, 5): 3 x 2 tiles, the last 20 wide and 10 high.
  const short_rect src = rect_of(5, 5, 45, 45);
  // Tiles start at x 20, 60 and 100 and at y 20 and 60. The last column is 20 wide and keeps
  // source columns 5..24; the last row is 10 high and keeps rows 5..14, so each cut tile still
  // starts at the source's top-left.
  fill_rect_with_graphic(pict.get(), src, rect_of(20, 20, 120, 70), 0);
  struct probe {
    int x, y, src_x, src_y;
  };
  const probe probes[] = {{20, 20, 5, 5},   {59, 59, 44, 44}, {60, 20, 5, 5},    {100, 20, 5, 5},
                          {119, 20, 24, 5}, {20, 60, 5, 5},   {119, 69, 24, 14}, {99, 69, 44, 14}};
  for (const probe& p : probes) expect_colour(p.x, p.y, coded(p.src_x, p.src_y), "tile");
  expect_colour(120, 20, {0, 0, 0}, "right of the tiles");
  expect_colour(20, 70, {0, 0, 0}, "below the tiles");

  clear();
  // The clip starts at x 70, 10 pixels into the second tile. The tile grid is not shifted by the
  // clip, so screen (70, 30) still shows source (15, 15).
  fill_rect_with_graphic_clipped(pict.get(), src, rect_of(20, 20, 120, 70), rect_of(70, 0, 240, 160), 0);
  expect_colour(69, 30, {0, 0, 0}, "clipped away");
  expect_colour(70, 30, coded(15, 15), "clipped tile keeps its own source");
}

// Interface picture 133 coded so that a pixel tells its own position: red x mod 256, green
// y, blue 200 from x 256 on, else 40.
rgb art_colour(int x, int y) { return {x & 255, y, x >= 256 ? 200 : 40}; }

TEST_P(DrawKinds, BorderBoxDrawsItsCornersAndEdgesFromPicture133) {
  // Installs a 470 x 130 picture coded by art_colour as interface picture 133, which the
  // border-box calls below read from.
  picture_slot& slot = *interface_picture_slot(133);
  slot = make_picture(470, 130, art_colour);
  const short_rect window = rect_of(10, 10, 230, 150);
  // White ground, so pixels the box does not draw stay white and can be told apart from black.
  fill_rect(rect_of(0, 0, window_width, window_height), 31, 31, 31, 1);
  // R is (50, 34)-(150, 134) on the screen; the frame runs 6 pixels outside it.
  draw_border_box(window, rect_of(40, 24, 140, 124), 1, 2, 0);

  // The inner fill over white reads as 64, which is 255 * 0.25, matching a black fill at alpha
  // 0.75.
  expect_colour(100, 84, {64, 64, 64}, "inner fill at 0.75");
  struct probe {
    int x, y, src_x, src_y;
  };
  // Each probe pairs a screen pixel with the source pixel it should show. The top-left corner
  // starts at source (339, 1) on screen (44, 28), and the left edge repeats in 56-pixel pieces
  // from source row 30.
  const probe probes[] = {
      {44, 28, 339, 1},    {71, 55, 366, 28},     // top-left corner
      {44, 112, 339, 100},                        // bottom-left corner
      {128, 28, 437, 1},   {155, 139, 464, 127},  // top-right, bottom-right
      {44, 56, 339, 30},   {59, 111, 354, 85},    // left edge, one 56-pixel piece
      {140, 56, 449, 30},                         // right edge
      {72, 28, 368, 1},    {127, 43, 423, 16},    // top edge
      {72, 124, 368, 112},                        // bottom edge
  };
  for (const probe& p : probes) {
    rgb want = art_colour(p.src_x, p.src_y);
    expect_colour(p.x, p.y, want, "source " + std::to_string(p.src_x) + ", " + std::to_string(p.src_y));
  }
  expect_colour(43, 28, {255, 255, 255}, "left of the frame");
  // The box changes alpha and tint while it draws; both must be back to 1 afterwards.
  EXPECT_EQ(draw_alpha, 1.0f);
  EXPECT_EQ(draw_tint[1], 1.0f);

  // A longer edge in 68-pixel pieces, the last one cut; the red cast lowers green and blue.
  clear();
  game_mode = game_mode_combat;
  // Combat mode applies the stronger red cast; exploring, below, applies the milder one.
  draw_border_box(rect_of(0, 0, 240, 160), rect_of(10, 20, 226, 60), 1, 0, 1);
  // Box (4, 14)-(232, 66): the top edge runs 32..204 in pieces 68, 68, 36.
  const float cast = 19.0f / 31.0f;
  auto cast_of = [&](int x, int y) {
    rgb c = art_colour(x, y);
    return rgb{c.r, static_cast<int>(c.g * cast + 0.5f), static_cast<int>(c.b * cast + 0.5f)};
  };
  expect_colour(32, 14, cast_of(368, 1), "first piece");
  expect_colour(100, 14, cast_of(368, 1), "second piece starts again");
  // Screen 203 is the last pixel of the third piece, 35 pixels past its start at 168, so it shows
  // source 368 + 35 = 403.
  expect_colour(203, 14, cast_of(403, 1), "the cut third piece");
  expect_colour(204, 14, cast_of(437, 1), "top-right corner");

  // The game area's frame: the box of r shrunk by 3, so the frame starts 3 pixels outside r,
  // unfilled, with the milder red cast outside combat.
  clear();
  game_mode = game_mode_exploring;
  fill_rect(rect_of(0, 0, window_width, window_height), 31, 31, 31, 1);
  frame_rect_with_border(rect_of(0, 0, 240, 160), rect_of(50, 40, 150, 140), 1);
  // The milder cast outside combat: 27/31.
  const float mild = 27.0f / 31.0f;
  const rgb corner = art_colour(339, 1);
  expect_colour(47, 37, {corner.r, static_cast<int>(corner.g * mild + 0.5f), static_cast<int>(corner.b * mild + 0.5f)},
                "frame corner");
  expect_colour(46, 37, {255, 255, 255}, "outside the frame");
  expect_colour(100, 90, {255, 255, 255}, "no fill");
}

TEST_P(DrawKinds, HeldPictureIsDrawnWholeAndAFailedNumberIsNotRetried) {
  // Builds a data folder holding a single picture, G600, an 8 x 6 solid colour; picture 601 is
  // deliberately absent.
  test_support::scratch_folder folder;
  // The trailing slash is part of data_folder, so file names are appended straight onto it.
  data_folder = folder.path() + "/";
  std::filesystem::create_directories(folder.path() + "/Graphics Core");
  kit::image_rgba image;
  image.width = 8;
  image.height = 6;
  // 48 = 8 x 6 pixels, four bytes each.
  for (int i = 0; i < 48; ++i) image.pixels.insert(image.pixels.end(), {10, 200, 30, 255});
  test_support::write_bytes(folder.path() + "/Graphics Core/G600.bmp", test_support::bmp_file(image, 24, false));

  // The alpha argument 0.5 does not make an unscaled plain blit translucent, and draw_alpha is
  // back to 1 afterwards.
  draw_pict_at(600, 30, 40, 0, 0.5f);
  expect_colour(30, 40, {10, 200, 30}, "an unscaled plain blit is opaque");
  // The picture covers 30..37 by 40..45; column 38 lies beyond it.
  expect_colour(37, 45, {10, 200, 30}, "whole picture");
  expect_colour(38, 45, {0, 0, 0}, "beyond it");
  EXPECT_EQ(draw_alpha, 1.0f);

  draw_pict_at(601, 30, 40, 0, 1);
  EXPECT_EQ(graphics_failure_count, 1);
  // A second request for the same missing number must not count a second failure.
  draw_pict_at(601, 30, 40, 0, 1);
  EXPECT_EQ(graphics_failure_count, 1) << "the missing picture was not asked for again";
  // Cleared so that later tests do not read pictures from the scratch folder.
  data_folder.clear();
}

// The name generator makes the instances end in 2D or OpenGL.
INSTANTIATE_TEST_SUITE_P(BothRenderers, DrawKinds, ::testing::Values(kit::renderer_2d, kit::renderer_opengl),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(kind_name(info.param)); });

// Without a window, nothing is drawn and nothing fails.
TEST(DrawState, TintAndAlphaAreClamped) {
  // Needs no window: only the stored draw state is checked.
  construct_global_tables();
  // Tint arguments are stored as factors clamped to 0..2: -40 becomes 0, while both 31 and 62
  // become 2.
  set_draw_tint(-40, 31, 62);
  EXPECT_EQ(draw_tint[0], 0.0f);
  EXPECT_EQ(draw_tint[1], 2.0f);
  EXPECT_EQ(draw_tint[2], 2.0f);
  // Alpha is clamped to 0..1.
  set_draw_alpha(1.5f);
  EXPECT_EQ(draw_alpha, 1.0f);
  // scale_draw_alpha multiplies and then clamps: 1 * -2 gives 0, and later 0.5 * 0.5 gives 0.25.
  scale_draw_alpha(-2);
  EXPECT_EQ(draw_alpha, 0.0f);
  set_draw_alpha(0.5f);
  scale_draw_alpha(0.5f);
  EXPECT_EQ(draw_alpha, 0.25f);
  // Rotation is neither clamped nor wrapped: 400 stays 400.
  set_draw_rotation(400);
  EXPECT_EQ(draw_rotation, 400.0f);
  reset_draw_state();
  EXPECT_EQ(draw_alpha, 1.0f);
  EXPECT_EQ(draw_rotation, 0.0f);
  EXPECT_EQ(draw_tint[0], 1.0f);
}

}  // namespace
