// The window manager: panel layout, drawing by kind and clicks offered from the top down.
#include "ui/windows.h"

#include <gtest/gtest.h>

#include <string>

#include "rules/combat.h"
#include "support/log_lines.h"
#include "support/world_fixtures.h"
#include "ui/events.h"
#include "ui/message_log.h"
#include "ui/panels.h"
#include "ui/program_entry.h"
#include "world/coordinates.h"
#include "world/party_record.h"
#include "world/stand_ins.h"
#include "world/utilities.h"

namespace {

point fake_mouse{0, 0};
point read_fake_mouse() { return fake_mouse; }

// A 1280 x 800 window in play with the panels at their starting places.
class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_world();
    set_mouse_point_source(read_fake_mouse);
    fake_mouse = point{0, 0};
    set_rect(window_rect, 0, 0, 1280, 800);
    game_area_rect = window_rect;
    init_window_slots();
    init_button_bar();
    init_scroll_bar(log_scroll_bar);
    game_mode = game_mode_exploring;
    ui_mode = ui_mode_idle;
    whole_map_view = 0;
    cutscene_running = 0;
    party.roster_panel[0] = 1, party.roster_panel[1] = 20, party.roster_panel[2] = 20;
    party.map_panel[0] = 1, party.map_panel[1] = 900, party.map_panel[2] = 20;
    party.console_shown = 1;
    stand_in_ui_calls.clear();
  }
  void TearDown() override {
    set_mouse_point_source(nullptr);
    whole_map_view = 0;
    cutscene_running = 0;
    ui_mode = ui_mode_idle;
    stand_in_ui_calls.clear();
  }

  // The slot holding the kind.
  static int16_t slot_of(int16_t kind) {
    for (int16_t i = 0; i < window_slot_count; ++i)
      if (window_slot_kind[i] == kind) return i;
    return -1;
  }
  static bool shown(int16_t kind) { return window_slot_visible[slot_of(kind)] > 0; }
  static short_rect rect(int16_t kind) { return window_slot_rect[slot_of(kind)]; }
  static bool called(const std::string& call) {
    for (const std::string& s : stand_in_ui_calls)
      if (s == call) return true;
    return false;
  }
};

TEST_F(Windows, UsableMembersStackUnderTheRosterHeaderAndADroppedOneClosesTheGap) {
  for (int16_t s = 0; s < 4; ++s) test_support::make_creature(s, 0, s);
  layout_hud_windows();
  ASSERT_TRUE(shown(0));
  const short_rect header = rect(0);
  EXPECT_EQ(header.left, 20);
  EXPECT_EQ(header.top, 20);
  EXPECT_EQ(header.bottom - header.top, 25);
  for (int16_t s = 0; s < 4; ++s) {
    ASSERT_TRUE(shown(static_cast<int16_t>(s + 1))) << "member " << s;
    const short_rect box = rect(static_cast<int16_t>(s + 1));
    EXPECT_EQ(box.left, header.left);
    EXPECT_EQ(box.top, header.bottom + 101 * s) << "member " << s;
    EXPECT_EQ(box.bottom - box.top, 101);
    EXPECT_EQ(box.right - box.left, 134);
  }
  for (int16_t k = 5; k <= 8; ++k) EXPECT_FALSE(shown(k)) << "empty party slot " << k - 1;

  creatures[1].presence = 1;  // left the party: no longer usable
  layout_hud_windows();
  EXPECT_FALSE(shown(2));
  EXPECT_EQ(rect(1).top, header.bottom);
  EXPECT_EQ(rect(3).top, header.bottom + 101) << "the third member moves up into the gap";
  EXPECT_EQ(rect(4).top, header.bottom + 202);

  party.roster_panel[0] = 0;  // the boxes folded away
  layout_hud_windows();
  for (int16_t k = 1; k <= 8; ++k) EXPECT_FALSE(shown(k));
  EXPECT_TRUE(shown(0));
}

TEST_F(Windows, HoldingTabHidesTheMapHeaderCentresABigMinimapAndHidesTheLog) {
  layout_hud_windows();
  EXPECT_TRUE(shown(10));
  EXPECT_TRUE(shown(11));
  EXPECT_TRUE(shown(16));
  EXPECT_EQ(rect(11).top, rect(10).bottom) << "the minimap hangs under its header";
  EXPECT_EQ(rect(11).right - rect(11).left, 279);

  whole_map_view = 1;
  party.map_panel[0] = 0;  // even with the minimap folded away
  layout_hud_windows();
  EXPECT_FALSE(shown(10));
  EXPECT_FALSE(shown(16));
  ASSERT_TRUE(shown(11));
  const short_rect m = rect(11);
  EXPECT_EQ(m.right - m.left, 512);
  EXPECT_EQ(m.bottom - m.top, 512);
  EXPECT_EQ((m.left + m.right) / 2, 640);
  EXPECT_EQ((m.top + m.bottom) / 2, 400);
}

TEST_F(Windows, ThePlacedRosterHeaderFollowsTheMouseClampedToTheGameArea) {
  test_support::make_creature(0, 0, 0);
  ui_mode = ui_mode_place_panel_second;
  struct place_case {
    point mouse;
    int16_t x, y;
  } cases[] = {
      {{500, 300}, 500, 300},
      {{5000, 300}, 1136, 300},  // game area right less 144
      {{-50, 300}, 12, 300},     // the bounds' left edge
      {{400, 790}, 400, 672},    // above the button bar: bottom - 103 - 25
      {{400, -40}, 400, 12},
  };
  for (const place_case& c : cases) {
    fake_mouse = c.mouse;
    layout_hud_windows();
    EXPECT_EQ(party.roster_panel[1], c.x) << c.mouse.x << "," << c.mouse.y;
    EXPECT_EQ(party.roster_panel[2], c.y) << c.mouse.x << "," << c.mouse.y;
    EXPECT_EQ(rect(0).left, c.x);
    EXPECT_FALSE(shown(1)) << "the boxes wait until the header is placed";
  }
  ui_mode = ui_mode_idle;
  fake_mouse = point{700, 700};
  layout_hud_windows();
  EXPECT_EQ(party.roster_panel[1], 400) << "placed: the mouse no longer moves it";
  EXPECT_TRUE(shown(1));
}

TEST_F(Windows, TheButtonBarTakesEveryClickOnItAndTheLogPanelOnlyItsScrollBar) {
  test_support::make_creature(0, 0, 0);
  for (int n = 0; n < 20; ++n) add_log_line("a line", 0);
  layout_hud_windows();
  update_button_bar();
  const short_rect bar = rect(15);
  EXPECT_EQ(bar.right - bar.left, 914);
  EXPECT_EQ(bar.left, (1280 - 914) / 2);
  EXPECT_EQ(bar.top, 800 - 93);
  // Between buttons 0 and 1 (x 59-60 of the bar lies in the gap at 59).
  const int16_t before = log_next_line;
  EXPECT_TRUE(click_windows(static_cast<int16_t>(bar.left + 59), static_cast<int16_t>(bar.top + 30), 0));
  EXPECT_EQ(log_next_line, before) << "nothing said";
  for (int16_t b = 0; b < button_count; ++b) EXPECT_EQ(button_flash[b], 0) << "nothing pressed";
  EXPECT_TRUE(stand_in_ui_calls.empty());

  const short_rect log_panel = rect(16);
  EXPECT_FALSE(click_windows(static_cast<int16_t>(log_panel.left + 100), static_cast<int16_t>(log_panel.top + 40), 0))
      << "the map gets clicks on the log's text";
  ASSERT_TRUE(log_scroll_bar.shown);
  EXPECT_EQ(log_scroll_bar.bar.left, log_panel.right - 20) << "the panel's placement of the bar stands";
  const int16_t pos = log_scroll_bar.position;
  EXPECT_TRUE(click_windows(static_cast<int16_t>(log_scroll_bar.up_arrow.left + 3),
                            static_cast<int16_t>(log_scroll_bar.up_arrow.top + 3), 0));
  EXPECT_EQ(log_scroll_bar.position, pos - 1);
}

TEST_F(Windows, ClicksGoToTheTopmostWindowThatTakesThem) {
  test_support::make_creature(0, 0, 0);
  layout_hud_windows();
  update_button_bar();
  const short_rect bar = rect(15);
  const short_rect journal_button = button_rects[4];
  const int16_t x = static_cast<int16_t>(bar.left + journal_button.left + 5);
  const int16_t y = static_cast<int16_t>(bar.top + journal_button.top + 5);

  // A confirm dialog over the whole window, but not in its mode: the click goes through.
  open_window(24, 1280, 800, 0, 0);
  EXPECT_TRUE(click_windows(x, y, 0));
  EXPECT_TRUE(called("open_journal_screen 0 3")) << "the bar below took it";
  EXPECT_FALSE(called("click_confirm_dialog -1"));

  // The medals screen takes every click: the bar below never sees it.
  stand_in_ui_calls.clear();
  ui_mode = ui_mode_idle;
  open_window(35, 1280, 800, 0, 0);
  EXPECT_TRUE(click_windows(x, y, 0));
  ASSERT_FALSE(stand_in_ui_calls.empty());
  EXPECT_EQ(stand_in_ui_calls.front().rfind("click_medals_screen", 0), 0u) << stand_in_ui_calls.front();
  EXPECT_FALSE(called("open_journal_screen 0 3"));

  // With the confirm dialog's mode on, it is the one above... but the medals lie higher.
  close_windows_of_kind(35);
  stand_in_ui_calls.clear();
  ui_mode = 20;
  EXPECT_TRUE(click_windows(x, y, 0));
  EXPECT_TRUE(called("click_confirm_dialog -1"));
}

TEST_F(Windows, AClickThroughTheEventCallbackPressesABarButton) {
  test_support::make_creature(0, 0, 0);
  layout_hud_windows();
  update_button_bar();
  const short_rect bar = rect(15);
  fake_mouse = point{bar.left + button_rects[6].left + 10, bar.top + button_rects[6].top + 10};
  kit::window_event e;
  e.type = 3;  // press, then release on the spot
  e.button = 1;
  handle_window_event(e);
  e.type = 2;
  handle_window_event(e);
  EXPECT_TRUE(called("open_game_menu 0"));
  EXPECT_EQ(button_flash[6], 30);
}

TEST_F(Windows, ACutSceneStopsThePanelsFromTakingClicks) {
  test_support::make_creature(0, 0, 0);
  layout_hud_windows();
  update_button_bar();
  cutscene_running = 1;
  const short_rect bar = rect(15);
  EXPECT_FALSE(click_windows(static_cast<int16_t>(bar.left + 20), static_cast<int16_t>(bar.top + 20), 0));
  const short_rect box = rect(1);
  EXPECT_FALSE(click_windows(static_cast<int16_t>(box.left + 60), static_cast<int16_t>(box.top + 60), 0));
  EXPECT_TRUE(stand_in_ui_calls.empty());
}

TEST_F(Windows, ScreensNotBuiltYetDrawAndClickQuietly) {
  test_support::make_creature(0, 0, 0);
  layout_hud_windows();
  const int16_t kinds[] = {20, 21, 24, 25, 26, 27, 29, 31, 32, 33, 35, 36, 37, 38, 39};
  const int16_t before = log_next_line;
  for (int16_t kind : kinds) {
    init_window_slots();
    open_window(kind, 600, 400, 0, 0);
    ui_mode = 18;  // the talk window stays while talking
    draw_windows();
    click_windows(640, 400, 0);
    EXPECT_TRUE(window_kind_open(kind)) << kind;
  }
  EXPECT_EQ(log_next_line, before);
}

TEST_F(Windows, TheTalkWindowClosesWhenItsModeHasGone) {
  open_window(31, 600, 400, 0, 0);
  ui_mode = ui_mode_idle;
  draw_windows();
  EXPECT_FALSE(window_kind_open(31));
}

TEST_F(Windows, TheTitleScreenHidesThePanelsButNotTheScreens) {
  layout_hud_windows();
  open_window(38, 600, 400, 0, 0);
  game_mode = game_mode_title;
  layout_hud_windows();
  for (int16_t i = 0; i < window_slot_count; ++i) {
    if (window_slot_kind[i] >= 0 && window_slot_kind[i] < 20) {
      EXPECT_EQ(window_slot_visible[i], 0) << i;
    }
  }
  EXPECT_TRUE(shown(38));
}

TEST_F(Windows, ButtonRectanglesAndTheScreenCentre) {
  EXPECT_EQ(button_rects[0].left, 13);
  EXPECT_EQ(button_rects[14].left, 854);
  EXPECT_EQ(button_rects[14].right, 900);
  EXPECT_EQ(button_rects[7].top, 13);
  EXPECT_EQ(button_rects[7].bottom, 59);
  set_rect(window_rect, 10, 20, 1290, 820);
  update_screen_center();
  EXPECT_EQ(screen_center.x, 650);
  EXPECT_EQ(screen_center.y, 420);
}

}  // namespace
