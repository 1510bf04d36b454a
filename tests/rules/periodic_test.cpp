// The periodic world updates: ambient effects by the graphics setting and the terrain's trait,
// missile trails, and the new-quest notices.
#include "rules/periodic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "render/missiles.h"
#include "support/fake_clock.h"
#include "support/world_fixtures.h"
#include "world/game_window.h"
#include "world/settings.h"
#include "world/coordinates.h"
#include "world/definitions.h"
#include "world/party_record.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "ui/dialogs.h"
#include "world/utilities.h"
#include "world/zone.h"

namespace {

// Each test starts from a reset world with a 1024x768 window centred on tile 20,20, where tile
// 21,20 is a visible tile of terrain 7, given trait 1. TearDown restores random rolls so that
// queued or minimum rolls never carry over into the next test.
class Periodic : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_world();
    set_window_rects(1024, 768);
    view_center_tile = point{20, 20};
    // One visible tile of a terrain whose trait is 1, beside the view centre.
    terrain_types[7].terrain_trait = 1;
    current_zone_map().terrain[21][20] = 7;
    visible_tiles[21][20] = 2;
  }
  void TearDown() override { use_random_rolls(); }
  // Returns the type of the first slot in use, so it names the launched missile only while one
  // slot at most is taken; it returns -1 when the table is empty.
  int16_t launched_type() const {
    for (const missile_record& m : missile_table)
      if (m.type >= 0) return m.type;
    return -1;
  }
  // A slot counts as in use when its type is zero or more, the same test launched_type relies on.
  int missiles_in_use() const {
    int n = 0;
    for (const missile_record& m : missile_table) n += m.type >= 0;
    return n;
  }
};

// At detail 1 neither spawn call launches, though the queued rolls would. The tick then lets
// missile 0, at tick 3, shed its trail into slot 1 using the last queued roll.
TEST_F(Periodic, PartialGraphicsLaunchNoAmbientMissilesButRealMissilesStillShedTrails) {
  settings.words[sw_graphics_detail] = 1;
  projectile_types[40].particle_shedded = 41;
  projectile_types[40].shed_chance = 100;
  projectile_types[41].flight_type = 3;  // a trail hangs where it was shed
  missile_table[0].type = 40;
  missile_table[0].tick = 3;
  use_queued_rolls({4, 4, 4, 0});  // would launch any ambient try; the trail roll is last
  spawn_ambient_effects();
  spawn_zone_ambience_effect();
  EXPECT_EQ(missiles_in_use(), 1) << "only the real missile";
  tick_world_effects();
  EXPECT_EQ(missiles_in_use(), 2);
  EXPECT_EQ(missile_table[1].type, 41);
}

// Tick 2 is one step short of the shedding tick, so even a certain shed chance adds nothing.
TEST_F(Periodic, ATrailWaitsForTheMissilesThirdFlightTick) {
  settings.words[sw_graphics_detail] = 2;
  projectile_types[40].particle_shedded = 41;
  projectile_types[40].shed_chance = 100;
  missile_table[0].type = 40;
  missile_table[0].tick = 2;
  use_minimum_rolls();
  tick_world_effects();
  EXPECT_EQ(missiles_in_use(), 1);
}

// Out of 6000 steps about 1000 should launch; 850 to 1150 allows for the seeded spread.
// construct_missile_tables clears the table each step, so launched_type sees only that step's
// missile.
TEST_F(Periodic, TraitOneLaunchesProjectile83OnAboutOneStepInSix) {
  settings.words[sw_graphics_detail] = 0;
  seed_rolls(1234);
  use_random_rolls();
  int launches = 0;
  for (int step = 0; step < 6000; ++step) {
    construct_missile_tables();
    spawn_ambient_effect(1, 21 * 256 + 192, 20 * 256 + 192);
    if (launched_type() >= 0) {
      ++launches;
      EXPECT_EQ(launched_type(), 83);
    }
  }
  EXPECT_GT(launches, 850);
  EXPECT_LT(launches, 1150);
  // Kinds outside 1-15 (trait 20, bridge-like terrain) do nothing.
  construct_missile_tables();
  for (int step = 0; step < 500; ++step) spawn_ambient_effect(20, 0, 0);
  spawn_ambient_effect(0, 0, 0);
  EXPECT_EQ(missiles_in_use(), 0);
}

// The launched missile aims 192 units into both axes of tile 21,20, which shows that the tried
// tile is the visible one beside the centre.
TEST_F(Periodic, TheVisibleTileOfTraitOneIsTriedAtItsCorner) {
  settings.words[sw_graphics_detail] = 0;
  use_queued_rolls({4});  // the first visible tile's roll launches; everything after is minimum
  spawn_ambient_effects();
  ASSERT_EQ(launched_type(), 83);
  EXPECT_EQ(missile_table[0].target_x, 21 * 256 + 192);
  EXPECT_EQ(missile_table[0].target_y, 20 * 256 + 192);
}

// State 1 marks a new quest and 2 one already announced. Notices follow quest order, so 5 comes
// before 9, with one per second step and only while ui_mode is idle.
TEST_F(Periodic, TwoNewQuestsGiveTwoNoticesOneSecondApart) {
  party.quest_states[5] = 1;
  party.quest_states[9] = 1;
  tick_second_step();
  EXPECT_EQ(ui_mode, ui_mode_choice);
  EXPECT_EQ(choice_dialog_mode, choice_new_quest);
  EXPECT_EQ(choice_dialog_value, 5);
  EXPECT_EQ(party.quest_states[5], 2);
  EXPECT_EQ(party.quest_states[9], 1);
  tick_second_step();
  EXPECT_EQ(party.quest_states[9], 1) << "not while the first notice is open";
  click_choice_dialog(0, 0, 0, true);  // Enter closes it
  EXPECT_EQ(ui_mode, ui_mode_idle);
  tick_second_step();
  EXPECT_EQ(choice_dialog_value, 9);
  click_choice_dialog(0, 0, 1, true);
  // Not while a screen is open.
  party.quest_states[11] = 1;
  // Any ui_mode other than idle holds the notice back, so quest 11 stays at 1.
  ui_mode = 10;
  tick_second_step();
  EXPECT_EQ(party.quest_states[11], 1);
}

// Twelve steps of ten would reach 120 from 0, so the expected 100 shows the level stops rising
// once full.
TEST_F(Periodic, TheScreenFadeRisesByTenAStepToFull) {
  screen_fade_level = 0;
  for (int i = 0; i < 12; ++i) tick_ui_step();
  EXPECT_EQ(screen_fade_level, 100);
}

}  // namespace
