// The loading screen, the choose-group screen and the story slides, and a new game played
// through the real screens from the title to the first zone.
#include "ui/story_screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "kit/keys.h"
#include "kit/window.h"
#include "render/effect_drawing.h"
#include "world/char_slots.h"
#include "rules/groups.h"
#include "rules/main_loop.h"
#include "support/demo_world.h"
#include "support/fake_clock.h"
#include "support/screen_pictures.h"
#include "support/world_fixtures.h"
#include "ui/character_screen.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "world/game_window.h"
#include "ui/screen_layout.h"
#include "world/settings.h"
#include "ui/title_screen.h"
#include "ui/widgets.h"
#include "ui/windows.h"
#include "world/party_record.h"
#include "world/utilities.h"
#include "world/window_slots.h"

namespace {

point fake_mouse{0, 0};
point read_fake_mouse() { return fake_mouse; }

kit::window_event input_event(int32_t type, int32_t button, int32_t key) {
  kit::window_event e;
  e.type = type;
  e.button = button;
  e.kit_key_code = key;
  return e;
}

class StoryScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test_support::load_demo_world(0));
    init_window_slots();
    layout_play_screen();
    set_default_keys(settings);
    set_rect(game_area_rect, 0, 0, 1024, 768);
    window_rect = game_area_rect;
    set_mouse_point_source(read_fake_mouse);
  }
  void TearDown() override {
    set_mouse_point_source(nullptr);
    test_support::unload_demo_world();
  }
  void press(int32_t code) {
    handle_window_event(input_event(6, 0, code));
    handle_window_event(input_event(7, 0, code));
  }
  void mouse_click(int x, int y) {
    fake_mouse = point{x, y};
    handle_window_event(input_event(3, 1, 0));
    handle_window_event(input_event(2, 1, 0));
  }
  // A click the window manager hands to a window: relative to its top-left corner.
  static point middle(const short_rect& r) { return rect_center(r); }
  // The party's companions (roles 10-14) in slots 1-5 with the party state given.
  void make_companions(int16_t state) {
    for (int16_t j = 0; j < 5; ++j) {
      creature_record& c = test_support::make_creature(static_cast<int16_t>(1 + j), 40, static_cast<int16_t>(10 + j));
      c.presence = state;
    }
  }
};

TEST_F(StoryScreens, ANewGameGoesFromTheTitleThroughCreationAndTheSlidesIntoTheFirstZone) {
  test_support::fake_clock clock(30000);
  game_mode = game_mode_title;
  title_timer = 512;
  for (int i = 0; i < 6; ++i)
    set_rect(title_button_rects[i], 488, static_cast<int16_t>(411 + 50 * i), 788, static_cast<int16_t>(449 + 50 * i));
  title_origin = point{-140, -180};

  // The title's New Game button, clicked with the mouse.
  mouse_click(488 - 140 + 20, 411 - 180 + 10);
  ASSERT_EQ(ui_mode, ui_mode_character_screen);
  ASSERT_EQ(character_screen_mode, 0);

  // The class and the portrait (the window manager hands these clicks to the screen), then the
  // name typed over the default one through the keyboard.
  click_character_screen(60, 48 + 106 + 40, -1);  // Stalker
  click_character_screen(540, 130, -1);           // Female
  EXPECT_EQ(character_screen.chosen_class, 1);
  EXPECT_EQ(std::string(character_name_field.text), default_char_names[6]);
  for (size_t i = 0; i < std::string(default_char_names[6]).size(); ++i) press(kit::key_backspace);
  for (char c : std::string("quill")) press(kit::key_a + (c - 'a'));
  EXPECT_EQ(std::string(character_name_field.text), "quill");
  press(kit::key_enter);
  EXPECT_FALSE(window_kind_open(character_window_kind));
  // The difficulty comes next.
  ASSERT_EQ(ui_mode, ui_mode_choice);
  ASSERT_EQ(choice_dialog_mode, choice_difficulty);

  // The difficulty dialog's Hard row opens the opening slides; Enter moves through all six.
  const point hard = middle(choice_line_rects[5]);
  click_choice_dialog(static_cast<int16_t>(hard.x), static_cast<int16_t>(hard.y), -1, false);
  EXPECT_EQ(party.difficulty, 2);
  EXPECT_FALSE(window_kind_open(choice_window_kind));
  ASSERT_EQ(ui_mode, ui_mode_story_slides);
  EXPECT_TRUE(window_kind_open(story_window_kind));
  for (int16_t id = 10; id <= 14; ++id) {
    EXPECT_EQ(story.id, id);
    press(kit::key_enter);
  }
  EXPECT_EQ(story.id, 15);
  press(kit::key_enter);  // the last slide creates the campaign and starts the game

  EXPECT_EQ(game_mode, game_mode_exploring);
  EXPECT_EQ(ui_mode, ui_mode_idle);
  EXPECT_FALSE(window_kind_open(story_window_kind));
  EXPECT_EQ(party.current_zone, 3);
  EXPECT_EQ(loading_art_number(), -1) << "the loading art is freed";
  const creature_record& pc = creatures[0];
  EXPECT_EQ(std::string(pc.name), "quill");
  EXPECT_EQ(pc.type, 6);
  EXPECT_EQ(pc.gender, 1);
  EXPECT_EQ(pc.role, 6) << "Stalker, second gender";
  EXPECT_EQ(pc.presence, 2);
  for (int16_t j = 0; j < 5; ++j) {
    const creature_record& c = creatures[1 + j];
    EXPECT_EQ(c.role, 10 + j);
    EXPECT_EQ(c.health, -1) << "companions wait away from the party";
  }
  EXPECT_GE(clock.slept(), 2000u);

  // Training the new character with a level point through the real screen.
  creatures[0].unspent_points = 1;
  creatures[0].banked_skill_points = 0;
  open_character_screen(1, 0, 0);
  const int16_t strength = get_stat(creatures[0], 0, true);
  const int16_t tracking = get_stat(creatures[0], skill_stat_at(1, 2), true);
  const point plus = middle(stat_plus_rects[0]);
  click_character_screen(static_cast<int16_t>(plus.x), static_cast<int16_t>(plus.y), -1);
  const point skill = middle(skill_square_rects[2]);
  click_character_screen(static_cast<int16_t>(skill.x), static_cast<int16_t>(skill.y), -1);
  press(kit::key_enter);
  EXPECT_EQ(ui_mode, ui_mode_idle);
  EXPECT_EQ(get_stat(creatures[0], 0, true), strength + 1);
  EXPECT_EQ(get_stat(creatures[0], skill_stat_at(1, 2), true), tracking + 1);

  // In town the companions stand by (party state 0); the mission asks for two of them.
  set_pc_presence(10, 0);
  set_pc_presence(11, 0);
  open_choose_group_screen(2, -1);
  ASSERT_EQ(ui_mode, ui_mode_choose_group);
  for (int16_t j : {0, 1}) {
    const point p = middle(group_candidate_rect(j));
    click_choose_group_screen(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), -1);
  }
  press(kit::key_enter);
  EXPECT_EQ(ui_mode, ui_mode_idle);
  for (int16_t slot : {1, 2}) {
    EXPECT_EQ(creatures[slot].presence, 2) << slot;
    EXPECT_EQ(creatures[slot].body.layer, creatures[0].body.layer);
  }
  EXPECT_EQ(creatures[3].presence, 1) << "an absent companion stays behind";
}

TEST_F(StoryScreens, TheGroupChoiceCountsChosenFixedAndUnavailableCandidates) {
  make_companions(0);
  creatures[4].presence = 1;  // candidate 3 is out of the party
  open_choose_group_screen(2, 0);
  EXPECT_EQ(group_choice[0], 2);
  const auto click_candidate = [](int16_t j) {
    const point p = rect_center(group_candidate_rect(j));
    click_choose_group_screen(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), -1);
  };
  click_candidate(3);
  EXPECT_EQ(group_choice[3], 0) << "an unavailable companion cannot be chosen";
  click_candidate(0);
  EXPECT_EQ(group_choice[0], 2) << "a fixed companion stays";
  click_candidate(1);
  click_candidate(2);
  EXPECT_EQ(group_choice[1], 1);
  EXPECT_EQ(group_choice[2], 0) << "two are enough";
  click_candidate(1);
  EXPECT_EQ(group_choice[1], 0) << "a second click lets the companion go";
  click_choose_group_screen(0, 0, 100);
  // Fewer than asked: the player confirms, and a Cancel comes back to the choice.
  EXPECT_EQ(ui_mode, ui_mode_confirm);
  EXPECT_TRUE(window_kind_open(confirm_window_kind));
  EXPECT_EQ(confirm_dialog_mode, confirm_travel_companions);
  EXPECT_EQ(confirm_dialog_creature, -1);
  EXPECT_EQ(dialog_return_mode, ui_mode_choose_group);
}

TEST_F(StoryScreens, WithNobodyToLeadTheChosenJoinWhereTheyStand) {
  // No main character and an empty group 0: the leader is missing, not party slot 0.
  make_companions(0);
  for (int16_t n = 0; n < party_slots; ++n) remove_char_from_all_groups(n);
  const point before = creatures[2].body.position;
  open_choose_group_screen(1, 1);
  click_choose_group_screen(0, 0, 100);
  EXPECT_EQ(ui_mode, ui_mode_idle);
  EXPECT_EQ(creatures[2].presence, 2);
  EXPECT_EQ(creatures[2].body.position.x, before.x);
  EXPECT_EQ(creatures[2].body.position.y, before.y);
}

TEST_F(StoryScreens, LoadingArtIsOneRollOfNineThenFortyInAHundredForTheWideOne) {
  struct art_case {
    int pick, wide;
    int16_t art;
  } cases[] = {{0, 40, 170}, {4, 40, 172}, {8, 100, 174}, {8, 39, 176}, {0, 0, 176}};
  for (const art_case& c : cases) {
    test_support::screen_pictures shot = test_support::draw_on_both_back_ends(
        320, 240, "loading_roll",
        [&c] {
          use_queued_rolls({c.pick, c.wide});
          set_rect(game_area_rect, 0, 0, 320, 240);
        },
        [&c] {
          draw_loading_screen(10, "Loading", "");
          EXPECT_EQ(loading_art_number(), c.art) << c.pick << " " << c.wide;
          free_loading_screen_art();
        });
    ASSERT_TRUE(shot.error.empty()) << shot.error;
  }
  use_random_rolls();
  // The wide art keeps its proportions when it has to shrink; the others are never scaled.
  set_rect(game_area_rect, 0, 0, 1024, 768);
  const short_rect wide = story_art_rect(176, 1400, 900);
  EXPECT_EQ(rect_width(wide), 1024);
  EXPECT_EQ(rect_height(wide), 658);
  EXPECT_EQ(wide.top, (768 - 658) / 2);
  const short_rect plain = story_art_rect(170, 1280, 720);
  EXPECT_EQ(rect_width(plain), 1280);
  EXPECT_EQ(plain.left, -128);
}

// Sparks still flying from play (a hint's, a button's) do not hang over the first slide: the
// slides clear them as they open, the ending's and the defeat's alike.
TEST_F(StoryScreens, SlidesOpenWithoutTheSparksOfThePlayBehindThem) {
  const auto sparks = [] {
    return std::any_of(std::begin(particle_table), std::end(particle_table),
                       [](const particle_record& p) { return record_in_use(p); });
  };
  for (int16_t id : {20, 4, 10}) {
    spawn_particles_in_rect(sized(400, 300, 200, 40), 15, 10, 10, 40, 6, 24, 9);
    ASSERT_TRUE(sparks());
    open_story_slideshow(id, 0);
    EXPECT_FALSE(sparks()) << "slides " << id;
    close_windows_of_kind(story_window_kind);
    ui_mode = ui_mode_idle;
  }
}

TEST_F(StoryScreens, OpeningSlidesStepThroughTheIdsAndDefeatReturnsToTheTitle) {
  open_story_slideshow(12, 171);
  click_story_slideshow(0, 0, 100);
  EXPECT_EQ(story.id, 13);
  game_mode = game_mode_exploring;
  open_story_slideshow(5, 174);
  EXPECT_EQ(ui_mode, ui_mode_story_slides);
  // A click above or left of the continue button does nothing; in its corner region it moves on.
  story.continue_button = sized(900, 700, 46, 46);
  click_story_slideshow(899, 760, -1);
  EXPECT_EQ(ui_mode, ui_mode_story_slides);
  click_story_slideshow(1000, 760, -1);
  EXPECT_EQ(ui_mode, ui_mode_idle);
  EXPECT_EQ(game_mode, game_mode_title);
  EXPECT_FALSE(window_kind_open(story_window_kind));
}

// The screens of the ending that have lines, each with its picture and lines.
std::vector<ending_screen> shown_screens(std::vector<int>* numbers) {
  std::vector<ending_screen> out;
  for (int s = 0; s < 40; ++s)
    if (s == 0 || story.ending[s].lines[0] >= 1) {
      out.push_back(story.ending[s]);
      numbers->push_back(s);
    }
  return out;
}

TEST_F(StoryScreens, TheEndingFollowsTheStoryFlags) {
  set_flag(sdf_row_campaign, 23, 0);
  set_flag(sdf_row_campaign, 24, 5);
  build_ending_screens();
  std::vector<int> numbers;
  const std::vector<ending_screen> shown = shown_screens(&numbers);
  const std::vector<int> wanted = {0, 1, 6, 9, 10, 11, 13, 14, 15, 16, 26, 27, 28, 29, 30, 32, 33, 34, 35, 36, 37, 38};
  EXPECT_EQ(numbers, wanted);
  EXPECT_EQ(story.ending[0].picture, 310);
  EXPECT_EQ(story.ending[9].picture, 314);
  EXPECT_EQ(story.ending[13].picture, 316);
  EXPECT_EQ(story.ending[14].picture, 318);
  EXPECT_EQ(story.ending[15].picture, 320);
  EXPECT_EQ(story.ending[16].picture, 320);
  EXPECT_EQ(story.ending[14].lines[0], 144);
  EXPECT_EQ(story.ending[14].lines[1], -1);
  EXPECT_EQ(story.ending[15].lines[0], 148);
  EXPECT_EQ(story.ending[15].lines[1], -1);
  EXPECT_EQ(story.ending[16].lines[0], 155);

  // C set, two of the special item and S = 316: V = 2, screen 22 closes the story.
  construct_party_record();
  set_flag(7, 20, 1);
  party.special_items[39] = 2;
  set_flag(sdf_row_campaign, 24, 1);
  build_ending_screens();
  EXPECT_EQ(story.ending[22].lines[0], 175);
  EXPECT_EQ(story.ending[22].lines[1], 177);
  EXPECT_EQ(story.ending[22].lines[2], 178);
  for (int s = 23; s < 40; ++s) EXPECT_EQ(story.ending[s].lines[0], -1) << s;
  // Moving on from screen 21 goes to 22, and past 22 back to the title.
  game_mode = game_mode_exploring;
  open_story_slideshow(20, 171);
  story.screen = 21;
  advance_story_slideshow();
  EXPECT_EQ(story.screen, 22);
  advance_story_slideshow();
  EXPECT_EQ(game_mode, game_mode_title);
}

TEST(StoryScreenPictures, LoadingGroupAndSlidesLookAlikeOnBothBackEnds) {
  struct picture_case {
    const char* name;
    std::function<void()> prepare, draw;
  } cases[] = {
      {"loading_screen",
       [] {
         use_queued_rolls({3, 90});
       },
       [] {
         draw_loading_screen(50, "Setting Blockage Arrays", "Hold the Tab key to see the whole map at once.");
         free_loading_screen_art();
       }},
      {"loading_screen_wide",
       [] {
         use_queued_rolls({0, 0});
       },
       [] {
         draw_loading_screen(75, "Loading First Area", "Creating a new campaign. Please be patient.");
         free_loading_screen_art();
       }},
      {"choose_group",
       [] {
         for (int16_t j = 0; j < 5; ++j) {
           creature_record& c =
               test_support::make_creature(static_cast<int16_t>(1 + j), 40, static_cast<int16_t>(10 + j));
           std::snprintf(c.name, sizeof c.name, "Friend %d", j + 1);
           c.presence = j == 4 ? 1 : 0;
         }
         open_choose_group_screen(2, 0);
         group_choice[2] = 1;
       },
       [] {
         const short_rect w = get_window_rect(choose_group_window_kind);
         draw_choose_group_screen(w.left, w.top);
       }},
      {"story_slide",
       [] {
         open_story_slideshow(10, 171);
         story.fade = 100;
       },
       [] {
         const short_rect w = get_window_rect(story_window_kind);
         draw_story_slideshow(w.left, w.top);
       }},
  };
  for (const picture_case& c : cases) {
    const test_support::screen_pictures shot =
        test_support::draw_on_both_back_ends(1024, 768, c.name, c.prepare, c.draw);
    ASSERT_TRUE(shot.error.empty()) << shot.error;
    EXPECT_GT(test_support::inked_pixels(shot.shots[0], 1024, 0, 0, 1024, 768), 100000) << c.name;
    EXPECT_LT(shot.mismatches, 1024 * 768 / 1000) << c.name;
  }
  use_random_rolls();
}

// Light pixels (the glyphs of outlined text) in the band from `from` to `to` pixels inside the
// rectangle's edges.
int light_pixels_in_band(const std::vector<uint8_t>& rgba, int width, const short_rect& r, int from, int to) {
  int n = 0;
  for (int y = r.top + from; y < r.bottom - from; ++y)
    for (int x = r.left + from; x < r.right - from; ++x) {
      const bool inner = x >= r.left + to && x < r.right - to && y >= r.top + to && y < r.bottom - to;
      const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      if (!inner && p[0] > 200 && p[1] > 200 && p[2] > 200) ++n;
    }
  return n;
}

// A slide's frame reaches 10 px into its box; its text keeps a clear margin inside that, on both
// back ends and for both the opening's box shapes.
TEST(StoryScreenPictures, SlideTextKeepsClearOfItsFrame) {
  for (int16_t id : {10, 12}) {
    short_rect box{};
    const test_support::screen_pictures shot = test_support::draw_on_both_back_ends(
        1024, 768, "story_slide_margin_" + std::to_string(id),
        [id] {
          open_story_slideshow(id, 171);
          story.fade = 100;
        },
        [&box] {
          const short_rect w = get_window_rect(story_window_kind);
          draw_story_slideshow(w.left, w.top);
          box = story.text_box;
        });
    ASSERT_TRUE(shot.error.empty()) << shot.error;
    for (int k = 0; k < 2; ++k) {
      EXPECT_GT(light_pixels_in_band(shot.shots[k], 1024, box, 20, 200), 100) << "no text, slide " << id;
      EXPECT_EQ(light_pixels_in_band(shot.shots[k], 1024, box, 10, 20), 0) << "slide " << id << ", back end " << k;
    }
  }
}

}  // namespace

namespace {

// The columns of the leftmost and rightmost light pixel in the rectangle, or {-1, -1}.
std::pair<int, int> light_columns(const std::vector<uint8_t>& rgba, int width, const short_rect& r) {
  std::pair<int, int> span{-1, -1};
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      if (p[0] <= 200 || p[1] <= 200 || p[2] <= 200) continue;
      if (span.first < 0 || x < span.first) span.first = x;
      span.second = std::max(span.second, x);
    }
  return span;
}

}  // namespace

// While the zone's sheets load ("Preparing Graphics") the loading screen's tip stands in the
// middle of its framed box, clear of the frame, on both back ends.
TEST(StoryScreenPictures, TheLoadingTipStandsCentredInItsBox) {
  short_rect box{};
  const test_support::screen_pictures shot = test_support::draw_on_both_back_ends(
      1024, 768, "loading_screen_tip",
      [] {
        use_queued_rolls({3, 90});
      },
      [&box] {
        draw_loading_screen(90, "Preparing Graphics", "Hold the Tab key to see the whole map at once.");
        box = loading_tip_box();
        free_loading_screen_art();
      });
  use_random_rolls();
  ASSERT_TRUE(shot.error.empty()) << shot.error;
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(light_pixels_in_band(shot.shots[k], 1024, box, 10, 20), 0) << "back end " << k;
    const auto [left, right] = light_columns(shot.shots[k], 1024, box);
    ASSERT_GE(left, 0) << "no tip, back end " << k;
    EXPECT_NEAR(left - box.left, box.right - 1 - right, 24) << "back end " << k;
  }
}
