// Character creation, training and the statistics view.
#include "ui/character_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kit/image.h"
#include "render/sprite_cache.h"
#include "rules/experience.h"
#include "world/char_slots.h"
#include "rules/groups.h"
#include "render/draw.h"
#include "support/demo_world.h"
#include "support/map_canvas.h"
#include "world/mouseover.h"
#include "world/game_window.h"
#include "support/screen_pictures.h"
#include "support/world_fixtures.h"
#include "world/creatures.h"
#include "ui/dialogs.h"
#include "world/hint_state.h"
#include "ui/screen_buttons.h"
#include "ui/screen_layout.h"
#include "ui/widgets.h"
#include "ui/windows.h"
#include "world/party_record.h"
#include "world/utilities.h"
#include "world/window_slots.h"

namespace {

// Skill statistics of the Duelist (class 0) by position.
int16_t duelist_skill(int16_t position) { return skill_stat_at(0, position); }

point centre(const short_rect& r) { return rect_center(r); }
void click_at(const short_rect& r) {
  const point p = centre(r);
  click_character_screen(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), -1);
}

class CharacterScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test_support::load_demo_world(3));
    init_window_slots();
    layout_play_screen();
    for (int16_t n = 0; n < 3; ++n) {
      creatures[n].role = n == 0 ? 0 : static_cast<int16_t>(9 + n);
      for (int16_t& p : creatures[n].bonus_picks) p = -1;
    }
    rebuild_party_group();
  }
  void TearDown() override { test_support::unload_demo_world(); }

  // Opens training on slot 0 at the level with unspent and banked points.
  void train(int16_t level, int16_t unspent, int16_t banked = 0) {
    creature_record& c = creatures[0];
    c.level = level;
    c.unspent_points = unspent;
    c.banked_skill_points = banked;
    open_character_screen(1, 0, 0);
    ASSERT_EQ(ui_mode, ui_mode_character_screen);
  }
  // Spends every attribute point on Strength, reaching the skill step when no pick is due.
  void spend_attributes() {
    while (character_screen.attribute_points > 0) click_at(stat_plus_rects[0]);
  }
  int16_t raw(int16_t stat) const { return get_stat(creatures[0], stat, true); }
};

TEST_F(CharacterScreen, TrainingOpensWithTheLevelPointsAndTheSpecializationsDue) {
  struct due_case {
    int16_t level, picks_made, due;
  } cases[] = {{4, 0, 0}, {5, 0, 1}, {16, 0, 2}, {16, 1, 1}, {16, 2, 0}, {26, 0, 3}, {26, 2, 1}};
  for (const due_case& c : cases) {
    SetUp();
    for (int16_t i = 0; i < c.picks_made; ++i) creatures[0].bonus_picks[i] = 0;
    train(c.level, 2, 1);
    EXPECT_EQ(character_screen.picks_due, c.due) << "level " << c.level << ", picks " << c.picks_made;
    EXPECT_EQ(character_screen.attribute_points, 2);
    EXPECT_EQ(character_screen.skill_points, 5) << "one banked plus two per level point";
    EXPECT_EQ(creatures[0].unspent_points, 0);
    EXPECT_EQ(creatures[0].banked_skill_points, 0);
    close_character_screen(true);
    EXPECT_EQ(creatures[0].unspent_points, 2) << "Cancel gives the points back";
    EXPECT_EQ(creatures[0].banked_skill_points, 1);
  }
}

TEST_F(CharacterScreen, AttributesRiseAndFallAboveWhereTheyStartedThenTheSpecializationComes) {
  train(16, 2);
  const int16_t strength = raw(0);
  click_at(stat_minus_rects[0]);
  EXPECT_EQ(raw(0), strength) << "nothing to take back yet";
  click_at(stat_plus_rects[0]);
  click_at(stat_minus_rects[0]);
  EXPECT_EQ(raw(0), strength);
  EXPECT_EQ(character_screen.attribute_points, 2);
  click_at(stat_plus_rects[1]);
  click_at(stat_plus_rects[1]);
  EXPECT_EQ(character_screen.step, 1);
  EXPECT_EQ(std::string(character_screen.instruction),
            "Now choose a specialization (to the lower left). This will increase the skills in the left column, the "
            "center column, or the right column.");
  // Two picks are due at level 16: the power column, then the battle column.
  const short_rect power = sized(41 + 64, 448, 46, 46);
  const short_rect battle = sized(41, 448, 46, 46);
  click_at(power);
  EXPECT_EQ(character_screen.step, 1);
  click_at(battle);
  EXPECT_EQ(creatures[0].bonus_picks[0], 1);
  EXPECT_EQ(creatures[0].bonus_picks[1], 0);
  EXPECT_EQ(character_screen.step, 2);
  EXPECT_EQ(std::string(character_screen.instruction),
            "Now spend two points to increase your skills (to the right). Select a skill to increase it. The first "
            "time you train a skill it costs two points.");
}

TEST_F(CharacterScreen, SkillsCostTwoFirstAndFollowTheirPrerequisites) {
  train(2, 3);  // six skill points, no specialization due
  spend_attributes();
  ASSERT_EQ(character_screen.step, 2);
  EXPECT_FALSE(can_raise_skill(5, duelist_skill(5), true)) << "position 5 waits on positions 2 and 3";
  EXPECT_EQ(std::string(character_screen.instruction),
            "You can't train in this skill until you increase the skills that lead up to it.");
  click_at(skill_square_rects[2]);
  EXPECT_EQ(raw(duelist_skill(2)), 1);
  EXPECT_EQ(character_screen.skill_points, 4);
  EXPECT_EQ(std::string(character_screen.instruction),
            "You spend two skill points to train this skill for the first time.");
  click_at(skill_square_rects[2]);
  EXPECT_EQ(character_screen.skill_points, 3);
  EXPECT_EQ(std::string(character_screen.instruction), "You spend a skill point to improve this skill.");
  EXPECT_FALSE(can_raise_skill(5, duelist_skill(5), false)) << "position 3 is still untrained";
  click_at(skill_square_rects[3]);
  EXPECT_EQ(character_screen.skill_points, 1);
  click_at(skill_square_rects[4]);
  EXPECT_EQ(std::string(character_screen.instruction), "You need two points to buy the first level of a skill.");
  EXPECT_EQ(raw(duelist_skill(4)), 0);
  // Position 5 now lies below both 2 (at 2) and 3 (at 1), but one point buys no first level.
  EXPECT_FALSE(can_raise_skill(5, duelist_skill(5), false));
  // Lowering: 2 back to 1 refunds one point, 3 back to 0 refunds two.
  click_at(skill_box_rects[2]);
  EXPECT_EQ(character_screen.skill_points, 2);
  click_at(skill_box_rects[3]);
  EXPECT_EQ(character_screen.skill_points, 4);
  EXPECT_EQ(raw(duelist_skill(3)), 0);
}

TEST_F(CharacterScreen, ASkillJustAboveHoldsTheOneBelowItUp) {
  train(2, 3);
  spend_attributes();
  for (int16_t p : {2, 3}) {
    click_at(skill_square_rects[p]);
    click_at(skill_square_rects[p]);
  }
  EXPECT_EQ(raw(duelist_skill(2)), 2);
  EXPECT_EQ(raw(duelist_skill(3)), 2);
  creatures[0].stats[duelist_skill(5)] = 2;  // trained as far as both skills below it allow
  EXPECT_FALSE(can_lower_skill(2, duelist_skill(2), true));
  EXPECT_EQ(std::string(character_screen.instruction),
            "You can't lower this skill until you lower one of the skills just above it.");
  click_at(skill_box_rects[3]);
  EXPECT_EQ(raw(duelist_skill(3)), 2) << "position 5 holds position 3 up too";
  creatures[0].stats[duelist_skill(5)] = 1;
  EXPECT_TRUE(can_lower_skill(2, duelist_skill(2), false));
}

TEST_F(CharacterScreen, OkWaitsForThePointsBanksOneLeftOverAndCancelRestores) {
  train(2, 1, 1);  // three skill points
  const int16_t strength = raw(0);
  click_character_screen(0, 0, 100);
  EXPECT_EQ(
      std::string(character_screen.instruction),
      "You haven't finished training this character yet. Press the Cancel button if you want to do training later.");
  spend_attributes();
  click_at(skill_square_rects[0]);  // two points: one left over
  click_character_screen(0, 0, 100);
  EXPECT_EQ(ui_mode, ui_mode_idle);
  EXPECT_EQ(creatures[0].banked_skill_points, 1);
  EXPECT_EQ(raw(0), strength + 1);
  // Escape while training puts everything back.
  creatures[0].unspent_points = 1;
  const creature_record before = creatures[0];
  open_character_screen(1, 0, 0);
  spend_attributes();
  click_at(skill_square_rects[1]);
  EXPECT_EQ(raw(duelist_skill(1)), 1);
  click_character_screen(0, 0, 101);
  EXPECT_EQ(ui_mode, ui_mode_idle);
  EXPECT_EQ(std::memcmp(before.stats, creatures[0].stats, sizeof before.stats), 0);
  EXPECT_EQ(creatures[0].unspent_points, 1);
  EXPECT_EQ(creatures[0].banked_skill_points, 1);
}

TEST_F(CharacterScreen, PointsNoSkillCanTakeDoNotHoldTheScreenOpen) {
  // Every skill at its cap or waiting on a prerequisite at the cap: positions 0-4 are full and
  // the rest stand level with what leads up to them.
  for (int16_t p = 0; p < 13; ++p) creatures[0].stats[duelist_skill(p)] = p <= 1 ? 4 : 8;
  train(2, 2);
  spend_attributes();
  EXPECT_EQ(character_screen.skill_points, 4);
  click_character_screen(0, 0, 100);
  EXPECT_EQ(ui_mode, ui_mode_idle) << character_screen.instruction;
  EXPECT_EQ(creatures[0].banked_skill_points, 4) << "kept for a later training";
}

TEST_F(CharacterScreen, CreationNamesFollowClassAndGenderUntilThePlayerTypes) {
  open_character_screen(0, 0, 0);
  EXPECT_EQ(std::string(creatures[0].name), default_char_names[0]);
  EXPECT_EQ(creatures[1].type, -1) << "every party slot starts empty";
  click_at(sized(40, 52 + 106 * 3, 60, 60));  // Sorcerer
  EXPECT_EQ(character_screen.chosen_class, 3);
  EXPECT_EQ(creatures[0].type, 16);
  EXPECT_EQ(std::string(character_name_field.text), default_char_names[3]);
  click_at(sized(490, 118, 130, 28));  // Female
  EXPECT_EQ(creatures[0].gender, 1);
  EXPECT_EQ(std::string(character_name_field.text), default_char_names[8]);
  EXPECT_EQ(character_screen.previous_role, 3);
  set_text_field_text(character_name_field, "Quill");
  click_at(sized(34, 50, 72, 72));  // Duelist
  EXPECT_EQ(std::string(character_name_field.text), "Quill") << "a typed name stays";
  EXPECT_EQ(creatures[0].type, 1);

  struct name_case {
    const char* name;
    const char* refusal;
  } cases[] = {
      {"Q", "Welcome to Druvel! The name you have selected is too short. Make it longer and press the 'OK' button."},
      {" Quill", "Welcome to Druvel! Your name can't start with a space. Fix this and press the 'OK' button."},
      {"Quill ", "Welcome to Druvel! Your name can't end with a space. Fix this and press the 'OK' button."}};
  for (const name_case& c : cases) {
    set_text_field_text(character_name_field, c.name);
    click_character_screen(0, 0, 100);
    EXPECT_EQ(std::string(character_screen.instruction), c.refusal);
    EXPECT_EQ(ui_mode, ui_mode_character_screen);
  }
  party.coins = 5;
  set_text_field_text(character_name_field, "Quillandrianne Long");
  click_character_screen(0, 0, 100);
  EXPECT_FALSE(window_kind_open(character_window_kind));
  EXPECT_EQ(std::string(creatures[0].name), "Quillandrianne L") << "cut to sixteen characters";
  EXPECT_NE(party.coins, 5) << "the party record is cleared for the new game";
  // The difficulty comes next, over an idle world.
  EXPECT_EQ(ui_mode, ui_mode_choice);
  EXPECT_TRUE(window_kind_open(choice_window_kind));
  EXPECT_EQ(choice_dialog_mode, choice_difficulty);
  EXPECT_EQ(choice_dialog_value, 0);
  EXPECT_EQ(choice_return_mode, ui_mode_idle);
}

// OK and Cancel stand where every full-window screen has them (the settings, the save screen):
// OK in the bottom right corner, Cancel just left of it. A click on each place does what the
// button there says, in creation and in training.
TEST_F(CharacterScreen, OkAndCancelStandWhereEveryFullWindowScreenHasThem) {
  const short_rect ok = ok_button_rect(), cancel = cancel_button_rect();
  EXPECT_EQ(ok.left, 622);
  EXPECT_EQ(cancel.right, ok.left) << "Cancel stands just left of OK";
  // Creation: Cancel leaves without a new game, OK goes on to the difficulty.
  open_character_screen(0, 0, 0);
  click_at(cancel_button_rect());
  EXPECT_FALSE(window_kind_open(character_window_kind));
  EXPECT_FALSE(window_kind_open(choice_window_kind)) << "Cancel went on to the difficulty";
  open_character_screen(0, 0, 0);
  click_at(ok_button_rect());
  EXPECT_FALSE(window_kind_open(character_window_kind));
  EXPECT_TRUE(window_kind_open(choice_window_kind)) << "OK did not go on to the difficulty";
  close_choice_dialog();
  // Training: Cancel gives the points back; OK with points left refuses and stays.
  creatures[0].role = 0;
  train(2, 1);
  click_at(ok_button_rect());
  EXPECT_TRUE(window_kind_open(character_window_kind)) << "OK closed training with points to spend";
  click_at(cancel_button_rect());
  EXPECT_FALSE(window_kind_open(character_window_kind));
  EXPECT_EQ(creatures[0].unspent_points, 1) << "Cancel gives the points back";
}

TEST_F(CharacterScreen, ThePartyOrderMovesOutsideCombatOnly) {
  open_character_screen(3, 0, 0);
  click_at(sized(238, 200, 50, 18));  // Up: nobody before the first member
  EXPECT_EQ(creatures[0].role, 0);
  click_at(sized(292, 200, 60, 18));  // Down
  EXPECT_EQ(creatures[1].role, 0);
  EXPECT_EQ(character_screen_char, 1) << "the screen follows the member";
  game_mode = game_mode_combat;
  click_at(sized(238, 200, 50, 18));
  EXPECT_EQ(creatures[1].role, 0);
  EXPECT_EQ(std::string(character_screen.instruction), "You can't change the party order during combat.");
  click_character_screen(0, 0, 101);
  EXPECT_EQ(ui_mode, ui_mode_idle);
}

// The training hints belong to a level gained: the statistics of a character with nothing to
// train show none and leave them as they were; after a level up they show while training.
TEST_F(CharacterScreen, TheTrainingHintsShowOnlyAfterALevelGained) {
  open_character_screen(3, 0, 0);
  EXPECT_FALSE(first_hint_box_shown());
  for (int16_t n = 20; n <= 27; ++n) EXPECT_EQ(get_flag(sdf_row_hints, n), 0) << n;
  click_character_screen(0, 0, 101);
  level_up_char(creatures[0]);
  ASSERT_EQ(get_flag(sdf_row_hints, 20), 1);
  open_character_screen(1, 0, 0);
  EXPECT_TRUE(first_hint_box_shown());
}

TEST_F(CharacterScreen, TheTitleOfTheMainCharacterAsksForANewName) {
  open_character_screen(3, 0, 0);
  click_character_screen(300, 20, -1);
  EXPECT_EQ(ui_mode, ui_mode_text_entry);
  EXPECT_TRUE(window_kind_open(text_entry_window_kind));
  EXPECT_EQ(text_entry_mode, text_entry_character_name);
  EXPECT_EQ(text_entry_slot, 0);
  EXPECT_EQ(dialog_return_mode, ui_mode_character_screen) << "the name goes back to this screen";
}

// Every number of training and the statistics says what it is. The resistances' percentages,
// the specializations' counts and the skill tree's "+" counts have no words of their own in the
// drawing: the background picture (graphic 129) carries them, words beside each resistance
// cell, over the specialization icons and over the tree's three columns. Creation, which shows
// none of those numbers, stands on the plain window.
TEST_F(CharacterScreen, TheTrainingBackgroundLabelsWhatTheScreenCounts) {
  const kit::image_rgba& art = test_support::demo_file(129);
  ASSERT_EQ(art.width, character_window_width);
  // The words' ink: far brighter than the leather grain of the plain panel.
  auto words_in = [&](const short_rect& r) {
    int ink = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const uint8_t* c = &art.pixels[(static_cast<size_t>(y) * art.width + x) * 4];
        ink += c[0] > 150 && c[1] > 140;
      }
    return ink;
  };
  for (int j = 0; j < 8; ++j) {
    const short_rect& cell = small_cell_rects[j];
    const short_rect beside = corners(cell.left - 83, cell.top, cell.left - 2, cell.bottom);
    EXPECT_GT(words_in(beside), 20) << "no word beside resistance " << j;
  }
  EXPECT_GT(words_in(corners(41, 424, 160, 444)), 40) << "no word over the specializations";
  for (const int16_t p : {8, 9, 10})  // the top of each column
    EXPECT_GT(words_in(corners(skill_square_rects[p].left - 10, 148, skill_square_rects[p].right + 10, 170)), 20)
        << "no word over the column of position " << p;
}

// The counts drawn beside the skill icons and the specializations' stand off the icons'
// frames, and the skill's tooltip says what each number beside it is.
TEST_F(CharacterScreen, TheNumbersBesideTheSkillsStandOffTheirIconsAndAreSaidInTheTooltip) {
  creature_record& c = creatures[0];
  c.level = 6;
  c.bonus_picks[0] = 0;  // one battle specialization
  c.stats[duelist_skill(2)] = 2;
  open_character_screen(3, 0, 0);
  const short_rect w = get_window_rect(character_window_kind);
  std::vector<drawn_piece> fills;
  static std::vector<drawn_piece>* watched = nullptr;
  watched = &fills;
  set_draw_piece_watcher([](const drawn_piece& p) {
    if (!p.pict) watched->push_back(p);
  });
  draw_character_screen(w.left, w.top);
  set_draw_piece_watcher(nullptr);
  // The badges' plates: none on an icon.
  for (const drawn_piece& f : fills)
    for (int16_t p = 0; p < 13; ++p) {
      short_rect icon = skill_square_rects[p];
      offset_rect(icon, w.left, w.top - 2);
      EXPECT_FALSE(rects_overlap(f.dest, icon)) << "a plate on the icon of position " << p;
    }
  // The tooltip of the trained skill in the left column.
  const point over = rect_center(skill_square_rects[2]);
  static point mouse;
  mouse = point{w.left + over.x, w.top + over.y};
  set_mouse_point_source([] { return mouse; });
  reset_mouseover(nullptr, 0, 0);
  draw_character_screen(w.left, w.top);
  set_mouse_point_source(nullptr);
  bool level = false, bonus = false;
  for (int i = 0; i <= mouseover_box.last_line; ++i) {
    const std::string line = mouseover_box.lines[i].text;
    level = level || line == "Skill level: 3";
    bonus = bonus || line == "Specialization bonus: +1";
  }
  EXPECT_TRUE(level) << "the badge's number is not said";
  EXPECT_TRUE(bonus) << "the '+1' is not said";
  close_character_screen(false);
}

TEST(CharacterScreenPictures, CreationAndTrainingLookAlikeOnBothBackEnds) {
  for (int16_t mode : {0, 1}) {
    const std::string name = mode == 0 ? "character_creation" : "character_training";
    const test_support::screen_pictures shot = test_support::draw_on_both_back_ends(
        1024, 768, name,
        [mode] {
          layout_play_screen();
          creature_record& c = test_support::make_creature(0, 40, 0);
          std::snprintf(c.name, sizeof c.name, "Osric");
          c.role = 2;
          c.level = 6;
          c.unspent_points = 1;
          for (int16_t& p : c.bonus_picks) p = -1;
          c.stats[skill_stat_at(2, 2)] = 3;
          open_character_screen(mode, 0, 0);
          if (mode == 0) click_character_screen(60, 48 + 106 * 2 + 40, -1);  // the Shaman
          character_screen.fade = 100;
        },
        [] {
          const short_rect w = get_window_rect(character_window_kind);
          draw_character_screen(w.left, w.top);
        });
    ASSERT_TRUE(shot.error.empty()) << shot.error;
    EXPECT_GT(test_support::inked_pixels(shot.shots[0], 1024, 0, 0, 1024, 768), 200000) << name;
    EXPECT_LT(shot.mismatches, 1024 * 768 / 1000) << name;
  }
}

// The class buttons stand for a class whichever sex is chosen: each shows the class's emblem in
// the class's colours, with no man's or woman's face and no name painted on it (the screen writes
// the name under the button). Drawn with Male and then Female chosen, the buttons are the same
// and the portrait is the chosen sex's own.
TEST(CharacterScreenPictures, TheClassButtonsShowEachClassWhicheverSexIsChosen) {
  kit::image_rgba strip;
  std::string error;
  ASSERT_TRUE(test_support::load_demo_world(0));
  ASSERT_TRUE(kit::decode_image_file(graphic_file_path(131), strip, error)) << error;
  test_support::unload_demo_world();
  const auto hue = [](int r, int g, int b, double& saturation) {
    const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
    saturation = hi == 0 ? 0 : static_cast<double>(hi - lo) / hi;
    if (hi == lo) return 0.0;
    double h = hi == r   ? 60.0 * (g - b) / (hi - lo)
               : hi == g ? 120 + 60.0 * (b - r) / (hi - lo)
                         : 240 + 60.0 * (r - g) / (hi - lo);
    return h < 0 ? h + 360 : h;
  };
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(class_names[k]);
    // The class's hue: the face at the cell's left middle.
    const uint8_t* face = &strip.pixels[(static_cast<size_t>(44) * strip.width + 89 * k + 5) * 4];
    double s = 0;
    const double class_hue = hue(face[0], face[1], face[2], s);
    int stray = 0, words = 0;
    for (int y = 0; y < 89; ++y)
      for (int x = 89 * k; x < 89 * k + 89; ++x) {
        const uint8_t* p = &strip.pixels[(static_cast<size_t>(y) * strip.width + x) * 4];
        double sat = 0;
        const double h = hue(p[0], p[1], p[2], sat);
        const double apart = std::min(std::abs(h - class_hue), 360 - std::abs(h - class_hue));
        stray += sat > 0.25 && p[0] + p[1] + p[2] > 90 && apart > 40;
        words += p[0] == 250 && p[1] == 240 && p[2] == 210;  // the labels' letters
      }
    EXPECT_LT(stray, 89 * 89 / 50) << "colours of a face or a background that is not the class's";
    EXPECT_EQ(words, 0) << "a name painted on the button";
  }

  std::vector<uint8_t> shots[2];
  short_rect window{};
  for (int16_t g = 0; g < 2; ++g) {
    const test_support::screen_pictures shot = test_support::draw_on_both_back_ends(
        1024, 768, g == 0 ? "character_creation_male" : "character_creation_female",
        [g] {
          layout_play_screen();
          open_character_screen(0, 0, 0);
          click_character_screen(static_cast<int16_t>(g == 0 ? 415 : 555), 132, -1);  // Male or Female
          character_screen.fade = 100;
        },
        [&window] {
          window = get_window_rect(character_window_kind);
          draw_character_screen(window.left, window.top);
        });
    ASSERT_TRUE(shot.error.empty()) << shot.error;
    shots[g] = shot.shots[0];
  }
  const auto differ = [&](int left, int top, int width, int height) {
    int n = 0;
    for (int y = window.top + top; y < window.top + top + height; ++y)
      for (int x = window.left + left; x < window.left + left + width; ++x)
        n += std::memcmp(&shots[0][(static_cast<size_t>(y) * 1024 + x) * 4],
                         &shots[1][(static_cast<size_t>(y) * 1024 + x) * 4], 3) != 0;
    return n;
  };
  for (int c = 0; c < 5; ++c) EXPECT_EQ(differ(40, 52 + 106 * c, 60, 60), 0) << class_names[c] << "'s button";
  EXPECT_GT(differ(152, 118, 184, 274), 184 * 274 / 20) << "the portrait stays the same for either sex";
}

}  // namespace

// The name field's frame and border reach above the field; the label over it must end before
// them, or the frame's top edge is drawn across the label's letters.
TEST(CharacterScreenLayout, TheNameLabelStandsClearOfTheFieldsFrame) {
  const short_rect& field = character_name_field_rect;
  const short_rect& label = character_name_label_rect;
  const int frame_top = field.top - text_field_frame_margin - text_field_frame_raise;
  EXPECT_LE(label.bottom, frame_top);
  EXPECT_GE(label.bottom - label.top, 18) << "the label's size-18 line fits its rectangle";
  EXPECT_LE(label.left, field.left);
}
