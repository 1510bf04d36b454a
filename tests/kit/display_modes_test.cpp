/*
 * Checks how the kit turns a display's modes into the list offered to the player.
 * filter_display_modes keeps one depth, drops sizes under 1024x600, lists each size once with the
 * current mode first, and cuts the list to 50. choose_display_modes falls back from 32 to 16 bits
 * when nothing is left. make_display_mode's depth from SDL pixel formats is checked on its own,
 * and a last case asks the real video driver, which must stay initialised afterwards.
 */
#include "kit/display_modes.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kit::display_mode;

display_mode mode(int w, int h, int bits = 32, int hz = 60) { return {w, h, bits, hz}; }

// Renders each mode as WxH@Hz; the depth is left out, so comparisons check only which sizes and
// rates came through and in what order.
std::vector<std::string> sizes(const std::vector<display_mode>& list) {
  std::vector<std::string> out;
  for (const display_mode& m : list) {
    out.push_back(std::to_string(m.width) + "x" + std::to_string(m.height) + "@" + std::to_string(m.refresh_rate));
  }
  return out;
}

TEST(DisplayModeFilter, Cases) {
  std::vector<display_mode> sixty;
  // Sixty distinct sizes from 1024x768 up to 1496x768 in steps of 8, all above the size floor, so
  // only the cut can shorten them.
  for (int i = 0; i < 60; ++i) sixty.push_back(mode(1024 + 8 * i, 768));
  std::vector<display_mode> fifty_from_sixty(sixty.begin(), sixty.begin() + 49);
  // The expected cut is the current 1920x1080 first, then the first 49 display sizes, 50 in all.
  fifty_from_sixty.insert(fifty_from_sixty.begin(), mode(1920, 1080));

  struct filter_case {
    std::string name;
    bool has_current;
    display_mode current;
    std::vector<display_mode> modes;
    int bits;
    std::vector<std::string> want;
  };
  // The current mode passes the same size and depth tests as the rest, as the 800x600 and 16-bit
  // current cases show. It is listed once even when the display lists it too, and with no modes at
  // all an acceptable current mode is the whole list.
  const std::vector<filter_case> cases = {
      {"current first, then the display's order",
       true,
       mode(1280, 800),
       {mode(1920, 1080), mode(1280, 800), mode(1024, 768)},
       32,
       {"1280x800@60", "1920x1080@60", "1024x768@60"}},
      {"one size at several refresh rates listed once, first rate wins",
       false,
       {},
       {mode(1600, 900, 32, 144), mode(1600, 900, 32, 120), mode(1600, 900, 32, 60), mode(1280, 720, 32, 75),
        mode(1280, 720, 32, 60)},
       32,
       {"1600x900@144", "1280x720@75"}},
      {"too small skipped, on either axis",
       true,
       mode(800, 600),
       {mode(1023, 768), mode(1024, 599), mode(1024, 600), mode(640, 480)},
       32,
       {"1024x600@60"}},
      {"other depths skipped",
       true,
       mode(1920, 1080, 16),
       {mode(1920, 1080, 16), mode(1600, 900, 32), mode(1280, 720, 8)},
       32,
       {"1600x900@60"}},
      {"asking for 16 bits",
       true,
       mode(1920, 1080, 16),
       {mode(1920, 1080, 16), mode(1600, 900, 32), mode(1280, 720, 16)},
       16,
       {"1920x1080@60", "1280x720@60"}},
      {"an empty list", true, mode(1920, 1080), {}, 32, {"1920x1080@60"}},
      {"an empty list and no current mode", false, {}, {}, 32, {}},
  };
  for (const filter_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sizes(kit::filter_display_modes(c.has_current ? &c.current : nullptr, c.modes, c.bits)), c.want);
  }

  display_mode current = mode(1920, 1080);
  std::vector<display_mode> cut = kit::filter_display_modes(&current, sixty, 32);
  ASSERT_EQ(cut.size(), 50u) << "60 sizes are cut to 50";
  EXPECT_EQ(sizes(cut), sizes(fifty_from_sixty));
}

TEST(DisplayModeFilter, EmptyThirtyTwoBitListFallsBackToSixteen) {
  display_mode current = mode(800, 600, 32);
  // 800x600 and 640x480 fall below the floor, so no 32-bit mode is left and the 16-bit sizes are
  // chosen; the current mode, being 32-bit, is not among them.
  std::vector<display_mode> modes = {mode(1024, 768, 16), mode(1280, 1024, 16), mode(640, 480, 32)};
  EXPECT_EQ(sizes(kit::choose_display_modes(&current, modes)),
            (std::vector<std::string>{"1024x768@60", "1280x1024@60"}));
  modes.push_back(mode(1024, 600, 32));
  EXPECT_EQ(sizes(kit::choose_display_modes(&current, modes)), (std::vector<std::string>{"1024x600@60"}));
  EXPECT_TRUE(kit::choose_display_modes(nullptr, {mode(640, 480, 16)}).empty());
}

TEST(DisplayModeFilter, FourBytePixelsCountAsThirtyTwoBits) {
  // The depth follows the bytes each pixel takes: RGB888 holds 24 bits of colour in four bytes and
  // counts as 32, and RGB555 holds 15 in two and counts as 16.
  EXPECT_EQ(kit::make_display_mode(SDL_PIXELFORMAT_RGB888, 1920, 1080, 60).bits_per_pixel, 32);
  EXPECT_EQ(kit::make_display_mode(SDL_PIXELFORMAT_ARGB8888, 1, 1, 0).bits_per_pixel, 32);
  EXPECT_EQ(kit::make_display_mode(SDL_PIXELFORMAT_RGB565, 1, 1, 0).bits_per_pixel, 16);
  EXPECT_EQ(kit::make_display_mode(SDL_PIXELFORMAT_RGB555, 1, 1, 0).bits_per_pixel, 16);
  EXPECT_EQ(kit::make_display_mode(SDL_PIXELFORMAT_RGB24, 1, 1, 0).bits_per_pixel, 24);
  display_mode m = kit::make_display_mode(SDL_PIXELFORMAT_RGB888, 1280, 800, 75);
  EXPECT_EQ(m.width, 1280);
  EXPECT_EQ(m.height, 800);
  EXPECT_EQ(m.refresh_rate, 75);
}

// The off-screen video driver offers one display; its modes must come through the filter.
TEST(DisplayModes, OffScreenDisplay) {
  int width = 0, height = 0;
  ASSERT_TRUE(kit::get_desktop_size(width, height)) << SDL_GetError();
  EXPECT_GT(width, 0);
  EXPECT_GT(height, 0);
  std::vector<display_mode> list = kit::list_display_modes_32_else_16();
  for (const display_mode& m : list) {
    EXPECT_GE(m.width, 1024);
    EXPECT_GE(m.height, 600);
  }
  // The desktop's own mode comes first only when it passes the size floor; a smaller desktop is
  // left out, and the list may then be empty.
  if (width >= 1024 && height >= 600) {
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0].width, width);
    EXPECT_EQ(list[0].height, height);
  }
  // The display is kept from the first question to the end of the run: an X server with no other
  // client resets itself when its last client leaves, and drops the connection of a window
  // opened while it does.
  EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "asking the display keeps it for the window";
  std::string error;
  EXPECT_TRUE(kit::display_answers(error)) << error;
}

}  // namespace
