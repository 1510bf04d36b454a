// The medals screen: the medals of the settings file shown earned or not, secret medals' texts,
// opening and closing, and the screen drawn on both back ends.
#include "rules/medals.h"
#include "world/window_slots.h"
#include "world/game_window.h"
#include "world/mouseover.h"
#include "ui/medals_screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kit/keys.h"
#include "support/demo_world.h"
#include "support/screen_pictures.h"
#include "support/renderer_kinds.h"
#include "ui/events.h"
#include "ui/inventory_screen.h"
#include "ui/screen_layout.h"
#include "world/settings.h"
#include "ui/windows.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "world/utilities.h"

namespace {

// The point that read_fake_mouse hands back; SetUp installs that reader as the mouse source, so
// the hover box follows this value, which prepare moves onto medal 18's cell.
point fake_mouse{0, 0};
point read_fake_mouse() { return fake_mouse; }

class MedalsScreen : public ::testing::Test {
 protected:
  // Medal words live in the settings and survive a world reload, so SetUp clears every one of them
  // to start each test with no medal earned; TearDown clears them again and drops the fake mouse.
  void SetUp() override {
    ASSERT_TRUE(test_support::load_demo_world(1));
    init_window_slots();
    layout_play_screen();
    for (int n = 0; n < medal_count; ++n) settings.words[sw_first_medal + n] = 0;
    set_mouse_point_source(read_fake_mouse);
  }
  void TearDown() override {
    set_mouse_point_source(nullptr);
    for (int n = 0; n < medal_count; ++n) settings.words[sw_first_medal + n] = 0;
    test_support::unload_demo_world();
  }
  static std::vector<std::string> box_lines() {
    std::vector<std::string> lines;
    for (int i = 0; i <= mouseover_box.last_line; ++i) lines.push_back(mouseover_box.lines[i].text);
    return lines;
  }
};

// Each case writes the medal's word before describing it: secret medal 3 reads "Secret medal."
// until its word is 1, while medal 20, not secret, shows its text unearned.
TEST_F(MedalsScreen, SecretMedalsHideTheirDescriptionUntilEarned) {
  struct medal_case {
    int16_t medal;
    bool earned;
    std::vector<std::string> lines;
  } cases[] = {
      {3, false, {"Light Sleeper", "Secret medal."}},
      {3, true, {"Light Sleeper", "Woke before the night raiders reached the camp."}},
      {20, false, {"Miller's Apprentice", "Learned how the old mill grinds its grain."}},
  };
  short_rect r;
  set_rect(r, 0, 0, 64, 64);
  for (const medal_case& c : cases) {
    settings.words[sw_first_medal + c.medal] = c.earned ? 1 : 0;
    describe_medal(c.medal, r);
    EXPECT_EQ(box_lines(), c.lines) << "medal " << c.medal;
  }
  EXPECT_TRUE(medal_is_secret(14));
  EXPECT_FALSE(medal_is_secret(15));
}

TEST_F(MedalsScreen, AwardedMedalsOutliveANewGame) {
  award_medal(7);
  EXPECT_TRUE(medal_earned(7));
  // The settings words are not touched by the reload and SetUp does not rerun here, so medal 7
  // stays earned while 8 stays unearned.
  test_support::load_demo_world(1);  // a new game: the world is rebuilt, the settings stay
  EXPECT_TRUE(medal_earned(7));
  EXPECT_FALSE(medal_earned(8));
}

TEST_F(MedalsScreen, OpensOverTheTitleAndClosesOnOkOrAnyKey) {
  game_mode = game_mode_title;
  open_medals_screen(0, 0);
  EXPECT_EQ(ui_mode, ui_mode_medals);
  EXPECT_TRUE(window_kind_open(medals_window_kind));
  // (300, 300) lies away from the OK button, so the screen stays open.
  click_medals_screen(300, 300, -1);
  EXPECT_EQ(ui_mode, ui_mode_medals) << "a click away from OK";
  const point ok = rect_center(screen_ok_button_rect);
  click_medals_screen(static_cast<int16_t>(ok.x), static_cast<int16_t>(ok.y), -1);
  EXPECT_EQ(ui_mode, 0);
  EXPECT_FALSE(window_kind_open(medals_window_kind));
  open_medals_screen(0, 0);
  handle_key_command(kit::key_escape);
  EXPECT_EQ(ui_mode, 0);
}

// The brightness of a medal's cell on screen.
int cell_light(const std::vector<uint8_t>& shot, int width, const short_rect& window, int16_t medal) {
  // Sums R+G+B over the cell less a 16-pixel border and divides by a fixed 32*32, so the result is
  // a true mean only for 64-pixel cells; callers compare cells of one size, so the scale cancels.
  const short_rect& c = medal_cell_rects[medal];
  long sum = 0;
  for (int y = c.top + 16; y < c.bottom - 16; ++y)
    for (int x = c.left + 16; x < c.right - 16; ++x) {
      // Cell rects are relative to the window, so its top-left is added; each pixel is 4 bytes,
      // row-major at the shot's width.
      const size_t i = (static_cast<size_t>(y + window.top) * width + x + window.left) * 4;
      sum += shot[i] + shot[i + 1] + shot[i + 2];
    }
  return static_cast<int>(sum / (32 * 32));
}

TEST_F(MedalsScreen, TheSettingsFilesMedalsShowEarnedAlikeOnBothBackEnds) {
  constexpr int width = 800, height = 640;
  test_support::screen_steps steps;
  steps.set_up = [this] { SetUp(); };
  steps.prepare = [] {
    // Medals 0, 5, 18 and 29 are earned; the mouse goes 5 pixels inside medal 18's cell, offset by
    // the window's corner, so the box names that medal.
    for (int16_t n : {0, 5, 18, 29}) settings.words[sw_first_medal + n] = 1;
    open_medals_screen(0, 0);
    const short_rect w = get_window_rect(medals_window_kind);
    const short_rect& hovered = medal_cell_rects[18];
    fake_mouse = point{w.left + hovered.left + 5, w.top + hovered.top + 5};
  };
  steps.draw = [] {
    const short_rect w = get_window_rect(medals_window_kind);
    draw_medals_screen(w.left, w.top);
    ASSERT_GE(mouseover_box.last_line, 0);
    EXPECT_STREQ(mouseover_box.lines[0].text, "Hero") << "the hovered medal's name";
    EXPECT_STREQ(mouseover_box.lines[1].text, "Reached level 20.");
  };
  short_rect w{};
  // The window rect is saved before closing so cell_light can still place the cells in the shots
  // afterwards.
  steps.finish = [&w] {
    w = get_window_rect(medals_window_kind);
    close_medals_screen();
  };
  const test_support::screen_pictures shots =
      test_support::draw_on_both_back_ends("medals_screen", width, height, steps);
  ASSERT_TRUE(shots.error.empty()) << shots.error;
  // Each earned medal is compared with the one three away, which is not earned: 0 with 3, 5 with
  // 8, 18 with 21, and 29 with 26, since n + 3 would pass the last medal.
  for (int k = 0; k < 2; ++k)
    // Each earned face against an unearned one of the same shape (the shapes repeat every third).
    for (int16_t n : {0, 5, 18, 29})
      EXPECT_GT(cell_light(shots.shots[k], width, w, n),
                cell_light(shots.shots[k], width, w, static_cast<int16_t>(n < 27 ? n + 3 : n - 3)))
          << "earned medal " << n << " on " << test_support::renderer_name(test_support::both_renderers[k]);
  // Counts bytes, not pixels, differing by more than 8 between back ends; the bound is 800*640/100
  // = 5120.
  int off = 0;
  for (size_t i = 0; i < shots.shots[0].size(); ++i) off += std::abs(shots.shots[0][i] - shots.shots[1][i]) > 8;
  EXPECT_LT(off, width * height / 100);
}

}  // namespace
