#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "kit/picture.h"
#include "kit/window.h"
#include "support/opengl_use.h"
#include "ui/edition.h"
#include "ui/story_screens.h"
#include "world/party_record.h"
#include "rules/summoning.h"
#include "support/world_fixtures.h"
#include "world/creatures.h"
#include "world/save_games.h"
#include "world/utilities.h"

// This executable links the DirectX edition, so the edition calls answer as druvel2_dx does.

TEST(DirectXEdition, AnswersAsTheEditionForFailingOpenGLDrivers) {
  EXPECT_EQ(edition_renderer_kind(), kit::renderer_2d);
  EXPECT_FALSE(edition_sprite_colour_variants());
}

// Opens the window the way the program does, with the edition's renderer kind, draws and
// shows a frame; exits 0 when no OpenGL context was made and no OpenGL driver was loaded.
void open_edition_window_then_exit() {
  {
    kit::window w(edition_renderer_kind());
    if (!w.create(320, 200, 32, true, "Druvel 2: The Sundering")) std::exit(3);
    w.set_default_view();
    w.set_view(0, 0, 0, 1, true);
    const uint32_t pixels[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};
    kit::picture p;
    if (!p.load_pixels(pixels, 2, 2)) std::exit(4);
    p.blit_stretched(0, 0, 2, 2, 10, 10, 50, 50, 1);
    w.flip();
  }
  std::exit(test_support::graphics_driver_loaded() ? 1 : 0);
}

TEST(DirectXEditionDeathTest, ItsWindowNeverTouchesOpenGL) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: nothing loaded before
  EXPECT_EXIT(open_edition_window_then_exit(), ::testing::ExitedWithCode(0), "");
}

// This edition reads no pixels for save thumbnails: they are black, and so is every preview.
TEST(DirectXEdition, SaveThumbnailsAndPreviewsAreBlack) {
  std::memset(current_save_header.thumbnail, 0x5A, sizeof current_save_header.thumbnail);
  capture_save_thumbnail();
  for (uint32_t p : current_save_header.thumbnail) ASSERT_EQ(p, 0u);

  current_save_header.thumbnail[7] = 0x00FF8040u;  // a main-edition save's picture is not shown
  make_save_preview(current_save_header);
  const uint32_t* preview = save_preview_array();
  for (int n = 0; n < 256 * 256; ++n) ASSERT_EQ(preview[n], 0xFF000000u) << n;
  free_save_preview();
}

// This edition's summoned spirits gain only the raw training in attack; the title shows the
// edition's notice; the winning ending always shows a second slide after 148.
TEST(DirectXEdition, SpiritsTitleAndEndingDiffer) {
  test_support::reset_world();
  game_mode = game_mode_exploring;
  const auto bonus = [](int16_t summoner, int16_t training) {
    test_support::place_creature(summoner, (10 + 10 * summoner) * 256, 2560, 0, 0);
    const int16_t pet = create_summoned_char(summoner, 3, 5, 181, training);
    EXPECT_GE(pet, 0);
    return pet < 0 ? 0 : creatures[pet].attack_bonus;
  };
  EXPECT_EQ(bonus(1, 2) - bonus(0, 0), 2);
  game_mode = game_mode_title;

  EXPECT_STREQ(edition_title_notice(),
               "This is the DirectX version of Druvel 2. Only use this if the regular (OpenGL) "
               "version doesn't work.");
  EXPECT_TRUE(edition_title_art_cut_to_4());
  EXPECT_FALSE(edition_shows_save_preview());
  EXPECT_EQ(edition_ending_slide_after_148(0), 149);
  EXPECT_EQ(edition_ending_slide_after_148(1), 150);
  EXPECT_EQ(edition_ending_slide_after_148(2), 149);
}

// The winning ending in its last state (SDF(100,24) = 5) with SDF(100,23) = 0: slides 148 and
// 149 in this edition (the main edition shows 148 alone).
TEST(DirectXEdition, TheLastEndingStateShowsTwoSlidesWithoutTheFlag) {
  test_support::reset_world();
  party.stuff_done_flags[sdf_row_campaign][24] = 5;
  party.stuff_done_flags[sdf_row_campaign][23] = 0;
  build_ending_screens();
  EXPECT_EQ(story.ending[15].picture, 320);
  EXPECT_EQ(story.ending[15].lines[0], 148);
  EXPECT_EQ(story.ending[15].lines[1], 149);
  test_support::reset_world();
}
