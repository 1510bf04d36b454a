/*
 * Tests the rules for where an ability may be aimed: which creatures each ability type accepts,
 * how far cones and areas reach around the target point, how the mouseover describes an ability,
 * the minimum skill of each roster slot, and damage type names. Each test builds its ability with
 * make_ability and only then calls hold, which resets the engine and loads the user and ability
 * number. The fixture places a user, an ally and a foe afresh before every test. The targeting
 * checks read only the loaded engine state and the target point.
 */
#include "rules/ability_targeting.h"
#include "world/mouseover.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "rules/ability_engine.h"
#include "support/combat_fixtures.h"
#include "support/log_lines.h"
#include "support/world_fixtures.h"
#include "world/message_log.h"
#include "world/map_body.h"
#include "world/party_record.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "world/utilities.h"

namespace {

using test_support::make_ability;
using test_support::make_node;
using test_support::place_fighter;

constexpr int16_t user = 0, ally = 1, foe = 10;

class AbilityTargetingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_fight_world();
    place_fighter(user, 10, 10, 0, 10);
    place_fighter(ally, 10, 12, 0, 10);
    place_fighter(foe, 12, 10, 10, 4);
  }
  // The engine is unlocked first because a reset on a locked engine is refused and leaves the old
  // ability loaded. Passing -1 as the user leaves the engine with no user, which the last
  // mouseover case needs.
  static void hold(int16_t ability, int16_t with_user = user) {
    abil_set_lock(false);
    abil_reset();
    abil_set_user(with_user);
    abil_set_abil_num(ability);
  }
  // Lines of kind 2 come out as "--" so separator lines can be compared as plain text; the loop
  // runs up to last_line inclusive.
  static std::vector<std::string> mouseover_texts() {
    std::vector<std::string> out;
    for (int i = 0; i <= mouseover_box.last_line; ++i)
      out.push_back(mouseover_box.lines[i].kind == 2 ? "--" : mouseover_box.lines[i].text);
    return out;
  }
};

TEST_F(AbilityTargetingTest, WhoAnAbilityMayBeAimedAt) {
  struct aim {
    int16_t type, target;
    bool allowed;
    const char* refusal;
  };
  const aim cases[] = {
      {0, foe, true, ""},   {0, ally, false, "You can only cast this spell on enemies."},
      {10, ally, true, ""}, {10, foe, false, "You can only cast this spell on allies."},
      {4, ally, true, ""},  {4, foe, true, ""},
      {23, foe, true, ""},  {23, ally, false, "You can only cast this spell on enemies."},
  };
  for (const aim& a : cases) {
    make_ability(1, a.type, 0, false, 5, {make_node(0, 0, 1, 1)});
    hold(1);
    // A marker line, so the check below can tell whether the call logged anything at all.
    add_log_line("-", 0);
    EXPECT_EQ(abil_can_target_this_char(a.target, true), a.allowed) << a.type << " at " << a.target;
    EXPECT_EQ(test_support::newest_log_line(), a.allowed ? "-" : a.refusal) << a.type;
    // Without the show flag the refusal is silent.
    add_log_line("-", 0);
    abil_can_target_this_char(a.target, false);
    EXPECT_EQ(test_support::newest_log_line(), "-");
  }
  // A healing spell goes from one party member to another even when the other is charmed.
  make_ability(1, 10, -1, false, 5, {make_node(20, 0, 1, 1)});
  creatures[ally].statuses[13] = 3;
  hold(1);
  EXPECT_TRUE(abil_can_target_this_char(ally, true));
  // After the reset no ability is loaded, so the check refuses and logs instead of judging the
  // ally.
  abil_reset();
  EXPECT_FALSE(abil_can_target_this_char(ally, true));
  EXPECT_EQ(test_support::newest_log_line(), "abil_can_target_this_char called prematurely.");
}

TEST_F(AbilityTargetingTest, AConeOfRangeThreeIsFortyFiveDegreesWideAndThreeTilesLong) {
  ability_record& a = make_ability(1, 5, 2, false, 8, {make_node(80, 2, 1, 1)});
  a.nodes[0].effect_range = 3;
  hold(1);
  // The user's centre is the centre of cell (20, 20); it aims straight along +x.
  const point c = int_rect_center(creatures[user].body.box);
  ASSERT_EQ(c.x, 20 * 128 + 64);
  // A point far out along +x only sets the direction of the cone.
  abil_set_target_loc(c.x + 2000, c.y);
  EXPECT_TRUE(abil_can_target_this_location(c.x + 6 * 128, c.y, 2));        // 768 units
  EXPECT_FALSE(abil_can_target_this_location(c.x + 7 * 128, c.y, 2));       // 896: past 894
  // atan(128 / 640) is about 11 degrees, inside the half width of 22.5 degrees of a 45-degree
  // cone.
  EXPECT_TRUE(abil_can_target_this_location(c.x + 5 * 128, c.y + 128, 2));  // 11 degrees off
  // atan(384 / 665) is about 30 degrees, past the 22.5-degree half width even though the point is
  // within reach.
  EXPECT_FALSE(abil_can_target_this_location(c.x + 665, c.y + 384, 2));     // 30 degrees off
  EXPECT_FALSE(abil_can_target_this_location(c.x - 3 * 128, c.y, 2));       // behind
  // The combat grid shows the same wedge.
  EXPECT_TRUE(abil_affects_this_combat_loc(26, 20));
  EXPECT_FALSE(abil_affects_this_combat_loc(27, 20));
  EXPECT_FALSE(abil_affects_this_combat_loc(20, 26));
}

TEST_F(AbilityTargetingTest, AnAreaReachesTwiceItsRangeInCellsAroundTheTarget) {
  ability_record& a = make_ability(1, 4, 2, false, 8, {make_node(100, 2, 1, 1)});
  a.nodes[0].effect_range = 2;
  hold(1);
  abil_set_target_loc(40 * 128, 40 * 128);
  // Range 2 reaches 4 cells: cell 44 is 4 cells from the target at 40, cell 45 is 5.
  EXPECT_TRUE(abil_can_target_this_location(44 * 128, 40 * 128, 1));
  EXPECT_FALSE(abil_can_target_this_location(45 * 128, 40 * 128, 1));
  EXPECT_FALSE(abil_can_target_this_location(-10, 5, 9));   // off the layer
  EXPECT_TRUE(abil_can_target_this_location(100, 100, 9));  // any other mode
}

TEST_F(AbilityTargetingTest, TheMouseoverDescribesTheSlotsInTheUsersBand) {
  ability_record& a =
      make_ability(1, 2, 2, false, 8,
                   {make_node(0, 2, 5, 2), make_node(22, 0, 1, 0), make_node(22, 0, 0, 1), make_node(25, 0, 3, 0),
                    make_node(20, 0, 0, 2), make_node(80, 2, 1, 0), make_node(100, 2, 1, 0), make_node(4, 0, 0, 0)});
  std::snprintf(a.name, sizeof a.name, "Firebolt");
  a.fatigue_cost = 3;
  a.base_cooldown = 4;
  a.nodes[2].min_training = 5;  // outside the user's band (training 0)
  a.nodes[3].probability = 0;   // never happens
  a.nodes[4].probability = 40;
  hold(1);
  reset_mouseover(nullptr, 0, 0);
  // The expected lines have no entries for nodes 2 and 3: the first is outside the user's training
  // band, and the second has probability 0.
  abil_place_in_mouseover(true, true, 0);
  // Power for the user: level 10 / 2 + Intelligence 0 = 5.
  EXPECT_EQ(mouseover_texts(),
            (std::vector<std::string>{"Firebolt", "--", "Missile", "Fatigue: 3. Turns to recover: 4. ",
                                      "10-15 Fire damage.", "Cures 1 hostile effect.", "Heal for 5-10. (40%)",
                                      "Cone Attack", "1 Fire damage.", "1 Fire damage.", "Leap to target."}));
  EXPECT_EQ(mouseover_box.lines[2].indent, 12);
  // A cure of 1-3 is plural; with no user the damage is the base damage.
  make_ability(2, 21, -1, false, 8, {make_node(22, 0, 0, 3)});
  hold(2);
  abil_set_user(user);
  reset_mouseover(nullptr, 0, 0);
  abil_place_in_mouseover(false, false, 0);
  EXPECT_EQ(mouseover_texts(), (std::vector<std::string>{"Cure 5-15 hostile effects."}));
  make_ability(3, 0, 0, false, 8, {make_node(0, 0, 2, 0)});
  hold(3, -1);
  reset_mouseover(nullptr, 0, 0);
  abil_place_in_mouseover(false, false, 0);
  EXPECT_EQ(mouseover_texts(), (std::vector<std::string>{"Melee Attack", "2 base Physical damage."}));
}

TEST_F(AbilityTargetingTest, MinimumSkillLevelsOfTheRosterSlots) {
  // One entry per roster slot 0-39; the table is checked in full so a change to any single slot
  // shows.
  const int16_t expected[40] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 6, 6, 1, 6, 1, 6, 1, 6, 1, 6,
                                1, 6, 1, 6, 1, 6, 1, 6, 1, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int16_t s = 0; s < 40; ++s) EXPECT_EQ(abil_slot_min_skill(s), expected[s]) << s;
  // Slot 40 is past the roster and answers 0.
  EXPECT_EQ(abil_slot_min_skill(40), 0);
  EXPECT_STREQ(damage_type_name(6), "Cold");
  // Damage types outside the named range, above or below it, give an empty name rather than
  // failing.
  EXPECT_STREQ(damage_type_name(9), "");
  EXPECT_STREQ(damage_type_name(-1), "");
}

}  // namespace
