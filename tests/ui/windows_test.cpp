// The window manager: panel layout, drawing by kind and clicks offered from the top down.
#include "ui/windows.h"

#include <gtest/gtest.h>

#include <string>

#include "render/text.h"
#include "rules/combat.h"
#include "script/text_libraries.h"
#include "support/log_lines.h"
#include "support/world_fixtures.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/inventory_screen.h"
#include "ui/journal_screen.h"
#include "ui/medals_screen.h"
#include "world/message_log.h"
#include "ui/panels.h"
#include "world/game_window.h"
#include "world/coordinates.h"
#include "world/files.h"
#include "world/party_record.h"
#include "world/scroll_bar.h"
#include "world/utilities.h"
#include "world/window_slots.h"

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
  }
  void TearDown() override {
    set_mouse_point_source(nullptr);
    whole_map_view = 0;
    cutscene_running = 0;
    ui_mode = ui_mode_idle;
  }

  // The slot holding the kind.
  static int16_t slot_of(int16_t kind) {
    for (int16_t i = 0; i < window_slot_count; ++i)
      if (window_slot_kind[i] == kind) return i;
    return -1;
  }
  static bool shown(int16_t kind) { return window_slot_visible[slot_of(kind)] > 0; }
  static short_rect rect(int16_t kind) { return window_slot_rect[slot_of(kind)]; }
  // No screen or dialog opened: the interface is idle and no window of kinds 20-39 is up.
  static bool nothing_opened() {
    if (ui_mode != ui_mode_idle) return false;
    for (int16_t kind = 20; kind <= 39; ++kind)
      if (window_kind_open(kind)) return false;
    return true;
  }
  static bool quests_journal_open() {
    return window_kind_open(journal_window_kind) && ui_mode == 26 && journal_state.view == journal_view_quests;
  }
  // Moves the open window of the kind so that its own point `inside` lies on the screen point.
  static void place_window_under(int16_t kind, point inside, int16_t x, int16_t y) {
    short_rect& r = window_slot_rect[slot_of(kind)];
    const int16_t w = static_cast<int16_t>(r.right - r.left), h = static_cast<int16_t>(r.bottom - r.top);
    r.left = static_cast<int16_t>(x - inside.x);
    r.top = static_cast<int16_t>(y - inside.y);
    r.right = static_cast<int16_t>(r.left + w);
    r.bottom = static_cast<int16_t>(r.top + h);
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

// While Tab is held the compass labels stand beside the whole map's corners, clear of the big
// map itself and of every panel still shown (the roster in its usual top-left place), on the
// smallest screen and a wide one.
TEST_F(Windows, TheCompassLabelsOfTheWholeMapAreHiddenByNoPanel) {
  for (int16_t s = 0; s < 4; ++s) test_support::make_creature(s, 0, s);
  whole_map_view = 1;
  for (const point size : {point{1024, 600}, point{1024, 768}, point{1280, 800}}) {
    set_rect(window_rect, 0, 0, static_cast<int16_t>(size.x), static_cast<int16_t>(size.y));
    game_area_rect = window_rect;
    party.roster_panel[1] = 0, party.roster_panel[2] = 0;  // clamped to the top-left corner
    layout_hud_windows();
    // The big map itself lies under no other panel either (the bar steps aside on a short
    // screen, and stays where it is clear of the map).
    for (int16_t i = 0; i < window_slot_count; ++i) {
      if (window_slot_kind[i] >= 0 && window_slot_kind[i] != 11 && window_slot_visible[i] > 0) {
        EXPECT_FALSE(rects_overlap(rect(11), window_slot_rect[i]))
            << "the map under window kind " << window_slot_kind[i] << " at " << size.x << "x" << size.y;
      }
    }
    EXPECT_EQ(shown(15), size.y > 600) << "the bar at " << size.x << "x" << size.y;
    for (int16_t n = 0; n < 4; ++n) {
      const short_rect label = compass_label_rect(n);
      EXPECT_TRUE(rect_in_rect(label, game_area_rect)) << n;
      for (int16_t i = 0; i < window_slot_count; ++i)
        if (window_slot_kind[i] >= 0 && window_slot_visible[i] > 0) {
          EXPECT_FALSE(rects_overlap(label, window_slot_rect[i]))
              << "label " << n << " under window kind " << window_slot_kind[i] << " at " << size.x;
        }
    }
  }
}

// A roster panel moved beside where the whole map's "West" stands steps aside while Tab is held,
// boxes and all, rather than hide the word under a portrait; let go of Tab and it is back.
TEST_F(Windows, ARosterMovedBesideTheWholeMapStepsAsideWhileTabIsHeld) {
  for (int16_t s = 0; s < 2; ++s) test_support::make_creature(s, 0, s);
  for (const point size : {point{1024, 600}, point{1280, 800}, point{1920, 1080}}) {
    set_rect(window_rect, 0, 0, static_cast<int16_t>(size.x), static_cast<int16_t>(size.y));
    game_area_rect = window_rect;
    const short_rect west = compass_label_rect(0);
    party.roster_panel[1] = static_cast<int16_t>(west.left - 40), party.roster_panel[2] = west.top;
    whole_map_view = 1;
    layout_hud_windows();
    for (int16_t i = 0; i < window_slot_count; ++i) {
      if (window_slot_kind[i] < 0 || window_slot_visible[i] <= 0) continue;
      for (int16_t n = 0; n < 4; ++n) {
        EXPECT_FALSE(rects_overlap(compass_label_rect(n), window_slot_rect[i]))
            << "label " << n << " under window kind " << window_slot_kind[i] << " at " << size.x;
      }
    }
    whole_map_view = 0;
    layout_hud_windows();
    for (int16_t kind = 0; kind <= 2; ++kind) EXPECT_TRUE(shown(kind)) << kind << " at " << size.x;
  }
}

// The panels keep to the edges they lay nearer when the screen's size changes (the settings'
// game area) or a game saved at one size is loaded at another: the map panel at the top right
// stays at the top right, its minimap the size of the new screen, never in the middle of the
// scene where the old width left it; the roster stays at the top left.
TEST_F(Windows, ThePanelsKeepToTheirEdgesWhenTheScreenSizeChanges) {
  test_support::make_creature(0, 0, 0);
  struct change {
    point from, to;
  };
  const change changes[] = {{{1024, 600}, {1366, 768}}, {{1920, 1080}, {1024, 600}}, {{1280, 800}, {1920, 1080}}};
  for (const change& c : changes) {
    for (const bool by_loading : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.from.x << " x " << c.from.y << " to " << c.to.x << " x " << c.to.y
                                      << (by_loading ? ", a saved game loaded" : ", the screen changed"));
      test_support::reset_world();
      test_support::make_creature(0, 0, 0);
      init_window_slots();
      game_mode = game_mode_exploring;
      set_rect(window_rect, 0, 0, static_cast<int16_t>(c.from.x), static_cast<int16_t>(c.from.y));
      game_area_rect = window_rect;
      clear_party_record();  // a new game: the map panel at the top right of this window
      layout_hud_windows();
      const short_rect map_before = rect(11), roster_before = rect(0);
      const party_record saved = party;
      set_rect(window_rect, 0, 0, static_cast<int16_t>(c.to.x), static_cast<int16_t>(c.to.y));
      game_area_rect = window_rect;
      if (by_loading) {
        clear_party_record();  // a new game at the new size, then the old one loaded over it
        layout_hud_windows();
        party = saved;
      }
      layout_hud_windows();
      const short_rect map_after = rect(11), roster_after = rect(0);
      EXPECT_EQ(c.to.x - map_after.right, c.from.x - map_before.right) << "as far from the right edge as before";
      EXPECT_EQ(map_after.top, map_before.top) << "as far from the top";
      EXPECT_EQ(rect_width(map_after), c.to.y < 700 ? 147 : 279) << "the minimap sized for the new screen";
      EXPECT_TRUE(rect_in_rect(map_after, game_area_rect));
      EXPECT_EQ(roster_after.left, roster_before.left);
      EXPECT_EQ(roster_after.top, roster_before.top);
    }
  }
}

TEST_F(Windows, ThePlacedRosterHeaderFollowsTheMouseClampedToTheGameArea) {
  test_support::make_creature(0, 0, 0);
  ui_mode = ui_mode_place_roster_panel;
  struct place_case {
    point mouse;
    int16_t x, y;
  } cases[] = {
      {{500, 300}, 500, 300}, {{5000, 300}, 1136, 300},  // game area right less 144
      {{-50, 300}, 12, 300},                             // the bounds' left edge
      {{400, 790}, 400, 672},                            // above the button bar: bottom - 103 - 25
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
  EXPECT_TRUE(nothing_opened());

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
  EXPECT_TRUE(quests_journal_open()) << "the bar below took it";
  EXPECT_TRUE(window_kind_open(24)) << "the confirm dialog was left alone";
  close_journal_screen();
  EXPECT_EQ(ui_mode, ui_mode_idle);

  // The medals screen takes every click, in its mode or not: the bar below never sees it.
  ui_mode = ui_mode_idle;
  open_window(35, 1280, 800, 0, 0);
  EXPECT_TRUE(click_windows(x, y, 0));
  EXPECT_FALSE(window_kind_open(journal_window_kind));
  EXPECT_EQ(ui_mode, ui_mode_idle);
  // In its mode, with its OK button over the bar's journal button, the click closes the medals.
  ui_mode = ui_mode_medals;
  medals_return_mode = ui_mode_idle;
  place_window_under(35, point{screen_ok_button_rect.left + 5, screen_ok_button_rect.top + 5}, x, y);
  EXPECT_TRUE(click_windows(x, y, 0));
  EXPECT_FALSE(window_kind_open(35)) << "the medals screen took the click";
  EXPECT_FALSE(window_kind_open(journal_window_kind));
  EXPECT_EQ(ui_mode, ui_mode_idle);

  // With the confirm dialog's mode on, it is the one above: its Cancel button lies over the
  // journal button and the click cancels the question.
  ui_mode = ui_mode_confirm;
  confirm_dialog_mode = confirm_title_screen;
  dialog_return_mode = ui_mode_idle;
  place_window_under(24, point{258 + 5, 157 + 5}, x, y);  // the dialog's Cancel button
  EXPECT_TRUE(click_windows(x, y, 0));
  EXPECT_FALSE(window_kind_open(24)) << "the confirm dialog took the click";
  EXPECT_FALSE(window_kind_open(journal_window_kind));
  EXPECT_EQ(ui_mode, ui_mode_idle);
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
  EXPECT_EQ(ui_mode, ui_mode_game_menu);
  EXPECT_TRUE(window_kind_open(game_menu_window_kind));
  EXPECT_EQ(game_menu_variant, 0);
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
  EXPECT_TRUE(nothing_opened());
}

TEST_F(Windows, EveryScreenKindDrawsAndClicksQuietly) {
  // The screens read their texts from the demo data; a missing library would be reported once.
  const std::string saved_folder = data_folder;
  data_folder = std::string(DRUVEL_BINARY_DIR) + "/demo/Druvel 2 Files/";
  clear_text_library_tables();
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
    EXPECT_EQ(log_next_line, before) << kind << ": " << test_support::newest_log_line();
  }
  EXPECT_EQ(log_next_line, before);
  clear_text_library_tables();
  data_folder = saved_folder;
}

// A window is centred on the screen and shifted by its offsets; one larger than the screen
// keeps its top left corner on it, so its heading stays in view.
TEST_F(Windows, AWindowIsCentredUnlessItIsLargerThanTheScreen) {
  struct window_case {
    int16_t screen_w, screen_h, width, height, dx, dy;
    short_rect expected;
  };
  const window_case cases[] = {
      {1280, 800, 600, 400, 0, 0, {200, 340, 600, 940}}, {1280, 800, 600, 400, 10, -20, {180, 350, 580, 950}},
      {1024, 600, 1020, 760, 0, 0, {0, 2, 760, 1022}},  // the travel map on the smallest screen
      {1024, 600, 1100, 400, 0, 0, {100, 0, 500, 1100}}, {1280, 800, 1020, 760, 0, 0, {20, 130, 780, 1150}},
  };
  for (const window_case& c : cases) {
    set_rect(window_rect, 0, 0, c.screen_w, c.screen_h);
    init_window_slots();
    open_window(24, c.width, c.height, c.dx, c.dy);
    const short_rect r = get_window_rect(24);
    EXPECT_EQ(r.top, c.expected.top) << c.screen_w << "x" << c.screen_h << " " << c.width << "x" << c.height;
    EXPECT_EQ(r.left, c.expected.left) << c.screen_w << "x" << c.screen_h << " " << c.width << "x" << c.height;
    EXPECT_EQ(r.bottom, c.expected.bottom);
    EXPECT_EQ(r.right, c.expected.right);
  }
}

// In play a dialog that fits above the button bar ends there rather than over the bar's faces
// (the game menu and the ability list on a 600-high screen); one too tall for that, or one on a
// screen with room, stays centred.
TEST_F(Windows, ADialogWithRoomAboveTheBarEndsAtItsTop) {
  test_support::make_creature(0, 0, 0);
  struct bar_case {
    int16_t screen_h, height, top;
  };
  const bar_case cases[] = {{600, 467, 40}, {600, 586, 7}, {600, 202, 199}, {800, 467, 166}, {768, 467, 150}};
  for (const bar_case& c : cases) {
    set_rect(window_rect, 0, 0, 1024, c.screen_h);
    game_area_rect = window_rect;
    init_window_slots();
    layout_hud_windows();
    open_window(26, 440, c.height, 0, 0);
    const short_rect r = get_window_rect(26);
    EXPECT_EQ(r.top, c.top) << c.height << " high on a 1024x" << c.screen_h << " screen";
    EXPECT_EQ(r.bottom - r.top, c.height);
    if (c.height < c.screen_h - 93) {
      EXPECT_LE(r.bottom, rect(15).top) << "over the bar";
    }
  }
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
