#include "rules/ability_effects.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "rules/ability_engine.h"
#include "rules/attacks.h"
#include "rules/combat.h"
#include "rules/main_loop.h"
#include "render/sfx.h"
#include "support/combat_fixtures.h"
#include "support/fake_clock.h"
#include "support/log_lines.h"
#include "support/world_fixtures.h"
#include "world/message_log.h"
#include "world/blockage.h"
#include "world/map_body.h"
#include "world/party_record.h"
#include "world/pass_clock.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"

namespace {

using test_support::make_ability;
using test_support::make_node;
using test_support::place_fighter;

using namespace test_support::worked;

constexpr int16_t odd_type = 5, pet_trick = 6, leap = 7, cleave = 8, pull = 9, pause = 10, potion_abil = 11;
constexpr int16_t ally = 1, far_foe = 11;
constexpr int16_t potion_type = 8;
constexpr int16_t wall = 1;

class AbilityEffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_fight_world();
    test_support::place_worked_example();
    creature_record& u = creatures[user];
    std::snprintf(u.name, sizeof u.name, "Aria");
    u.ap = 8000;
    item_types[potion_type].level = 2;
    item_types[potion_type].ability = potion_abil;
    u.items[20] = test_support::make_item(potion_type, 3);
    std::snprintf(creatures[foe].name, sizeof creatures[foe].name, "Grub");
    // Foes of level 0 without armour take every amount as rolled (each level of a creature
    // outside the party would take a share off), so the figures worked out by hand hold.
    creatures[foe].level = 0;
    place_fighter(far_foe, 30, 10, 10, 0);
    make_ability(odd_type, 7, -1, false, 5, {make_node(120, 0, 4, 2)});
    make_ability(pet_trick, 21, -1, false, 5, {make_node(120, 0, 4, 2)}).when_use = 5;
    make_ability(leap, 0, 0, false, 5, {make_node(4, 0, 0, 0), make_node(0, 0, 2, 3)});
    make_ability(cleave, 0, 0, true, 1, {make_node(2, 0, 5, 1)});
    make_ability(pull, 3, 0, false, 8, {make_node(10, 0, 3, 0)});
    make_ability(pause, 21, -1, false, 5, {make_node(165, 500, 0, 0), make_node(120, 0, 4, 0)});
    make_ability(potion_abil, 10, -1, false, 5, {make_node(20, 0, 6, 0)});
    terrain_types[wall].block_rect1 = int_rect{0, 0, 256, 256};
    terrain_types[wall].blockage_type1 = blockage_both;
    clear_blockage();
    loop_now = get_time_ms();
  }
  // Loads and locks the engine as an attack command would, aimed at the target creature.
  static void load(int16_t ability, int16_t roster_slot, int16_t target) {
    abil_end_use();
    abil_set_lock(true);
    abil_set_user(user);
    if (roster_slot >= 0) abil_set_roster_slot(roster_slot);
    abil_set_abil_num(ability);
    if (target >= 0) abil_set_target_char(target);
  }
  static void launch(int16_t ability, int16_t roster_slot, int16_t target) {
    load(ability, roster_slot, target);
    abil_launch_effect();
  }

  // Whether a floating text reading exactly the text is shown over the creature.
  static bool floats_over(int16_t slot, const char* text) {
    for (const sfx_record& s : sfx_table)
      if (record_in_use(s) && s.owner == slot && std::strcmp(s.text, text) == 0) return true;
    return false;
  }

  test_support::fake_clock clock_;
  test_support::roll_source_guard rolls_;
};

TEST_F(AbilityEffectsTest, NoRefusedUseLeavesTheEngineLockedWithNothingPending) {
  struct refused_use {
    const char* what;
    void (*use)();
  };
  const refused_use uses[] = {
      {"no user", [] { prompt_ability_target(40, 0, melee, -1); }},
      {"no ability",
       [] {
         load(melee, 0, foe);
         ability_engine.abil_num = -1;
         abil_launch_effect();
       }},
      {"bad item slot", [] { prompt_ability_target(user, -1, heal, 77); }},
      {"empty item slot", [] { prompt_ability_target(user, -1, heal, 30); }},
      {"item slot emptied before the launch",
       [] {
         load(potion_abil, -1, user);
         abil_set_item(creatures[user].items[20]);
         abil_set_item_slot(20);
         creatures[user].items[20].type = -1;
         abil_launch_effect();
       }},
      {"user gone before the launch",
       [] {
         load(melee, 0, foe);
         creatures[user].health = -1;
         abil_launch_effect();
       }},
      {"out of range",
       [] {
         load(melee, 0, far_foe);
         start_ability_use(user);
       }},
      {"no line of sight",
       [] {
         move_map_body_to(creatures[far_foe].body, 14 * 256, 2560);
         current_zone_map().terrain[12][10] = wall;
         rebuild_blockage(zone_world_area);
         load(missile, 1, far_foe);
         start_ability_use(user);
       }},
      {"no action points",
       [] {
         creatures[user].ap = 0;
         load(melee, 0, foe);
         start_ability_use(user);
       }},
      {"a type with no way to aim", [] { prompt_ability_target(user, -1, odd_type, -1); }},
      {"a use that needs a pet",
       [] {
         load(pet_trick, -1, user);
         abil_launch_effect();
       }},
      {"no room to leap",
       [] {
         // Walls all round the foe leave no free spot next to it.
         for (int x = 9; x <= 13; ++x)
           for (int y = 9; y <= 11; ++y)
             if (x != 10 || y != 10) current_zone_map().terrain[x][y] = wall;
         rebuild_blockage(zone_world_area);
         use_maximum_rolls();
         launch(leap, 0, foe);
       }},
  };
  for (const refused_use& u : uses) {
    SetUp();
    u.use();
    EXPECT_TRUE(abil_engine_settled()) << u.what;
    EXPECT_FALSE(abil_is_locked()) << u.what;
  }
  // A reset asked for while a use runs is refused, and the use goes on.
  SetUp();
  use_maximum_rolls();
  load(melee, 0, foe);
  start_ability_use(user);
  abil_reset();
  EXPECT_EQ(test_support::newest_log_line(), "Tried to change a locked ability.");
  EXPECT_TRUE(abil_is_locked());
  EXPECT_TRUE(abil_engine_settled());
}

// Damage and healing through the launch and the stepper, worked out by hand (see the engine's
// tests for accuracy and power): the melee slot rolls 15 x 1-3 + 2, the missile 14 x 1-4 + 1,
// the fireball 11 x 1-2 + 5 and the heal 5 x 1-2 + 4. All-maximum rolls make every hit a
// critical (x15/10); all-minimum rolls make every attack miss.
TEST_F(AbilityEffectsTest, DamageAndHealingUnderAllMinimumAndAllMaximumRolls) {
  struct use_case {
    const char* what;
    int16_t ability, roster_slot, target;
    bool maximum;
    int16_t foe_health, ally_health;
  };
  const use_case cases[] = {
      {"melee, maximum", melee, 0, foe, true, 100 - 47 * 15 / 10, 50},
      {"melee, minimum", melee, 0, foe, false, 100, 50},
      {"missile, maximum", missile, 1, foe, true, 100 - 57 * 15 / 10, 50},
      {"missile, minimum", missile, 1, foe, false, 100, 50},
      {"fireball, maximum", fireball, -1, foe, true, 100 - 27 * 15 / 10, 50},
      {"fireball, minimum", fireball, -1, foe, false, 100, 50},
      {"heal, maximum", heal, -1, ally, true, 100, 50 + 14},
      {"heal, minimum", heal, -1, ally, false, 100, 50 + 9},
  };
  for (const use_case& c : cases) {
    SetUp();
    place_fighter(ally, 10, 12, 0, 10).health = 50;
    if (c.maximum)
      use_maximum_rolls();
    else
      use_minimum_rolls();
    launch(c.ability, c.roster_slot, c.target);
    EXPECT_EQ(creatures[foe].health, c.foe_health) << c.what;
    EXPECT_EQ(creatures[ally].health, c.ally_health) << c.what;
    EXPECT_FALSE(abil_effect_in_progress()) << c.what;
    EXPECT_FALSE(abil_is_locked()) << c.what;
    if (c.ability != heal && !c.maximum) {
      EXPECT_EQ(test_support::count_log_lines("Grub is missed."), 1) << c.what;
    }
    if (c.ability != heal) {
      EXPECT_EQ(creatures[user].ap, 0) << c.what;  // 9000 of 8000
    }
  }
}

TEST_F(AbilityEffectsTest, AFixedQueueGivesAPlainHitWithTheRolledAmount) {
  // Launch: the user's own three rolls, then the foe's: 50 hits (5 needed) short of a
  // critical, no parry, no riposte; then the far foe's three. Step: the probability roll, then
  // fifteen 2s: 30 + 2 = 32.
  use_queued_rolls({1, 0, 0, 50, 100, 100, 1, 0, 0, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2});
  launch(melee, 0, foe);
  EXPECT_EQ(ability_engine.hit_result[foe], 0) << "the engine is reset after the use";
  EXPECT_EQ(creatures[foe].health, 100 - 32);
  EXPECT_EQ(creatures[foe].last_attacker, user);
  EXPECT_EQ(queued_rolls_left(), 0);
}

TEST_F(AbilityEffectsTest, AParryShowsOnceAndASlotNeedingAHitIsSkipped) {
  creatures[foe].stats[13] = 12;  // parry 40
  ability_record& a =
      make_ability(melee, 0, 0, true, 1, {make_node(0, 0, 2, 3), make_node(0, 0, 2, 3), make_node(1, 6, 3, 0)});
  a.nodes[2].require_hit = 1;
  // Rolls: the user's three, the foe's hit (100), parry (0 < 40), riposte (100); then all minimum.
  use_queued_rolls({1, 0, 0, 100, 0, 100});
  launch(melee, 0, foe);
  EXPECT_EQ(test_support::count_log_lines("Grub parries the attack."), 1);
  EXPECT_EQ(test_support::count_log_lines("Grub is missed."), 0);
  EXPECT_EQ(creatures[foe].health, 100);
  EXPECT_EQ(creatures[foe].statuses[6], 0);
}

TEST_F(AbilityEffectsTest, CleaveStrikesTheFoeBesideTheTargetNotTheTargetAgain) {
  creature_record& other = place_fighter(12, 10, 10, 10, 0);
  move_map_body_to(other.body, 2560 + 128, 2560 + 128);
  use_maximum_rolls();
  launch(cleave, 0, foe);
  // Power 5 + 8 + 2 = 15: 15 x 1 + 5 = 20, no critical for a cleave.
  EXPECT_EQ(creatures[foe].health, 100);
  EXPECT_EQ(creatures[12].health, 80);
  EXPECT_TRUE(floats_over(user, "Cleave!") || floats_over(12, "Cleave!") || floats_over(foe, "Cleave!"));
  // Alone, the target is not cleaved at all.
  SetUp();
  use_maximum_rolls();
  launch(cleave, 0, foe);
  EXPECT_EQ(creatures[foe].health, 100);
}

TEST_F(AbilityEffectsTest, APullStopsNextToTheUserAndNeverPushes) {
  // The foe right next to the user (0 whole tiles away) stays where it is.
  use_maximum_rolls();
  const point before = creatures[foe].body.position;
  launch(pull, -1, foe);
  EXPECT_EQ(creatures[foe].body.position.x, before.x);
  EXPECT_EQ(creatures[foe].body.position.y, before.y);
  // Five tiles off, a pull of 3 brings it three tiles nearer.
  SetUp();
  use_maximum_rolls();
  move_map_body_to(creatures[foe].body, 2560 + 5 * 256, 2560);
  launch(pull, -1, foe);
  EXPECT_EQ(creatures[foe].body.position.x, 2560 + 2 * 256);
  EXPECT_TRUE(floats_over(foe, "Pull!") || floats_over(user, "Pull!"));
}

// The amount the log last reported Grub taking; -1 when it reports none.
int grub_took() {
  const std::string says = "Grub takes ";
  for (int back = 0; back < 12; ++back) {
    const std::string line = test_support::newest_log_line(back);
    if (line.rfind(says, 0) == 0) return std::stoi(line.substr(says.size()));
  }
  return -1;
}

TEST_F(AbilityEffectsTest, DisarmingAMineHoldsTheAmountAtTheSixteenBitLimit) {
  creature_types[0].species = 2;  // the foe is a mine
  creatures[user].stats[36] = 250;
  ability_record& a = make_ability(melee, 0, 0, true, 1, {make_node(0, 0, 2000, 0)});
  (void)a;
  // The mine is as sturdy as a creature can be, so an amount that fits leaves it standing and
  // the log tells the amount of one that does not.
  creatures[foe].health = creatures[foe].max_health = 32767;
  use_maximum_rolls();
  launch(melee, 0, foe);
  // 2000 x 251, then x15/10: far past 32767, held there.
  EXPECT_EQ(grub_took(), 32767);
  // The disarm command itself: (250 + 1) x (level 10 + 2) x 8 = 24096 fits; at level 20,
  // 251 x 176 = 44176 does not and is held.
  creatures[foe].health = 32767;
  creatures[foe].anim.type = 0;
  creatures[user].ap = 8000;
  EXPECT_TRUE(disarm_mine(user, foe));
  EXPECT_EQ(creatures[foe].health, 32767 - 251 * 96);
  EXPECT_EQ(grub_took(), 251 * 96);
  EXPECT_EQ(creatures[user].ap, 0);
  creatures[foe].health = 32767;
  creatures[user].ap = 8000;
  creatures[user].level = 20;
  EXPECT_TRUE(disarm_mine(user, foe));
  EXPECT_EQ(grub_took(), 32767);
}

TEST_F(AbilityEffectsTest, APauseHoldsTheNextSlotForItsTimeAndNoLonger) {
  use_maximum_rolls();
  creatures[user].health = 50;
  launch(pause, -1, -1);
  EXPECT_TRUE(abil_effect_in_progress());
  clock_.advance(499);
  for (int i = 0; i < 3; ++i) step_abil_effects();
  EXPECT_EQ(creatures[user].health, 50);
  clock_.advance(1);
  for (int i = 0; i < 3; ++i) step_abil_effects();
  EXPECT_EQ(creatures[user].health, 54);
  EXPECT_FALSE(abil_effect_in_progress());
}

TEST_F(AbilityEffectsTest, AShakeIsReleasedAfterFiveSecondsAtTheLatest) {
  make_ability(pause, 21, -1, false, 5, {make_node(161, 0, 30000, 0), make_node(120, 0, 4, 0)});
  abilities[pause].nodes[0].hold_abil = 1;
  use_minimum_rolls();  // the 1-in-2 shake draw comes out 0: the screen moves
  creatures[user].health = 50;
  launch(pause, -1, -1);
  clock_.advance(4999);
  step_abil_effects();
  EXPECT_TRUE(abil_effect_in_progress());
  EXPECT_NE(ability_engine.shake_offset.x, 0);
  clock_.advance(1);
  step_abil_effects();
  EXPECT_EQ(creatures[user].health, 54);
  EXPECT_EQ(ability_engine.shake_offset.x, 0);
}

TEST_F(AbilityEffectsTest, AnItemUsePaysACharge) {
  use_maximum_rolls();
  creatures[user].health = 50;
  const int16_t vitality = creatures[user].vitality;
  load(potion_abil, -1, user);
  abil_set_item(creatures[user].items[20]);
  abil_set_item_slot(20);
  abil_launch_effect();
  EXPECT_EQ(creatures[user].health, 56);
  EXPECT_EQ(creatures[user].items[20].amount, 2);
  EXPECT_EQ(creatures[user].ap, 3000);
  EXPECT_EQ(creatures[user].vitality, vitality);
}

TEST_F(AbilityEffectsTest, TheScriptsSpecialAbilityIsLaunchedForTheMainCharacter) {
  make_ability(261, 21, -1, false, 5, {make_node(120, 0, 7, 0)});
  creatures[user].role = 0;
  creatures[user].health = 50;
  use_maximum_rolls();
  main_pc_launch_special_abil();
  EXPECT_EQ(creatures[user].health, 57);
  EXPECT_FALSE(abil_is_locked());
}

}  // namespace
