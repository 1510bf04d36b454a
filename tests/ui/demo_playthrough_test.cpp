// The demo played as a player plays it: only mouse and keys through the event callback, the
// fake clock moving on between passes of the real main loop.
#include <gtest/gtest.h>

#include <SDL.h>

#include "kit/keys.h"
#include "support/player.h"
#include "ui/character_screen.h"
#include "ui/dialogs.h"
#include "ui/story_screens.h"
#include "ui/title_screen.h"
#include "ui/windows.h"
#include "world/party_record.h"
#include "world/utilities.h"

namespace {

// A title button's middle in window pixels.
point title_button(int i) {
  const short_rect& r = title_button_rects[i];
  return point{title_origin.x + (r.left + r.right) / 2, title_origin.y + (r.top + r.bottom) / 2};
}

TEST(DemoPlaythrough, TheTitleIntroGivesWayToAKeyAndQuitEndsTheGame) {
  test_support::player p;
  ASSERT_TRUE(p.ready());
  p.play_ms(1000);
  EXPECT_EQ(game_mode, game_mode_title);
  EXPECT_LT(title_timer, 256) << "the intro plays first";
  p.key(kit::kit_key_from_sdl_key(SDLK_SPACE));
  EXPECT_GE(title_timer, 256) << "a key skips the intro";
  p.play_ms(1500);
  EXPECT_TRUE(p.screenshot("playthrough_title"));
  const point quit = title_button(5);
  p.click(quit.x, quit.y);
  EXPECT_EQ(quit_flag, 1);
}

// A new game as a player starts one: New Game, the character accepted as offered, the first
// difficulty, the opening slides read through, and the party standing in the start zone.
TEST(DemoPlaythrough, ANewGameFromTheTitleReachesTheStartZone) {
  test_support::player p;
  ASSERT_TRUE(p.ready());
  p.key(kit::kit_key_from_sdl_key(SDLK_SPACE));
  p.play_ms(500);
  const point new_game = title_button(0);
  p.click(new_game.x, new_game.y);
  ASSERT_EQ(ui_mode, ui_mode_character_screen);
  EXPECT_TRUE(p.screenshot("playthrough_character_creation"));
  p.key(kit::key_enter);
  ASSERT_EQ(ui_mode, ui_mode_choice) << "the difficulty comes next";
  EXPECT_TRUE(p.screenshot("playthrough_difficulty"));
  // "Normal", the second of the four rows.
  const short_rect dialog = get_window_rect(27);
  p.click((dialog.left + dialog.right) / 2, dialog.top + 161);
  ASSERT_EQ(ui_mode, ui_mode_story_slides);
  for (int slide = 0; slide < 6 && ui_mode == ui_mode_story_slides; ++slide) {
    p.play_ms(500);
    p.key(kit::key_enter);
  }
  p.play_ms(2000);
  EXPECT_EQ(game_mode, game_mode_exploring);
  EXPECT_EQ(party.current_zone, 3);
  EXPECT_TRUE(p.screenshot("playthrough_start_zone"));
}

}  // namespace
