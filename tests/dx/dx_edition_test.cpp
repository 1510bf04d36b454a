#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/keys.h"
#include "kit/picture.h"
#include "kit/window.h"
#include "render/creature_drawing.h"
#include "render/sprite_cache.h"
#include "support/key_presses.h"
#include "support/map_canvas.h"
#include "support/opengl_use.h"
#include "support/saved_games.h"
#include "support/screen_pictures.h"
#include "world/edition.h"
#include "world/settings.h"
#include "ui/story_screens.h"
#include "world/definitions.h"
#include "world/party_record.h"
#include "rules/summoning.h"
#include "support/world_fixtures.h"
#include "world/creatures.h"
#include "rules/save_games.h"
#include "world/utilities.h"
#include "world/window_slots.h"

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

// The demo's winning ending (SDF(100,23) and SDF(100,24) at 0, the council's thanks in SDF(7,20)),
// read through with Enter as a player reads it: every press turns to a slide with words on it,
// one press for each of the slides its text library writes, and the last press returns to the
// title. The slide after 148 is this edition's own only in the ending state that shows 148;
// anywhere else it would be a slide with nothing on it, which a player counting slides takes
// for a press that was lost. Each slide is written under test_pictures.
TEST(DirectXEdition, EachEnterTurnsTheDemosEndingToASlideWithWords) {
  test_support::reset_world();
  test_support::map_canvas canvas(1024, 768, edition_renderer_kind());
  ASSERT_TRUE(canvas.ready()) << canvas.error();
  ASSERT_TRUE(canvas.use_demo_data());
  set_flag(sdf_row_campaign, 16, 1);
  set_flag(7, 20, 1);
  game_mode = game_mode_exploring;
  open_story_slideshow(20, 171);
  const std::string folder = std::string(DRUVEL_BINARY_DIR) + "/test_pictures";
  std::filesystem::create_directories(folder);
  std::vector<int> screens;
  for (int press = 0; press < 40 && ui_mode == ui_mode_story_slides; ++press) {
    screens.push_back(story.screen);
    story.fade = 100;
    canvas.clear();
    const short_rect w = get_window_rect(story_window_kind);
    draw_story_slideshow(w.left, w.top);
    EXPECT_TRUE(canvas.save_png(folder + "/dx_ending_slide_" + std::to_string(press) + ".png"));
    const std::vector<uint8_t> rgba = canvas.read_all();
    int light = 0;
    const short_rect& box = story.text_box;
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x) {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * 1024 + x) * 4];
        if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++light;
      }
    EXPECT_GT(light, 100) << "ending screen " << story.screen << " shows no words";
    test_support::press_key(kit::key_enter);
  }
  EXPECT_EQ(screens, (std::vector<int>{0, 1, 6, 9, 10, 11, 13, 16, 18, 19, 22}));
  EXPECT_EQ(game_mode, game_mode_title);
  test_support::reset_world();
}

// A game saved by the main edition carries its real thumbnail, but this edition's load screen
// draws no preview at all: where the preview would be, the screen shows its plain background.
TEST(DirectXEdition, AMainEditionSaveShowsNoPreviewOnTheLoadScreen) {
  const test_support::load_screen_shots shots = test_support::draw_load_screen_of_save(
      edition_renderer_kind(), "dx_load_screen_of_a_main_edition_save",
      [](int x, int y) { return (x / 32 + y / 32) % 2 ? 0x00F0E020u : 0x0020E0F0u; });
  ASSERT_TRUE(shots.error.empty()) << shots.error;
  const short_rect& r = shots.preview;
  // Pixels where the screen differs from its bare background, inside the preview's place or
  // outside it (the slot lines, the save's details, the buttons).
  int inside = 0, outside = 0;
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; ++x) {
      const size_t i = (static_cast<size_t>(y) * 1024 + x) * 4;
      if (std::memcmp(&shots.chosen[i], &shots.plain[i], 3) != 0) ++(point_in_rect(x, y, r) ? inside : outside);
    }
  EXPECT_EQ(inside, 0) << "no preview drawn";
  EXPECT_GT(outside, 5000) << "the rest of the screen drawn";
  EXPECT_GT(test_support::inked_fraction(shots.plain, 1024, r.left, r.top, r.right, r.bottom, 0, 0, 0), 0.5)
      << "the background there is not black, so a black preview would show";
}

// A creature type whose graphic asks for a recolouring is drawn exactly as with none, at every
// graphics quality: this edition loads each sheet once, as it is in the file.
TEST(DirectXEdition, ARecolouredCreatureTypeIsDrawnAsItsPlainSheetAtEveryQuality) {
  test_support::map_canvas canvas(400, 300, edition_renderer_kind());
  ASSERT_TRUE(canvas.ready()) << canvas.error();
  ASSERT_TRUE(canvas.use_demo_data());
  canvas.centre_on_tile(64, 64);
  canvas.explore_all(true);
  constexpr int16_t type = 1;
  creature_record& c = test_support::make_creature(9, type);
  c.health = c.max_health = 20;
  const graphic_template_record& t = graphic_templates[get_char_template(c)];
  place_map_body(c.body, 64 * 256 + 96, 64 * 256 + 96, 64, 64, t.icon_width, t.icon_height);
  update_char_screen_rect(c);
  const int16_t plain_coloradj = creature_types[type].graphic.coloradj;
  const int16_t previous_detail = settings.words[sw_graphics_detail];
  const auto drawn = [&](int16_t coloradj) {
    creature_types[type].graphic.coloradj = coloradj;
    reset_sprite_cache(false);
    canvas.clear();
    draw_creature(9, creature_draw_normal);
    return canvas.read_all();
  };
  for (int16_t detail : {0, 1, 2}) {
    settings.words[sw_graphics_detail] = detail;
    const std::vector<uint8_t> plain = drawn(0);
    EXPECT_GT(test_support::inked_pixels(plain, 400, 0, 0, 400, 300), 200) << "quality " << detail;
    for (const int16_t coloradj :
         {coloradj_invert, int16_t{coloradj_swap_red_blue | coloradj_brighten_green}, coloradj_grey})
      EXPECT_TRUE(drawn(coloradj) == plain) << "quality " << detail << ", coloradj " << coloradj;
  }
  canvas.save_png(std::string(DRUVEL_BINARY_DIR) + "/test_pictures/dx_recoloured_creature.png");
  settings.words[sw_graphics_detail] = previous_detail;
  creature_types[type].graphic.coloradj = plain_coloradj;
  test_support::reset_world();
}
