#include "rules/ability_engine.h"

#include <gtest/gtest.h>

#include "support/combat_fixtures.h"
#include "support/fake_clock.h"
#include "support/log_lines.h"
#include "support/world_fixtures.h"
#include "world/message_log.h"
#include "world/party_record.h"
#include "world/utilities.h"

namespace {

using namespace test_support::worked;

class AbilityEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_fight_world();
    test_support::place_worked_example();
  }
  // Resets the engine and loads the user with the ability in the roster slot (or none).
  static void load(int16_t ability, int16_t roster_slot) {
    abil_set_lock(false);
    abil_reset();
    abil_set_user(user);
    if (roster_slot >= 0) abil_set_roster_slot(roster_slot);
    abil_set_abil_num(ability);
    abil_calc_modifiers();
  }

  test_support::roll_source_guard rolls_;
};

TEST_F(AbilityEngineTest, AResetWhileLockedChangesNothing) {
  load(melee, 0);
  abil_set_lock(true);
  abil_reset();
  EXPECT_EQ(test_support::newest_log_line(), "Tried to change a locked ability.");
  EXPECT_EQ(test_support::newest_log_kind(), log_kind_red);
  EXPECT_EQ(ability_engine.abil_num, melee);
  EXPECT_EQ(ability_engine.user, user);
  abil_end_use();
  EXPECT_EQ(ability_engine.abil_num, -1);
  EXPECT_FALSE(abil_is_locked());
  EXPECT_TRUE(abil_has_no_item());
}

TEST_F(AbilityEngineTest, SettersRefuseOutOfRangeValuesAndKeepTheOldOnes) {
  creatures[20].type = -1;  // an empty slot
  struct refusal {
    void (*set)();
    const char* text;
  };
  const refusal cases[] = {
      {[] { abil_set_user(20); }, "Inactive creature given as ability user."},
      {[] { abil_set_roster_slot(40); }, "Abil roster number out of range."},
      {[] { abil_set_abil_num(310); }, "Abil number out of range."},
      {[] { abil_set_abil_num(-1); }, "Abil number out of range."},
      {[] { abil_set_item_slot(55); }, "Error: Item slot given to ability engine out of range."},
      {[] { abil_set_item_slot(-2); }, "Error: Item slot given to ability engine out of range."},
      {[] {
         item_record none = test_support::make_item(-1);
         abil_set_item(none);
       },
       "NULL item given to ability engine."},
      {[] { abil_set_target_char(20); }, "Target char not present."},
  };
  for (const refusal& r : cases) {
    load(melee, 0);
    abil_set_item_slot(3);
    abil_set_target_loc(1000, 1000);
    r.set();
    EXPECT_EQ(test_support::newest_log_line(), r.text);
    EXPECT_EQ(ability_engine.user, user);
    EXPECT_EQ(ability_engine.roster_slot, 0);
    EXPECT_EQ(ability_engine.abil_num, melee);
    EXPECT_EQ(ability_engine.item_slot, 3);
    EXPECT_TRUE(abil_has_no_item());
    EXPECT_EQ(ability_engine.target_loc.x, 896);  // snapped to its cell in combat
  }
}

TEST_F(AbilityEngineTest, TargetPointsSnapInCombatAndOutsideTheLayerAreIgnored) {
  load(melee, 0);
  abil_set_target_loc(300, 700);
  EXPECT_EQ(abil_get_target_loc().x, 256);
  EXPECT_EQ(abil_get_target_loc().y, 640);
  abil_set_target_loc(-5, 700);
  EXPECT_EQ(abil_get_target_loc().x, 256);
  game_mode = game_mode_exploring;
  abil_set_target_loc(300, 700);
  EXPECT_EQ(abil_get_target_loc().x, 300);
}

TEST_F(AbilityEngineTest, GettersOnAnEmptyEngineAnswerNeutralValues) {
  abil_reset();
  EXPECT_EQ(abil_get_abil_num(), 0);
  EXPECT_EQ(test_support::newest_log_line(), "Ability engine queried for empty ability.");
  EXPECT_EQ(abil_get_roster_slot(), 0);
  EXPECT_EQ(abil_get_range(), 0);
  EXPECT_EQ(test_support::newest_log_line(), "Ability engine queried for range of empty ability.");
  EXPECT_EQ(abil_get_user(), 0);  // the first standing party member
  EXPECT_EQ(test_support::newest_log_line(), "Ability engine queried for missing character.");
}

// Hand-worked accuracy, defence, hit and critical values.
//  Melee (type 0, attack type 0, slot 0): accuracy 5 x 10 / 2 + 5 x Str 8 + 5 x training 2 = 75;
//    the foe's defence 25 + 5 x 4 / 2 + 5 x Dex 6 / 2 = 50; needed clamp(5, 95, -25) = 5.
//  Missile (type 2, slot 1): accuracy 25 + 5 x Dex 4 + 10 = 55; needed 50 - 55 -> 5.
//  Fireball (type 4, fire): accuracy 25 + 5 x Int 6 = 55, no training in a slot; the foe
//    defends fire with Dexterity: 50; needed 5.
//  Power (mode 1): melee 10 / 2 + 8 + 2 = 15 (no melee weapon); missile 5 + 4 + 2 + bow 3 = 14.
TEST_F(AbilityEngineTest, AccuracyAndPowerAreWorkedOutFromLevelStatisticsTrainingAndWeapon) {
  load(melee, 0);
  EXPECT_EQ(abil_get_power(0), 75);
  EXPECT_EQ(abil_get_power(1), 15);
  load(missile, 1);
  EXPECT_EQ(abil_get_power(0), 55);
  EXPECT_EQ(abil_get_power(1), 14);
  load(fireball, -1);
  EXPECT_EQ(abil_get_power(0), 55);
  EXPECT_EQ(abil_get_power(1), 11);
  // A boss adds 2 x m x boss level and a tenth per boss level of what it had.
  creatures[user].boss_level = 2;
  EXPECT_EQ(abil_get_power(1), 11 + 4 + 11 * 2 / 10);
}

TEST_F(AbilityEngineTest, HitAndCriticalUnderScriptedRolls) {
  struct roll_case {
    int16_t ability, roster_slot;
    roll_source_kind kind;
    std::initializer_list<int> faces;
    uint8_t hit;
  };
  const roll_case cases[] = {
      // All minimum: a roll of 1 misses the 5 needed.
      {melee, 0, roll_source_kind::all_minimum, {}, 0},
      {missile, 1, roll_source_kind::all_minimum, {}, 0},
      {fireball, -1, roll_source_kind::all_minimum, {}, 0},
      // All maximum: 100 hits and, at critical chance 0, is a critical.
      {melee, 0, roll_source_kind::all_maximum, {}, 2},
      {missile, 1, roll_source_kind::all_maximum, {}, 2},
      {fireball, -1, roll_source_kind::all_maximum, {}, 2},
      // Queued: exactly the 5 needed hits, 4 misses, 99 hits without a critical.
      {melee, 0, roll_source_kind::queue, {5, 0, 0}, 1},
      {melee, 0, roll_source_kind::queue, {4, 0, 0}, 0},
      {missile, 1, roll_source_kind::queue, {99, 0}, 1},
      {fireball, -1, roll_source_kind::queue, {5}, 1},
  };
  for (const roll_case& c : cases) {
    load(c.ability, c.roster_slot);
    if (c.kind == roll_source_kind::all_minimum) use_minimum_rolls();
    if (c.kind == roll_source_kind::all_maximum) use_maximum_rolls();
    if (c.kind == roll_source_kind::queue) use_queued_rolls(c.faces);
    roll_hit_for_target(foe);
    EXPECT_EQ(ability_engine.hit_needed[foe], 5) << "ability " << c.ability;
    EXPECT_EQ(ability_engine.hit_result[foe], c.hit) << "ability " << c.ability;
    if (c.kind == roll_source_kind::queue) {
      EXPECT_EQ(queued_rolls_left(), 0) << "ability " << c.ability;
    }
  }
}

TEST_F(AbilityEngineTest, TheNeededRollStaysBetweenFiveAndNinetyFive) {
  // Defence 200 above accuracy still leaves rolls 95-100; a 10% critical chance makes 90-100
  // critical even where 95 was needed.
  creatures[foe].stats[1] = 100;  // defence 25 + 10 + 250 = 285 against accuracy 75
  creatures[user].stats[59] = 2;  // critical chance 5 x 2 = 10
  load(melee, 0);
  use_queued_rolls({94, 0, 0});
  roll_hit_for_target(foe);
  EXPECT_EQ(ability_engine.hit_needed[foe], 95);
  EXPECT_EQ(ability_engine.hit_result[foe], 2);
  use_queued_rolls({89, 0, 0});
  roll_hit_for_target(foe);
  EXPECT_EQ(ability_engine.hit_result[foe], 0);
}

TEST_F(AbilityEngineTest, ParryTurnsAHitIntoAMissAndRiposteOnlyAnswersMelee) {
  creatures[foe].stats[13] = 12;  // parry 4 x 10 = 40, riposte 6 x 6 = 36
  load(melee, 0);
  use_queued_rolls({100, 39, 35});
  roll_hit_for_target(foe);
  EXPECT_EQ(ability_engine.hit_result[foe], 0);
  EXPECT_EQ(ability_engine.parry_state[foe], 1);
  EXPECT_EQ(ability_engine.riposte_state[foe], 1);
  // Rolls at the chances do not parry or riposte.
  load(melee, 0);
  use_queued_rolls({100, 40, 36});
  roll_hit_for_target(foe);
  EXPECT_EQ(ability_engine.hit_result[foe], 2);
  EXPECT_EQ(ability_engine.parry_state[foe], 0);
  EXPECT_EQ(ability_engine.riposte_state[foe], 0);
  // A missile can be parried but not riposted: only two rolls are drawn.
  load(missile, 1);
  use_queued_rolls({100, 0, 0});
  roll_hit_for_target(foe);
  EXPECT_EQ(ability_engine.parry_state[foe], 1);
  EXPECT_EQ(ability_engine.riposte_state[foe], 0);
  EXPECT_EQ(queued_rolls_left(), 1);
  // A dazed creature neither parries nor ripostes.
  creatures[foe].statuses[14] = 2;
  load(melee, 0);
  use_queued_rolls({100, 0, 0});
  roll_hit_for_target(foe);
  EXPECT_EQ(ability_engine.hit_result[foe], 2);
  EXPECT_EQ(ability_engine.parry_state[foe], 0);
  EXPECT_EQ(queued_rolls_left(), 2);
}

TEST_F(AbilityEngineTest, EffectAmountsUnderAllMinimumAndAllMaximumRolls) {
  // Melee slot: 15 rolls of 1-3 plus 2 -> 17 or 47. Missile: 14 rolls of 1-4 plus 1 -> 15 or
  // 57. Fireball: 11 rolls of 1-2 plus 5 -> 16 or 27. Heal (power 10 / 2 = 5): 5 rolls of 1-2
  // plus 4 -> 9 or 14.
  struct amount_case {
    int16_t ability, roster_slot, least, most;
  };
  const amount_case cases[] = {{melee, 0, 17, 47}, {missile, 1, 15, 57}, {fireball, -1, 16, 27}, {heal, -1, 9, 14}};
  for (const amount_case& c : cases) {
    load(c.ability, c.roster_slot);
    use_minimum_rolls();
    EXPECT_EQ(roll_effect_amount(abilities[c.ability].nodes[0]), c.least) << c.ability;
    use_maximum_rolls();
    EXPECT_EQ(roll_effect_amount(abilities[c.ability].nodes[0]), c.most) << c.ability;
  }
}

TEST_F(AbilityEngineTest, ModifiersFollowStatusesSkillsAndSpecialItems) {
  load(melee, 0);
  EXPECT_EQ(ability_engine.damage_percent, 100);
  EXPECT_EQ(ability_engine.accuracy_bonus, 0);
  creature_record& u = creatures[user];
  u.attack_bonus = 20;          // A +20, B +10, C +20, D +20
  u.statuses[3] = 1;            // B +10, A x 11/10
  u.stats[73] = 4;              // melee weapon: B +4, A +20
  party.special_items[43] = 1;  // melee weapon: A +2
  load(melee, 0);
  EXPECT_EQ(ability_engine.damage_percent, 120 * 11 / 10 + 20 + 2);
  EXPECT_EQ(ability_engine.accuracy_bonus, 10 + 10 + 4);
  EXPECT_EQ(ability_engine.status_percent, 120);
  EXPECT_EQ(ability_engine.healing_percent, 120);
}

TEST_F(AbilityEngineTest, AnItemUseKeepsNeutralModifiersAndUsesTheItemLevel) {
  creatures[user].attack_bonus = 50;
  load(heal, -1);
  item_record potion = test_support::make_item(bow_type, 1);
  abil_reset();
  abil_set_user(user);
  abil_set_abil_num(heal);
  abil_set_item(potion);
  abil_calc_modifiers();
  EXPECT_EQ(ability_engine.damage_percent, 100);
  EXPECT_EQ(ability_engine.accuracy_bonus, 0);
  EXPECT_EQ(ability_engine.healing_percent, 100);
  EXPECT_EQ(abil_get_power(0), 15);
  EXPECT_EQ(abil_get_power(1), 3);
}

// Three worn items each raising melee damage by the most an item part holds: the product
// passes 32 bits, and the modifier is held at the 16-bit limit instead of wrapping.
TEST_F(AbilityEngineTest, LargeItemPartsHoldTheDamageModifierAtItsLimit) {
  constexpr int16_t charm = 9;
  item_types[charm].stats_to_affect[0] = 215;
  item_types[charm].stats_addition[0] = 32767;
  for (int slot = 1; slot <= 3; ++slot) creatures[user].items[slot] = test_support::make_item(charm, 1);
  load(melee, 0);
  EXPECT_EQ(ability_engine.damage_percent, 32767);
}

TEST_F(AbilityEngineTest, ACriticalHitIsHeldAtTheSixteenBitLimit) {
  EXPECT_EQ(critical_damage(47), 70);
  EXPECT_EQ(critical_damage(30000), 32767);
  EXPECT_EQ(critical_damage(-30000), -32768);
}

}  // namespace
