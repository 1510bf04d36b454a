#include "rules/behaviour.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "rules/animation_step.h"
#include "world/animation.h"
#include "rules/ability_effects.h"
#include "rules/ability_engine.h"
#include "rules/health.h"
#include "rules/main_loop.h"
#include "rules/movement.h"
#include "rules/targets.h"
#include "rules/threat.h"
#include "support/combat_fixtures.h"
#include "support/demo_world.h"
#include "support/fake_clock.h"
#include "support/log_lines.h"
#include "support/world_fixtures.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/map_body.h"
#include "world/party_record.h"
#include "world/blockage.h"
#include "world/coordinates.h"
#include "world/pass_clock.h"
#include "world/tile_maps.h"
#include "world/utilities.h"

// These tests follow a creature's decision into the walker (the goal at the end of its queue of
// destinations) and the ability engine (who uses what on whom, and the use's attack animation).
namespace {
// The goal of the creature's last walk order: the last entry of its destination queue, or
// (-1, -1) when no walk was ordered.
point walk_goal(int16_t slot) {
  point goal{-1, -1};
  for (const point& d : creatures[slot].destinations)
    if (d.x >= 0) goal = d;
  return goal;
}
// Whether the creature started a use: the engine held for it and its attack animation running.
bool use_started_by(int16_t slot) {
  return abil_is_locked() && ability_engine.user == slot && anim_is_attack(creatures[slot].anim);
}

constexpr int16_t sword = 1;  // melee (targeting type 0)
constexpr int16_t bolt = 2;   // a missile (targeting type 2), reach 6 tiles
constexpr int16_t zero = 0;   // the first ability of the table is a real one

class BehaviourTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_world();
    game_mode = game_mode_combat;
    party.console_shown = 1;
    use_minimum_rolls();
    construct_ability_engine_tables();
    std::memset(visible_tiles, 2, sizeof visible_tiles);  // the party sees everything
    for (int16_t a : {zero, sword}) {
      abilities[a].abil_type = 0;
      abilities[a].attack_type = 0;
      abilities[a].range = 1;
    }
    abilities[bolt].abil_type = 2;
    abilities[bolt].attack_type = 0;
    abilities[bolt].range = 6;
    abilities[bolt].when_use = 0;
  }
  void TearDown() override { game_mode = game_mode_title; }

  // A creature with a 64-unit footprint centred in cell (cx, cy) of 128 units.
  static creature_record& place(int16_t slot, int cx, int cy, int16_t attitude) {
    creature_record& c = test_support::place_creature(slot, cx * 128 + 32, cy * 128 + 32, attitude);
    std::snprintf(c.name, sizeof c.name, "Creature %d", slot);
    c.friend_target = -1;
    c.ap = 8000;
    c.alertness = 10;
    c.courage = 100;
    c.strategy = 0;
    c.abilities[0].ability = sword;
    return c;
  }
  // The monster's sword use on the target, loaded as its turn loads it, and the attack going on:
  // from afar, a walk to attack.
  static void start_attack_walk(creature_record& m, int16_t target) {
    m.walk_speed = 4;
    m.target = target;
    abil_reset();
    abil_set_lock(true);
    abil_set_user(m.slot);
    abil_set_roster_slot(0);
    abil_set_abil_num(sword);
    abil_set_target_char(target);
    continue_attack(m.slot);
  }
  // Whether one of the newest few log lines is the text.
  static bool logged(const std::string& text) {
    for (int back = 0; back < 4; ++back)
      if (test_support::newest_log_line(back) == text) return true;
    return false;
  }
  test_support::roll_source_guard rolls_;
};

TEST_F(BehaviourTest, AMeleeMonsterWalksUpToAFarFoe) {
  place(0, 20, 20, 0);
  creature_record& m = place(20, 26, 20, 10);
  take_ai_combat_turn(20);
  // It walks toward a spot next to its foe (within a cell), keeping its target, and uses nothing
  // yet.
  ASSERT_GE(walk_goal(20).x, 0);
  EXPECT_LE(std::abs(walk_goal(20).x / 128 - 20), 1);
  EXPECT_LE(std::abs(walk_goal(20).y / 128 - 20), 1);
  EXPECT_TRUE(char_is_walking(20));
  EXPECT_EQ(m.target, 0);
  EXPECT_FALSE(abil_is_locked());
}

TEST_F(BehaviourTest, AMeleeMonsterNextToItsFoeAttacks) {
  place(0, 20, 20, 0);
  creature_record& m = place(20, 21, 20, 10);
  take_ai_combat_turn(20);
  EXPECT_EQ(m.target, 0);
  EXPECT_EQ(ability_engine.user, 20);
  EXPECT_EQ(ability_engine.roster_slot, 0);
  EXPECT_EQ(ability_engine.abil_num, sword);
  EXPECT_EQ(ability_engine.target_loc.x, creatures[0].body.position.x);
  EXPECT_EQ(ability_engine.target_loc.y, creatures[0].body.position.y);
  EXPECT_TRUE(use_started_by(20));
  EXPECT_EQ(get_threat(0, 20), 10);  // the foe hates its attacker
}

// Whatever its frames, an attack pose that was started launches its use: one too short for its
// launch step (the definitions' defaults, launch step 8 back and forth, on a short pose), or a
// single frame played once, launches as it ends, and the engine is free afterwards.
TEST_F(BehaviourTest, EveryAttackPoseLaunchesItsUse) {
  struct pose {
    int16_t frames, launch_step, back_and_forth;
  };
  const pose poses[] = {{2, 8, 1}, {3, 8, 1}, {4, 8, 1}, {1, 0, 0}, {1, 5, 0}, {1, 0, 1}, {5, 15, 0}, {6, 2, 0}};
  for (const pose& p : poses) {
    SCOPED_TRACE(::testing::Message() << p.frames << " frames, launch step " << p.launch_step
                                      << (p.back_and_forth ? ", back and forth" : ""));
    construct_ability_engine_tables();
    place(0, 20, 20, 0);
    creature_record& m = place(20, 21, 20, 10);
    graphic_templates[get_char_template(m)].num_icons[3] = p.frames;
    m.abilities[0].launch_step = p.launch_step;
    m.abilities[0].anim_in_reverse = p.back_and_forth;
    m.abilities[0].time_per_step = 50;
    take_ai_combat_turn(20);
    ASSERT_TRUE(use_started_by(20));
    for (int k = 0; k < 100 && (abil_is_locked() || anim_is_attack(m.anim)); ++k) {
      loop_now += 32;
      update_char(m);
      for (int e = 0; e < 3; ++e) step_abil_effects();
    }
    EXPECT_FALSE(abil_is_locked());
    EXPECT_FALSE(anim_is_attack(m.anim));
    EXPECT_LT(m.ap, 8000) << "the use was launched and paid for";
  }
}

// An ability whose attack-type field is left at -1 but whose effect deals physical damage is an
// attack: it is aimed at the foe, not at a friend.
TEST_F(BehaviourTest, AnAbilityIsAimedByWhatItsEffectsDo) {
  place(0, 20, 20, 0);
  creature_record& m = place(20, 21, 20, 10);
  m.friend_target = 20;
  abilities[sword].attack_type = -1;
  abilities[sword].nodes[0] = test_support::make_node(0, 0, 2, 1);
  ASSERT_EQ(get_abil_attack_type(abilities[sword]), 0);
  take_ai_combat_turn(20);
  EXPECT_EQ(ability_engine.target_loc.x, creatures[0].body.position.x);
  EXPECT_EQ(ability_engine.target_loc.y, creatures[0].body.position.y);
  EXPECT_TRUE(use_started_by(20));
}

TEST_F(BehaviourTest, AbilityZeroIsAttackedWith) {
  place(0, 20, 20, 0);
  place(20, 21, 20, 10).abilities[0].ability = zero;
  take_ai_combat_turn(20);
  EXPECT_EQ(ability_engine.abil_num, zero);
  EXPECT_TRUE(use_started_by(20));
  EXPECT_NE(test_support::newest_log_line(), "continue_attack no abil defined");
}

TEST_F(BehaviourTest, ACasterKeepsItsDistanceAndCasts) {
  place(0, 20, 20, 0);
  creature_record& m = place(20, 23, 20, 10);  // 3 cells off
  m.strategy = 2;                              // keep 8 cells
  m.abilities[5].ability = bolt;
  take_ai_combat_turn(20);
  // It tried to step back first: a goal farther from its foe than it stands.
  ASSERT_GE(walk_goal(20).x, 0);
  EXPECT_GT(walk_goal(20).x / 128, 23);
  EXPECT_TRUE(char_is_walking(20));
  // Unable to step back (rooted), it casts from where it stands.
  stop_char_moving(20);
  m.statuses[status_rooted] = 2;
  m.ap = 8000;
  construct_ability_engine_tables();
  take_ai_combat_turn(20);
  EXPECT_EQ(ability_engine.roster_slot, 5);
  EXPECT_EQ(ability_engine.abil_num, bolt);
  EXPECT_TRUE(use_started_by(20));
}

TEST_F(BehaviourTest, AnArcherNeverShootsAtAnAdjacentFoe) {
  place(0, 20, 20, 0);
  creature_record& m = place(20, 21, 20, 10);
  m.abilities[5].ability = bolt;
  m.target = 0;
  point aim{};
  EXPECT_FALSE(abil_use_condition_met(20, abilities[bolt], &aim));
  take_ai_combat_turn(20);
  EXPECT_EQ(ability_engine.roster_slot, 0);
}

TEST_F(BehaviourTest, UseConditionsOnTheUsersState) {
  const struct {
    int16_t when_use;
    int16_t status;  // set on the user (-1 none)
    bool hurt;       // the user at a third of its health
    bool foe_far;    // the target 4 tiles off instead of next to the user
    bool met;
  } cases[] = {
      {0, -1, false, false, true},   {1, -1, false, false, false},  {1, -1, true, false, true},
      {6, -1, false, false, false},  {6, -1, false, true, true},    {8, -1, false, false, true},
      {9, -1, false, false, false},  {10, -1, false, false, false}, {10, 21, false, false, true},
      {11, 3, false, false, false},  {11, -1, false, false, true},  {13, 7, false, false, false},
      {14, 22, false, false, false}, {15, 13, false, false, false}, {15, -1, false, false, true},
      {18, -1, false, false, false}, {19, -1, false, false, false},
  };
  for (const auto& k : cases) {
    test_support::reset_world();
    place(0, k.foe_far ? 28 : 21, 20, 0);  // 4 tiles off, or the next cell
    creature_record& m = place(20, 20, 20, 10);
    m.target = 0;
    if (k.status >= 0) m.statuses[k.status] = 2;
    if (k.hurt) m.health = static_cast<int16_t>(m.max_health / 3);
    ability_record ab = abilities[sword];
    ab.when_use = k.when_use;
    point aim{};
    EXPECT_EQ(abil_use_condition_met(20, ab, &aim), k.met) << "condition " << k.when_use;
    if (k.when_use == 1 && k.met) {
      EXPECT_EQ(aim.x, m.body.position.x);
      EXPECT_EQ(m.friend_target, 20);
    }
  }
}

TEST_F(BehaviourTest, AFrightenedMonsterFlees) {
  place(0, 20, 20, 0);
  creature_record& m = place(20, 22, 20, 10);
  m.courage = 0;
  m.target = 0;
  check_fear(20);
  EXPECT_EQ(m.statuses[status_terror], 2);
  EXPECT_TRUE(logged("Creature 20 flees in terror!"));
  EXPECT_EQ(m.courage, 0);  // courage 0 never grows
  m.ap = 8000;
  take_ai_combat_turn(20);
  ASSERT_GE(walk_goal(20).x, 0);
  EXPECT_GT(walk_goal(20).x, m.body.position.x);  // away from its foe
  EXPECT_TRUE(char_is_walking(20));
  EXPECT_FALSE(abil_is_locked());
  // Rooted, it cannot run: it stands paralyzed and its turn ends.
  stop_char_moving(20);
  m.statuses[status_rooted] = 2;
  m.ap = 8000;
  take_ai_combat_turn(20);
  EXPECT_TRUE(logged("Creature 20 is paralyzed with fear."));
  EXPECT_FALSE(abil_is_locked());
}

TEST_F(BehaviourTest, CourageRisesAfterAPanic) {
  place(0, 20, 20, 0);
  creature_record& m = place(20, 22, 20, 10);
  m.courage = 30;
  m.health = m.max_health / 5;  // below a quarter
  check_fear(20);               // a roll of 0 is not above 30: no panic
  EXPECT_EQ(m.statuses[status_terror], 0);
  use_maximum_rolls();
  check_fear(20);
  EXPECT_EQ(m.statuses[status_terror], 2);
  EXPECT_EQ(m.courage, 50);
}

TEST_F(BehaviourTest, ASummonedCreatureFightsForItsSummoner) {
  place(0, 20, 20, 0);
  creature_record& pet = place(210, 24, 20, 0);
  pet.summon_level = 104;
  pet.summoner = 0;
  place(20, 25, 20, 10);
  int16_t d = 0;
  EXPECT_EQ(get_foe_target(210, 2048, true, 0, &d), 20);
  take_ai_combat_turn(210);
  EXPECT_EQ(pet.target, 20);
  EXPECT_EQ(ability_engine.user, 210);
  EXPECT_EQ(ability_engine.target_loc.x, creatures[20].body.position.x);
  EXPECT_EQ(ability_engine.target_loc.y, creatures[20].body.position.y);
  EXPECT_TRUE(use_started_by(210));
}

TEST_F(BehaviourTest, AFightThePartyCannotSeeIsSettledByOneRoll) {
  place(0, 20, 20, 0);
  place(20, 60, 60, 10);
  creature_record& other = place(21, 61, 60, 11);  // another hostile group
  std::memset(visible_tiles, 0, sizeof visible_tiles);
  take_ai_combat_turn(20);
  EXPECT_EQ(creatures[20].target, 21);
  EXPECT_EQ(other.act_at_distance, 1);
  // The one roll hit (rolls at their lowest) and the attacker paid for it.
  EXPECT_EQ(other.last_attacker, 20);
  EXPECT_LT(other.health, other.max_health);
  EXPECT_LT(creatures[20].ap, 8000);
  EXPECT_FALSE(abil_is_locked());
}

TEST_F(BehaviourTest, ExploringAMonsterInViewStartsCombat) {
  game_mode = game_mode_exploring;
  place(0, 20, 20, 0);
  place(20, 24, 20, 10);
  take_ai_combat_turn(20);
  EXPECT_EQ(game_mode, game_mode_combat);
}

TEST_F(BehaviourTest, AMonstersSummonWithNothingToFightGoes) {
  place(0, 20, 20, 0);
  place(20, 21, 20, 10);
  creature_record& imp = place(211, 60, 60, 10);  // far from any foe
  imp.summon_level = 110;
  imp.summoner = 20;
  take_ai_combat_turn(20);
  EXPECT_EQ(creatures[211].type, -1);
}

TEST_F(BehaviourTest, AttackGivesUpWhenTheFoeCannotBeReached) {
  place(0, 20, 20, 0);
  creature_record& m = place(20, 30, 20, 10);
  m.target = 0;
  m.statuses[status_rooted] = 2;  // it cannot walk there
  abil_set_abil_num(sword);
  EXPECT_FALSE(continue_attack(20));
  EXPECT_EQ(m.target, -1);
  EXPECT_EQ(m.ap, 7000);  // not under the player's control: it pays 1000
  abil_reset();
  m.target = 0;
  EXPECT_FALSE(continue_attack(20));
  EXPECT_EQ(test_support::newest_log_line(), "continue_attack no abil defined");
}

// A use refused for want of an ability frees the engine its caller locked: a party member's
// order with nothing in its default attack slot, and a locked engine holding nothing.
TEST_F(BehaviourTest, AnAttackWithNoAbilityLeavesTheEngineFree) {
  place(0, 20, 20, 0);
  creature_record& m = place(20, 21, 20, 10);
  creature_record& p = creatures[0];
  p.abilities[0].ability = -1;
  p.items[0] = test_support::make_item(1, 1);
  p.items[0].type = 1;
  order_attack_char(0, 20);
  EXPECT_TRUE(logged("continue_attack no abil defined"));
  EXPECT_FALSE(abil_is_locked());
  m.target = 0;
  abil_reset();
  abil_set_lock(true);
  abil_set_user(20);
  EXPECT_FALSE(continue_attack(20));
  EXPECT_FALSE(abil_is_locked());
}

// A monster's attack walk that a foe's zone of control stops keeps its attack as the follow-up:
// the attack goes on from where it stopped (here it cannot reach, so it gives up and frees the
// engine) instead of leaving the engine locked with action points left, which no later call of
// its turn could ever unlock.
TEST_F(BehaviourTest, AStoppedAttackWalkGoesOnToItsAttack) {
  test_support::fake_clock clock;
  loop_now = clock.now();
  place(0, 20, 20, 0);
  place(1, 27, 20, 0);  // next to the monster's first cell
  creature_record& m = place(20, 26, 20, 10);
  start_attack_walk(m, 0);
  ASSERT_EQ(m.action, 4) << "walking to attack";
  for (int k = 0; k < 200 && char_is_moving(m); ++k) {
    loop_now += 32;
    clock.advance(32);
    step_char_move(20);
  }
  ASSERT_FALSE(char_is_moving(m));
  EXPECT_EQ(m.attacked_this_turn, 1) << "stopped by the zone of control";
  EXPECT_EQ(m.action, 11) << "the attack is the walk's follow-up";
  EXPECT_GT(m.ap, 1000);
  test_support::run_movement_steps(clock, 3);
  EXPECT_FALSE(abil_is_locked()) << "the attack went on and, out of reach, gave up";
  EXPECT_EQ(m.action, 0);
}

// An attack walk that comes into reach near the point of its step finishes that step before
// the attack: every cell walked is paid for, the last one too.
TEST_F(BehaviourTest, AnAttackWalkPaysForItsLastStep) {
  test_support::fake_clock clock;
  loop_now = clock.now();
  place(0, 20, 20, 0);
  creature_record& m = place(20, 26, 20, 10);
  start_attack_walk(m, 0);
  ASSERT_EQ(m.action, 4) << "walking to attack";
  for (int k = 0; k < 400 && !use_started_by(20); ++k) test_support::run_movement_steps(clock, 1);
  ASSERT_TRUE(use_started_by(20));
  const point cell = get_who_center_cell(20);
  EXPECT_EQ(dist_max_axis(cell.x, cell.y, 20, 20), 1) << "beside its foe";
  EXPECT_EQ(m.ap, 8000 - 1000 * dist_max_axis(cell.x, cell.y, 26, 20)) << "every cell walked was paid for";
}

// A monster's walk stops on a cell beside a foe; that step is still paid for. A free stop let
// a creature whose target was farther off walk away and back for ever within one turn.
TEST_F(BehaviourTest, AStepThatStopsBesideAFoeIsPaidFor) {
  test_support::fake_clock clock;
  loop_now = clock.now();
  place(0, 20, 20, 0);
  place(1, 24, 22, 0);  // beside the monster's third cell
  creature_record& m = place(20, 26, 20, 10);
  m.walk_speed = 4;
  ASSERT_TRUE(move_into_range(20, 0, true, 10, 1));
  for (int k = 0; k < 400 && char_is_moving(m); ++k) {
    loop_now += 32;
    clock.advance(32);
    step_char_move(20);
  }
  ASSERT_FALSE(char_is_moving(m));
  const point cell = get_who_center_cell(20);
  ASSERT_TRUE(cell_next_to_foe(cell.x, cell.y, get_side_class(20))) << cell.x << "," << cell.y;
  const int32_t walked = dist_max_axis(cell.x, cell.y, 26, 20);
  EXPECT_EQ(m.ap, 8000 - 1000 * walked) << "every cell walked was paid for";
}

// Far from the whole party a combat walk is carried out at once, one step paid for at a time.
// The trial walks that choose where to go must not: only the chosen walk moves the creature and
// spends its action points.
TEST_F(BehaviourTest, TrialWalksFarFromThePartyMoveNobody) {
  place(0, 20, 20, 0);
  creature_record& m = place(20, 80, 80, 10);
  place(21, 86, 80, 0);
  const point from = get_who_center_cell(20);
  ASSERT_TRUE(move_into_range(20, 21, false, 7, 1));
  const point to = get_who_center_cell(20);
  const int32_t moved = dist_max_axis(from.x, from.y, to.x, to.y);
  EXPECT_LE(moved, 1) << "one step of the chosen walk";
  EXPECT_EQ(m.ap, 8000 - 1000 * moved) << "paid for the steps it took, and no others";
}

TEST_F(BehaviourTest, NoMoveForACreatureThatAttackedOrIsRooted) {
  place(0, 20, 20, 0);
  creature_record& m = place(20, 26, 20, 10);
  m.attacked_this_turn = 1;
  EXPECT_FALSE(move_into_range(20, 0, true, 10, 1));
  EXPECT_EQ(walk_goal(20).x, -1);
  EXPECT_FALSE(char_is_walking(20));
  m.attacked_this_turn = 0;
  m.statuses[status_rooted] = 2;
  EXPECT_FALSE(move_into_range(20, 0, true, 10, 1));
  EXPECT_EQ(walk_goal(20).x, -1);
  EXPECT_FALSE(char_is_walking(20));
}

}  // namespace
