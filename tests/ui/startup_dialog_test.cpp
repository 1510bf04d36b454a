// The start-up dialog: what it shows from the settings, what OK and Quit store, its keys and
// clicks, and a screenshot of it drawn in a kit window.
#include "ui/startup_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kit/keys.h"
#include "kit/window.h"
#include "support/image_files.h"
#include "support/world_fixtures.h"
#include "ui/program_entry.h"
#include "world/settings.h"
#include "world/utilities.h"

namespace {

// Colour depth 32 and rate 60 are the same for every listed mode.
kit::display_mode mode(int w, int h) { return kit::display_mode{w, h, 32, 60}; }

// Fills only the fields the dialog reads for a key: the type code and kit_key_code.
kit::window_event key(int32_t code) {
  kit::window_event e;
  e.type = 6;
  e.kit_key_code = code;
  return e;
}
// A button-1 click at the centre of a rectangle, with integer halves as in the other tests.
kit::window_event click_at(const short_rect& r) {
  kit::window_event e;
  e.type = 3;
  e.button = 1;
  e.x = (r.left + r.right) / 2;
  e.y = (r.top + r.bottom) / 2;
  return e;
}

class StartupDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_world();
    // The modes are unsorted, and the stored 1280 x 800 is the third of them, so the dialog should
    // open on choice 2. The settings words are set before init_startup_dialog because it reads
    // them.
    display_mode_list = {mode(1920, 1080), mode(1024, 768), mode(1280, 800),  mode(1600, 900), mode(1280, 1024),
                         mode(1366, 768),  mode(1440, 900), mode(1680, 1050), mode(1024, 600), mode(2560, 1440)};
    settings.words[sw_window_width] = 1280;
    settings.words[sw_window_height] = 800;
    settings.words[sw_windowed] = 1;
    settings.words[sw_skip_start_dialog] = 0;
    settings.words[sw_graphics_detail] = 1;
    init_startup_dialog(d);
  }
  startup_dialog_state d;
};

TEST_F(StartupDialog, OpensOnTheStoredSizeDetailAndBoxes) {
  ASSERT_EQ(d.resolution_lines.size(), 10u);
  // Lines keep the order of the mode list, as entry 0's text shows.
  EXPECT_EQ(d.resolution_lines[0], "1920 x 1080");
  EXPECT_EQ(d.resolution_choice, 2);
  EXPECT_EQ(d.detail_choice, 1);
  EXPECT_EQ(d.windowed, 1);
  EXPECT_EQ(d.always_start, 0);
  // A stored size the display does not offer selects the first entry.
  settings.words[sw_window_width] = 999;
  // fill_resolution_list rereads the stored width. 999 matches no mode, so it falls back to entry
  // 0.
  fill_resolution_list(d);
  EXPECT_EQ(d.resolution_choice, 0);
}

TEST_F(StartupDialog, OkStoresTheChoicesAndWord17FollowsTheDetail) {
  struct ok_case {
    int16_t detail;
    int16_t word17_before;
    int16_t word17_after;
  } cases[] = {{2, 0, 1}, {0, 2, 0}, {1, 2, 0}, {-1, 1, 0}};
  for (const ok_case& c : cases) {
    init_startup_dialog(d);
    // Entry 3 is the 1600 x 900 mode that the width and height checks expect.
    d.resolution_choice = 3;
    d.detail_choice = c.detail;
    d.always_start = 1;
    d.windowed = 0;
    settings.words[sw_colour_depth] = c.word17_before;
    startup_dialog_ok(d);
    EXPECT_EQ(d.result, 1);
    EXPECT_EQ(settings.words[sw_window_width], 1600);
    EXPECT_EQ(settings.words[sw_window_height], 900);
    EXPECT_EQ(settings.words[sw_windowed], 0);
    EXPECT_EQ(settings.words[sw_skip_start_dialog], 1);
    EXPECT_EQ(settings.words[sw_graphics_detail], c.detail < 0 ? 0 : c.detail);
    EXPECT_EQ(settings.words[sw_colour_depth], c.word17_after) << "detail " << c.detail;
  }
}

TEST_F(StartupDialog, QuitSetsTheQuitFlagAndStoresNothing) {
  quit_flag = 0;
  d.resolution_choice = 0;
  // Escape acts as Quit: the result is 2, quit_flag is set, and the width stays at 1280.
  startup_dialog_event(d, key(kit::key_escape));
  EXPECT_EQ(d.result, 2);
  EXPECT_EQ(quit_flag, 1);
  EXPECT_EQ(settings.words[sw_window_width], 1280);
}

TEST_F(StartupDialog, KeysMoveTheFocusTheChoicesAndTheBoxes) {
  // Tab moves focus from OK to the resolution list, then to the detail list, the windowed box and
  // the always-start box.
  startup_dialog_event(d, key(kit::key_tab));  // OK -> resolution list
  EXPECT_EQ(d.focus, focus_resolution);
  // Seven presses move the choice from 2 to 9; the eighth is held at the last entry.
  for (int i = 0; i < 8; ++i) startup_dialog_event(d, key(kit::key_down));
  EXPECT_EQ(d.resolution_choice, 9);
  EXPECT_EQ(d.resolution_scroll, 2) << "the list scrolls to keep the choice in view";
  startup_dialog_event(d, key(kit::key_down));
  EXPECT_EQ(d.resolution_choice, 9) << "the last entry stays";
  startup_dialog_event(d, key(kit::key_tab));
  startup_dialog_event(d, key(kit::key_up));
  EXPECT_EQ(d.detail_choice, 0);
  startup_dialog_event(d, key(kit::key_tab));
  startup_dialog_event(d, key(kit::key_space));
  EXPECT_EQ(d.windowed, 0);
  startup_dialog_event(d, key(kit::key_tab));
  startup_dialog_event(d, key(kit::key_space));
  EXPECT_EQ(d.always_start, 1);
  // Enter presses OK from the always-start box. It stores 2560 (entry 9) and turns always_start
  // into the skip-dialog word.
  startup_dialog_event(d, key(kit::key_enter));
  EXPECT_EQ(d.result, 1);
  EXPECT_EQ(settings.words[sw_window_width], 2560);
  EXPECT_EQ(settings.words[sw_skip_start_dialog], 1);
}

TEST_F(StartupDialog, ClicksPickRowsToggleBoxesAndPressButtons) {
  // The first argument picks the list: 0 for resolutions and 1 for detail, as the choices that
  // change show.
  startup_dialog_event(d, click_at(startup_dialog_row_rect(0, 1)));
  EXPECT_EQ(d.resolution_choice, 1);
  startup_dialog_event(d, click_at(startup_dialog_row_rect(1, 2)));
  EXPECT_EQ(d.detail_choice, 2);
  startup_dialog_event(d, click_at(startup_dialog_control_rect(focus_always)));
  EXPECT_EQ(d.always_start, 1);
  quit_flag = 0;
  startup_dialog_event(d, click_at(startup_dialog_control_rect(focus_ok)));
  EXPECT_EQ(d.result, 1);
  EXPECT_EQ(quit_flag, 0);
  EXPECT_EQ(settings.words[sw_window_width], 1024);
  // Entry 1 gives a width of 1024, and the chosen detail 2 makes OK set word 17 to 1.
  EXPECT_EQ(settings.words[sw_colour_depth], 1);
}

TEST_F(StartupDialog, WithoutAnyModeOkKeepsTheStoredSize) {
  display_mode_list.clear();
  init_startup_dialog(d);
  // With no modes the choice is -1, and OK leaves the stored width as it was.
  EXPECT_EQ(d.resolution_choice, -1);
  startup_dialog_ok(d);
  EXPECT_EQ(settings.words[sw_window_width], 1280);
}

TEST_F(StartupDialog, DrawsItsControlsInAKitWindow) {
  // A real window with a 2D renderer, so that draw_startup_dialog produces pixels that can be read
  // back.
  kit::window w(kit::renderer_2d, 0);
  ASSERT_TRUE(w.create(startup_dialog_width, startup_dialog_height, 32, true, "Druvel 2")) << w.last_error();
  d.focus = focus_resolution;
  w.set_view(0, 0, 0, 1, true);
  draw_startup_dialog(d);
  std::vector<uint8_t> rgba(static_cast<size_t>(startup_dialog_width) * startup_dialog_height * 4);
  ASSERT_TRUE(w.read_pixels(0, 0, startup_dialog_width, startup_dialog_height, rgba.data()));
  // Reads only the red byte of pixel (x, y), in rows of width x 4 bytes.
  auto at = [&](int x, int y) { return rgba[(static_cast<size_t>(y) * startup_dialog_width + x) * 4]; };
  // The chosen line is highlighted in blue; the list's other lines are white.
  const short_rect chosen = startup_dialog_row_rect(0, d.resolution_choice);
  const short_rect other = startup_dialog_row_rect(0, 0);
  // A blue highlight has little red, while white lines are near full red.
  EXPECT_LT(at(chosen.right - 4, chosen.top + 1), 80);
  EXPECT_GT(at(other.right - 4, other.top + 1), 240);
  // Text is drawn: the OK button holds dark pixels.
  const short_rect ok = startup_dialog_control_rect(focus_ok);
  int dark = 0;
  for (int y = ok.top + 3; y < ok.bottom - 3; ++y)
    for (int x = ok.left + 4; x < ok.right - 4; ++x) dark += at(x, y) < 60;
  EXPECT_GT(dark, 10);
  // The screenshot is written under the build directory for inspection by eye.
  const std::string out = std::string(DRUVEL_BINARY_DIR) + "/test_pictures";
  std::filesystem::create_directories(out);
  EXPECT_TRUE(
      test_support::save_window_png(w, startup_dialog_width, startup_dialog_height, out + "/startup_dialog.png"));
}

}  // namespace
