/*
 * Checks how the rules sort creatures into sides, and how they pick, validate and spread targets.
 * Each case places creatures on tiles 256 units wide through the fixture, with every roll at its
 * lowest. It then traces the side tests, range checks, target setting, foe and nearest searches,
 * player control, attack orders and the approach walk against attitude, charm, aggression and
 * distance.
 */
#include "rules/targets.h"

#include <gtest/gtest.h>

#include "rules/move_triggers.h"
#include "rules/movement.h"
#include "rules/threat.h"
#include "support/fake_clock.h"
#include "support/log_lines.h"
#include "support/world_fixtures.h"
#include "world/char_slots.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/map_body.h"
#include "world/party_record.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "world/utilities.h"

namespace {

class TargetsTest : public ::testing::Test {
 protected:
  // Exploring mode lets the rules act as in play, and the shown console sends refusals to the log
  // that newest_log_line reads.
  void SetUp() override {
    test_support::reset_world();
    game_mode = game_mode_exploring;
    party.console_shown = 1;
    use_minimum_rolls();
  }
  void TearDown() override { game_mode = game_mode_title; }

  // A standing creature with a 64-unit footprint at the top-left of tile (tx, ty).
  static creature_record& place(int16_t slot, int tx, int ty, int16_t attitude) {
    return test_support::place_creature(slot, tx * 256, ty * 256, attitude);
  }
  // A charmed creature crosses sides: a hostile one joins the party's side and a party one turns
  // hostile, as the cases below trace.
  static void charm(int16_t slot) { creatures[slot].statuses[status_charm] = 3; }

  test_support::roll_source_guard rolls_;
};

TEST_F(TargetsTest, SidesByAttitudeAndCharm) {
  // Attitudes 5-9 are read with the party's side in every side test, as the death, awareness
  // and area rules read "hostile" as attitude 10 or more.
  const struct {
    // Different hostile attitudes (10 and 11) are enemies, but the same one is not; attitude 4 is
    // no one's enemy here; two charmed hostiles share the party's side.
    int16_t a;
    bool a_charmed;
    int16_t b;
    bool b_charmed;
    bool enemies;
  } cases[] = {
      {10, false, 11, false, true}, {10, false, 10, false, false}, {0, false, 10, false, true},
      {0, false, 3, false, false},  {4, false, 10, false, false},  {10, false, 4, false, false},
      {10, true, 0, false, false},  {10, true, 11, false, true},   {0, true, 0, false, true},
      {6, false, 10, false, true},  {6, false, 0, false, false},   {6, true, 0, false, true},
      {10, true, 12, true, false},
  };
  // A fresh world per case, so no charm from the previous case remains.
  for (const auto& k : cases) {
    test_support::reset_world();
    place(20, 5, 5, k.a);
    place(21, 6, 5, k.b);
    if (k.a_charmed) charm(20);
    if (k.b_charmed) charm(21);
    EXPECT_EQ(chars_are_enemies(20, 21), k.enemies) << k.a << "/" << k.a_charmed << " vs " << k.b << "/" << k.b_charmed;
    EXPECT_EQ(chars_are_enemies(21, 20), k.enemies) << "the other way round";
  }
  EXPECT_TRUE(chars_are_enemies(20, object_who(3)));
  // Creature 20 still holds the last case, attitude 10 and charmed; 700 is no creature slot, so it
  // is no enemy.
  EXPECT_FALSE(chars_are_enemies(20, 700));
}

TEST_F(TargetsTest, HostilityAndSideClassAgree) {
  // Charm turns 3 hostile and 12 not, while 4 stays neutral either way; 3 charmed is hostile yet
  // still has side class side_party.
  const struct {
    int16_t attitude;
    bool charmed;
    bool hostile;
    int16_t side;
  } cases[] = {{0, false, false, side_party},  {3, true, true, side_party},   {4, false, false, side_neutral},
               {4, true, false, side_neutral}, {7, false, false, side_party}, {10, false, true, side_hostile},
               {12, true, false, side_party}};
  for (const auto& k : cases) {
    place(20, 5, 5, k.attitude);
    // There is no reset between cases, so the charm is written every time and the previous case's
    // status cannot carry over.
    creatures[20].statuses[status_charm] = k.charmed ? 2 : 0;
    EXPECT_EQ(char_is_hostile(20), k.hostile) << k.attitude << " charmed " << k.charmed;
    EXPECT_EQ(get_side_class(20), k.side) << k.attitude << " charmed " << k.charmed;
  }
}

TEST_F(TargetsTest, RangeInTilesHoldsPastSixteenBits) {
  place(8, 1, 1, 10);
  place(9, 101, 1, 0);  // 100 tiles off
  // 256 x 130 passes 16 bits; the range must still reach.
  EXPECT_TRUE(char_target_valid(8, 9, 130, target_enemies, false));
  // The range counts whole tiles inclusively: exactly 100 reaches, 99 falls short.
  EXPECT_TRUE(char_target_valid(8, 9, 100, target_enemies, false));
  EXPECT_FALSE(char_target_valid(8, 9, 99, target_enemies, false));
  EXPECT_TRUE(char_target_valid(8, 9, -1, target_enemies, false));
  EXPECT_FALSE(char_target_valid(8, 9, -1, target_by_charm, false));
  charm(8);
  EXPECT_FALSE(char_target_valid(8, 9, -1, target_enemies, false));   // now on the same side
  EXPECT_FALSE(char_target_valid(8, 5, -1, target_any_side, false));  // an empty slot
}

TEST_F(TargetsTest, NewTargetAlertsSameAttitudeAlliesInTurn) {
  place(0, 10, 10, 0);
  place(20, 14, 10, 11);
  place(21, 18, 10, 11);  // 1024 units from 20
  place(22, 23, 10, 11);  // 1280 from 21, beyond 1536 of 20
  place(23, 16, 10, 12);  // another group: not alerted
  place(24, 15, 10, 11);
  creatures[24].aggression = 7;  // too calm to join in
  // The alert passes from ally to ally, so 22 joins through 21 although it lies beyond 20's own
  // reach.
  set_char_target(20, 0);
  EXPECT_EQ(creatures[20].target, 0);
  EXPECT_EQ(creatures[20].target_set, 1);
  EXPECT_GE(get_threat(20, 0), 5);
  EXPECT_EQ(creatures[21].target, 0);
  EXPECT_EQ(creatures[22].target, 0);
  EXPECT_EQ(creatures[23].target, -1);
  EXPECT_EQ(creatures[24].target, -1);
}

TEST_F(TargetsTest, AFriendlyCreatureHitByThePartyTurnsHostile) {
  place(0, 10, 10, 0);
  place(20, 12, 10, 2);
  // Aimed at a party member, a creature of attitude 2 takes the hostile group's attitude.
  set_char_target(20, 0);
  EXPECT_EQ(creatures[20].attitude, attitude_hostile_group);
  place(1, 11, 10, 0);
  set_char_target(1, 0);  // a party member never turns
  EXPECT_EQ(creatures[1].attitude, 0);
}

TEST_F(TargetsTest, FoeSearchOfAnIdleMonsterNeedsTheFoeWithinItsAggression) {
  const struct {
    // Each aggression and alertness pair is tried on both sides of its reach: 12 with alertness 5
    // finds at 11 tiles but not 12, and 11 with 5 finds nothing even at 3, while 11 with 8 finds
    // at 3 but not at 11.
    int16_t aggression, alertness;
    int distance;
    bool found;
  } cases[] = {{12, 5, 11, true}, {12, 5, 12, false}, {11, 5, 3, false}, {11, 8, 3, true}, {11, 8, 11, false}};
  for (const auto& k : cases) {
    test_support::reset_world();
    place(20, 2, 2, 10).aggression = k.aggression;
    creatures[20].alertness = k.alertness;
    place(0, 2 + k.distance, 2, 0);
    int16_t d = -1;
    const int16_t found = get_foe_target(20, 2048, true, 0, &d);
    EXPECT_EQ(found, k.found ? 0 : -1) << "aggression " << k.aggression << " at " << k.distance;
    if (k.found) {
      // d comes back in tiles, the same count used for the placement.
      EXPECT_EQ(d, k.distance);
    }
  }
}

TEST_F(TargetsTest, NearestSearchesAndTheirFilters) {
  // Creature 20 (attitude 10) has 21, of its own attitude, 2 tiles off, party member 0 at 4 and
  // the neutral 22 at 6; the last argument of get_nearest_char picks which of them count.
  place(20, 10, 10, 10);
  place(0, 14, 10, 0);
  place(21, 12, 10, 10);
  place(22, 16, 10, 4);
  int16_t d = -1;
  EXPECT_EQ(get_nearest_char(20, -1, &d, 0), 21);
  EXPECT_EQ(d, 2);
  EXPECT_EQ(get_nearest_char(20, -1, &d, 1), 0);
  EXPECT_EQ(get_nearest_char(20, -1, &d, 3), 21);
  EXPECT_EQ(get_nearest_char(20, -1, &d, 4), 0);
  EXPECT_EQ(get_nearest_char(20, -1, &d, 5), 0);
  EXPECT_EQ(get_nearest_char(20, 1, &d, 0), -1);  // nobody within 1 tile
  EXPECT_EQ(get_nearest_char(20, -1, &d, 9), -1);
  // The search skips 21, which is nearer but shares 20's attitude, and answers the party member at
  // 4 tiles.
  EXPECT_EQ(find_nearest_target(20, 8, &d), 0);
  EXPECT_EQ(d, 4);
  EXPECT_EQ(find_nearest_target(22, 8, &d), -1);  // the neutral has no enemy
}

TEST_F(TargetsTest, PlayerControl) {
  place(0, 5, 5, 0);
  place(210, 6, 5, 0);
  // Summon level 105 with summoner 0 puts 210 under the player's control, until it is terrified or
  // its summoner becomes 20.
  creatures[210].summon_level = 105;
  creatures[210].summoner = 0;
  EXPECT_TRUE(char_is_player_controlled(0));
  EXPECT_TRUE(char_is_player_controlled(210));
  creatures[210].statuses[11] = 2;  // terrified
  EXPECT_FALSE(char_is_player_controlled(210));
  creatures[210].statuses[11] = 0;
  creatures[210].summoner = 20;
  EXPECT_FALSE(char_is_player_controlled(210));
  charm(0);
  EXPECT_FALSE(char_is_player_controlled(0));
  EXPECT_FALSE(char_is_player_controlled(-1));
}

TEST_F(TargetsTest, AttackOrderRefusals) {
  place(0, 5, 5, 0);
  place(20, 30, 5, 10);  // 25 tiles: out of sight
  // At 25 tiles the foe is out of sight, so the order is refused and no target is set.
  order_attack_char(0, 20);
  EXPECT_EQ(test_support::newest_log_line(), "Attack: You can only try to attack a foe that you can see.");
  EXPECT_EQ(creatures[0].target, -1);
  place(20, 7, 5, 10);
  // Within sight but unarmed, the order is refused with a line, yet the target is still set.
  order_attack_char(0, 20);
  EXPECT_EQ(test_support::newest_log_line(), "Attack: You need to have a weapon equipped to attack this foe.");
  EXPECT_EQ(creatures[0].target, 20);
}

// A click on a villager across the yard walks the clicker up to her; the walk's arrival turns
// its action into 16 whatever it was for, and the talk must still be what happens then.
TEST_F(TargetsTest, AWalkUpToTalkEndsInTheTalkAndNotAnAbility) {
  place(0, 5, 5, 0);
  place(20, 15, 5, 4);
  ASSERT_TRUE(approach_and_act_on_char(0, 20, action_talk)) << "too far to talk: the clicker walks";
  EXPECT_TRUE(creatures[0].action == 7 || creatures[0].action == 8) << creatures[0].action;
  // The walk, step by step, to its end beside her, which leaves the approach's arrival code.
  for (int step = 0; step < 2000 && creatures[0].action != action_use_held_ability; ++step) step_char_move(0);
  // The 2000-step cap stops a walk that never arrives from hanging the test; this assert then
  // reports it.
  ASSERT_EQ(creatures[0].action, action_use_held_ability);
  // The approach's continuation carries out the held talk rather than an ability, leaving 20 as
  // the friend target.
  continue_pc_approach();
  EXPECT_EQ(creatures[0].action, 0) << "the talk was done and the action cleared";
  EXPECT_EQ(creatures[0].friend_target, 20);
}

}  // namespace
