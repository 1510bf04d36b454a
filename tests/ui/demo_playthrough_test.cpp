// The demo played as a player plays it: only mouse and keys through the event callback, the
// fake clock moving on between passes of the real main loop.
#include <gtest/gtest.h>

#include <SDL.h>

#include "kit/keys.h"
#include "support/player.h"
#include "ui/title_screen.h"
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

}  // namespace
