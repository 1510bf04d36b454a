/*
 * Checks the single-creature rules of creature_record: the reset state of the table, standing and
 * party checks, statistics with bonus picks, level, difficulty and item bonuses, level changes,
 * facing, action points, ability and scarab slots, logged messages, sprite template choice, sight
 * through blockage, attached effects, defence figures and respec. Every test starts from
 * reset_world, and messages are read back through newest_log_line and newest_log_kind.
 * CreatureUpdateTest also sets loop_now and places a party member at slot 0 and a creature at slot
 * 8, 1024 units east of it. Its run_for advances loop_now in 32 ms steps and calls update_char
 * after each step, which drives fades, animations and queued moves.
 */
#include "rules/animation_step.h"
#include "rules/combat.h"
#include "rules/experience.h"
#include "rules/main_loop.h"
#include "world/creatures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/data_folder.h"
#include "support/fake_clock.h"
#include "support/log_lines.h"
#include "support/world_fixtures.h"
#include "world/message_log.h"
#include "world/blockage.h"
#include "world/definitions.h"
#include "world/map_objects.h"
#include "world/equipment.h"
#include "world/party_record.h"
#include "world/pass_clock.h"
#include "world/tile_maps.h"
#include "world/utilities.h"

using test_support::make_creature;
using test_support::make_item;

namespace {

// Resets the whole world before each test, because creature, item and object types are globals
// that the tests change.
class CreatureTest : public ::testing::Test {
 protected:
  void SetUp() override { test_support::reset_world(); }
};

// Every slot of a fresh table holds its own index, has type -1 and does not exist. Slot 17 stands
// for all slots when checking reset field values, such as level 1, walk speed 30, -1 for unset
// references, and the default ability pose and launch step.
TEST_F(CreatureTest, ConstructedTableIsFreeWithResetValues) {
  for (int16_t i = 0; i < creature_slots; ++i) {
    const creature_record& c = creatures[i];
    ASSERT_EQ(c.slot, i);
    ASSERT_EQ(c.type, -1);
    ASSERT_FALSE(char_exists(c));
  }
  const creature_record& c = creatures[17];
  EXPECT_EQ(c.level, 1);
  EXPECT_EQ(c.walk_speed, 30);
  EXPECT_EQ(c.summoner, -1);
  EXPECT_EQ(c.coloradj_override, -1);
  EXPECT_EQ(c.quick_slots[3], -1);
  EXPECT_EQ(c.items[54].type, -1);
  EXPECT_EQ(c.effects[29].kind, -1);
  const ability_slot& a = c.abilities[39];
  EXPECT_EQ(a.ability, -1);
  EXPECT_EQ(a.casting_pose, 2);
  EXPECT_EQ(a.launch_step, 8);
  EXPECT_EQ(a.anim_in_reverse, 1);
}

// A party member with health -1 or presence 1 fails char_ok but still exists. A non-party creature
// passes while dying.
TEST_F(CreatureTest, CharOkNeedsAStandingPresentPartyMember) {
  creature_record& pc = make_creature(0);
  EXPECT_TRUE(char_ok(pc));
  pc.health = -1;
  EXPECT_FALSE(char_ok(pc));
  EXPECT_TRUE(char_exists(pc));
  pc.health = 5;
  pc.presence = 1;
  EXPECT_FALSE(char_ok(pc));

  creature_record& npc = make_creature(8);
  npc.health = -1;
  EXPECT_TRUE(char_ok(npc)) << "a dying creature passes until it is erased";
}

// char_is_main_pc writes as well as reads: a match lifts presence from 1 to 2, while a creature
// made with role 10 keeps presence 1.
TEST_F(CreatureTest, MainPcTestMarksThePresence) {
  creature_record& pc = make_creature(1, 0, 3);
  pc.presence = 1;
  EXPECT_TRUE(char_is_main_pc(pc));
  EXPECT_EQ(pc.presence, 2);
  creature_record& other = make_creature(2, 0, 10);
  other.presence = 1;
  EXPECT_FALSE(char_is_main_pc(other));
  EXPECT_EQ(other.presence, 1);
}

// Statistics 10–12 fall in class 0, 13–15 in class 1 and 16–18 in class 2. The range 25–40 and
// statistic 70 fall in class 0, and 78 in class 2. Everything below 10, from 19 to 24, at 69, and
// from 79 up has no class.
TEST_F(CreatureTest, BonusPickClassOfEachStatistic) {
  const struct {
    int16_t stat;
    int16_t cls;
  } cases[] = {{0, -1}, {9, -1}, {10, 0},  {12, 0}, {13, 1}, {15, 1},  {16, 2},  {18, 2},  {19, -1}, {24, -1},
               {25, 0}, {40, 0}, {69, -1}, {70, 0}, {78, 2}, {79, -1}, {84, -1}, {85, -1}, {99, -1}};
  for (const auto& k : cases) EXPECT_EQ(get_stat_bonus_pick_class(k.stat), k.cls) << "statistic " << k.stat;
}

// With three ranks, stat 10 (class 0) reads 3 + 2 = 5 and stat 13 (class 1) reads 3 + 1 = 4. The
// raw flag returns the stored 3, and statistics out of range read 0.
TEST_F(CreatureTest, GetStatAddsPicksOnlyToTrainedSkillsAndItemsToAll) {
  creature_record& c = make_creature(8);
  c.bonus_picks[0] = 0;
  c.bonus_picks[1] = 0;
  c.bonus_picks[2] = 1;
  c.stats[10] = 3;  // class 0: two picks
  c.stats[13] = 3;  // class 1: one pick
  c.stats[11] = 0;  // untrained: no pick
  c.stats[19] = 4;  // no class
  EXPECT_EQ(get_stat(c, 10), 5);
  EXPECT_EQ(get_stat(c, 10, true), 3);
  EXPECT_EQ(get_stat(c, 13), 4);
  EXPECT_EQ(get_stat(c, 11), 0);
  EXPECT_EQ(get_stat(c, 19), 4);
  EXPECT_EQ(get_stat(c, 100), 0);
  EXPECT_EQ(get_stat(c, -1), 0);

  // Item type 5 in slot 1 adds 2 to stat 11. With stat 11 set to -5, the total -5 + 2 = -3 is
  // clamped to 0.
  item_types[5].stats_to_affect[0] = 11;
  item_types[5].stats_addition[0] = 2;
  c.items[1] = make_item(5);
  EXPECT_EQ(get_stat(c, 11), 2) << "an untrained skill still gets item bonuses";
  c.stats[11] = -5;
  EXPECT_EQ(get_stat(c, 11), 0) << "a negative total gives 0";
}

// A hostile level-10 creature gets a Strength bonus of 3, 5, 7 and 10 across difficulties 0–3, and
// an Endurance bonus of 4, 6, 9 and 12. Stat 4 never gets one. A summoned ally gets 5, the same as
// difficulty 1. A level-25 party member gets 2 and 3.
TEST_F(CreatureTest, LevelBonusScalesWithDifficultyForFoesOnly) {
  creature_record& foe = make_creature(8);
  foe.level = 10;
  foe.attitude = 12;
  const int16_t strength[4] = {3, 5, 7, 10};
  const int16_t endurance[4] = {4, 6, 9, 12};
  for (int16_t d = 0; d < 4; ++d) {
    party.difficulty = d;
    EXPECT_EQ(get_stat_level_bonus(foe, 0), strength[d]) << "difficulty " << d;
    EXPECT_EQ(get_stat_level_bonus(foe, 3), endurance[d]) << "difficulty " << d;
    EXPECT_EQ(get_stat_level_bonus(foe, 4), 0);
  }
  creature_record& ally = make_creature(208);
  ally.level = 10;
  ally.attitude = 2;
  ally.summon_level = 105;
  EXPECT_EQ(get_stat_level_bonus(ally, 0), 5) << "a summoned ally keeps the plain bonus";

  creature_record& pc = make_creature(0);
  pc.level = 25;
  EXPECT_EQ(get_stat_level_bonus(pc, 1), 2);
  EXPECT_EQ(get_stat_level_bonus(pc, 3), 3);
}

// The expected health keeps the ratio in tenths. For example, with health 35 and a maximum of 30,
// a = 3 and b = 3, so the new health is 3 * newmax / 3. Health 1, 0 or -4 gives a = 1 through
// truncation and max, so the result is at least 1.
TEST_F(CreatureTest, ChangeLevelKeepsTheHealthRatioAndNeverReachesZero) {
  creature_types[4].base_health = 30;
  const struct {
    int16_t health;
    int16_t delta;
  } cases[] = {{35, 3}, {35, 1}, {1, 5}, {0, 2}, {-4, 1}, {9, 2}};
  for (const auto& k : cases) {
    creature_record& c = make_creature(8, 4);
    c.health = k.health;
    const int32_t a = std::max(1, c.health / 10);
    const int32_t b = std::max(1, c.max_health / 10);
    change_char_level(c, k.delta);
    EXPECT_EQ(c.level, 1 + k.delta);
    EXPECT_EQ(c.health, std::max<int32_t>(1, a * c.max_health / b)) << "health " << k.health;
    EXPECT_GE(c.health, 1);
  }
  creature_record& c = make_creature(8, 4);
  change_char_level(c, -1);
  EXPECT_EQ(c.level, 1) << "a change to level 0 or below is refused";
}

// Health 35 of 70 gives tenths 3 and 7, so the new health is 3/7 of the new maximum, a little
// under half.
TEST_F(CreatureTest, ChangeLevelKeepsHalfOfANewMaximum) {
  creature_types[4].base_health = 40;
  creature_record& c = make_creature(8, 4);
  c.max_health = 70;
  c.health = 35;
  change_char_level(c, 4);
  EXPECT_EQ(c.health, 3 * c.max_health / 7);
}

// Directions 0–63 come from a vector of length 2000. Facing 7 covers 0–4 and 60–63, facing 0
// covers 5–11, and each following band of about eight directions is one facing higher. A point at
// the creature's own position or inside its own box returns -1 and leaves facing unchanged.
TEST_F(CreatureTest, FacingTableBoundaries) {
  creature_record& c = make_creature(8);
  place_map_body(c.body, 16000, 16000, 128, 128, 40, 60);
  const struct {
    int16_t direction;
    int16_t facing;
  } cases[] = {{0, 7},  {4, 7},  {5, 0},  {11, 0}, {12, 1}, {20, 1}, {21, 2}, {27, 2}, {28, 3},
               {36, 3}, {37, 4}, {43, 4}, {44, 5}, {52, 5}, {53, 6}, {59, 6}, {60, 7}, {63, 7}};
  for (const auto& k : cases) {
    int16_t dx = 0, dy = 0;
    get_direction_vector(2000, k.direction, dx, dy);
    const int16_t d = face_char_to_point(c, 16000 + dx, 16000 + dy);
    ASSERT_EQ(d, k.direction);
    EXPECT_EQ(c.facing, k.facing) << "direction " << k.direction;
  }
  c.facing = 3;
  EXPECT_EQ(face_char_to_point(c, 16000, 16000), -1) << "its own position";
  EXPECT_EQ(face_char_to_point(c, 16050, 16100), -1) << "inside its own box";
  EXPECT_EQ(c.facing, 3);
}

// Reaching 30 adds a Strength point, an unspent point and a log line. A further call at 30 changes
// nothing, and a non-party creature stays at level 1.
TEST_F(CreatureTest, LevelTwentyNineToThirtyAddsStrengthAndStopsThere) {
  creature_record& pc = make_creature(0, 0, 0);
  pc.level = 29;
  const int16_t strength = pc.stats[0];
  const int16_t unspent = pc.unspent_points;
  level_up_char(pc);
  EXPECT_EQ(pc.level, 30);
  EXPECT_EQ(pc.stats[0], strength + 1);
  EXPECT_EQ(pc.unspent_points, unspent + 1);
  EXPECT_EQ(test_support::newest_log_line(), std::string(pc.name) + " is now level 30!");
  level_up_char(pc);
  EXPECT_EQ(pc.level, 30);
  EXPECT_EQ(pc.stats[0], strength + 1);

  creature_record& npc = make_creature(8);
  level_up_char(npc);
  EXPECT_EQ(npc.level, 1) << "only party members level up";
}

// Weight 699 keeps the full 8000, 700 gives 7000, 800 gives 5000, and 1000 and 2000 both give the
// floor of 2000. Any loss also logs the encumbrance line. The world is reset in each case because
// the types are changed.
TEST_F(CreatureTest, ActionPointsLoseTheEncumbranceButKeepTwoThousand) {
  const struct {
    int16_t weight;
    int16_t ap;
  } cases[] = {{699, 8000}, {700, 7000}, {800, 5000}, {1000, 2000}, {2000, 2000}};
  for (const auto& k : cases) {
    test_support::reset_world();
    creature_types[0].statistics[0] = 8;  // Strength 10 with the party bonus: carries 700
    item_types[3].variety = 1;
    item_types[3].weight = k.weight;
    creature_record& pc = make_creature(0);
    pc.items[1] = make_item(3);
    reset_char_ap(pc);
    EXPECT_EQ(pc.ap, k.ap) << "weight " << k.weight;
    if (k.ap < 8000) {
      EXPECT_EQ(test_support::newest_log_line(), "You are encumbered! (You're wearing too much heavy equipment.)");
    }
  }
}

// new_abil 20 brings the reset total to 13000, and both turn flags are cleared.
TEST_F(CreatureTest, ActionPointsGainTheNewAbilityBonusAndClearTurnFlags) {
  creature_record& c = make_creature(8);
  c.new_abil = 20;
  c.turn_flag = 1;
  c.attacked_this_turn = 1;
  reset_char_ap(c);
  EXPECT_EQ(c.ap, 13000);
  EXPECT_EQ(c.turn_flag, 0);
  EXPECT_EQ(c.attacked_this_turn, 0);
}

// Points are spent only in combat. Spending 7500 of 8000 leaves 500, which is dropped for a
// creature at action 0 but kept for a walker at action 1. Spending 32000 stops at 0.
TEST_F(CreatureTest, DeductActionPointsInCombatOnly) {
  creature_record& c = make_creature(8);
  c.ap = 8000;
  deduct_char_ap(c, 1000);
  EXPECT_EQ(c.ap, 8000) << "outside combat nothing is spent";
  game_mode = game_mode_combat;
  deduct_char_ap(c, 7500);
  EXPECT_EQ(c.ap, 0) << "a remainder below 1000 is lost while not moving";
  c.ap = 8000;
  c.action = 1;
  deduct_char_ap(c, 7500);
  EXPECT_EQ(c.ap, 500) << "a walker keeps its remainder";
  deduct_char_ap(c, 32000);
  EXPECT_EQ(c.ap, 0);
}

// Ability slots 30–33 read from the scarab item slots, starting at item slot 12, so slot 31 reads
// the empty item slot 13. Slot 40 is passed to set_char_ability_slot to reach its range check.
TEST_F(CreatureTest, ScarabSlotsStandForAbilitySlotsThirtyToThirtyThree) {
  creature_record& c = make_creature(8);
  item_types[7].ability = 44;
  c.items[12] = make_item(7);
  EXPECT_EQ(get_char_slot_abil(c, 30), 44);
  EXPECT_EQ(get_char_slot_abil(c, 31), -1) << "empty scarab slot 13";
  EXPECT_EQ(get_char_slot_abil(c, 40), -1);
  EXPECT_EQ(get_char_slot_abil(c, -1), -1);
  set_char_ability_slot(c, 5, 17, 3, 9);
  EXPECT_EQ(get_char_slot_abil(c, 5), 17);
  set_char_ability_slot(c, 40, 17, 3, 9);
}

// Both range errors are logged in red, and a rejected set leaves ability slot 0 as it was.
TEST_F(CreatureTest, AbilitySlotErrorsAreReported) {
  party.console_shown = 1;  // short messages go to the log while the console is shown
  creature_record& c = make_creature(8);
  EXPECT_EQ(get_char_slot_abil(c, 40), -1);
  EXPECT_EQ(test_support::newest_log_line(), "Abil slot out of range.");
  EXPECT_EQ(test_support::newest_log_kind(), log_kind_red);
  const ability_slot before = c.abilities[0];
  set_char_ability_slot(c, -1, 17, 3, 9);
  EXPECT_EQ(test_support::newest_log_line(), "Ability with bad slot given.");
  EXPECT_EQ(test_support::newest_log_kind(), log_kind_red);
  EXPECT_EQ(c.abilities[0].ability, before.ability) << "nothing else changes";
}

// The message takes statistic n's name from string n of textskills.txt and gives the size of the
// change without its sign. Two points of Endurance (stat 3) raise max_health by 10. An amount of 0
// logs nothing.
TEST_F(CreatureTest, AlterStatNamesTheStatisticByItsOwnString) {
  test_support::scratch_data_folder folder;
  folder.write_script("textskills.txt", "begintextlibrary; 3 = \"Grit\"; 42 = \"Storm\"; 99 = \"Last\";");
  creature_types[0].base_health = 20;
  const struct {
    int16_t stat, amount;
    const char* line;
  } cases[] = {{3, 2, "Rook increases Grit by 2."},
               {42, -3, "Rook decreases Storm by 3."},
               {99, 1, "Rook increases Last by 1."}};
  for (const auto& k : cases) {
    creature_record& c = make_creature(8);
    std::snprintf(c.name, sizeof c.name, "Rook");
    const int16_t before = c.stats[k.stat];
    alter_stat(c, k.stat, k.amount, true);
    EXPECT_EQ(c.stats[k.stat], before + k.amount);
    EXPECT_EQ(test_support::newest_log_line(), k.line) << "statistic n is string n, as on items";
    EXPECT_EQ(test_support::newest_log_kind(), log_kind_blue);
  }
  creature_record& c = make_creature(8);
  const int16_t max_health = c.max_health;
  alter_stat(c, 3, 2, false);
  EXPECT_EQ(c.max_health, max_health + 10) << "the maxima follow Endurance";
  const int16_t lines = log_next_line;
  alter_stat(c, 3, 0, true);
  EXPECT_EQ(c.stats[3], get_stat(c, 3, true));
  EXPECT_EQ(log_next_line, lines) << "amount 0 does nothing";
}

// Item types 5 and 6 give 3 and 2. Item type 8 with enhancement 1 gives 1, and with enhancement 10
// gives 5. The list holds 3, 2, 1, 5 and then zeros, and the returned total is 11. Type 5 in pack
// slot 30 and the enhanced item in slot 0 add nothing.
TEST_F(CreatureTest, ItemBonusPartsForTheCharacterScreen) {
  item_types[5].stats_to_affect[0] = 204;
  item_types[5].stats_addition[0] = 3;
  item_types[6].stats_to_affect[0] = 204;
  item_types[6].stats_addition[0] = 2;
  item_types[6].abil_work_in_pack = 1;
  creature_record& c = make_creature(8);
  c.items[1] = make_item(5);
  c.items[2] = make_item(8);
  c.items[2].enhancement = 1;
  c.items[5] = make_item(8);
  c.items[5].enhancement = 10;
  c.items[30] = make_item(5);  // in the pack without the charm rule: no bonus
  c.items[31] = make_item(6);
  c.items[0] = make_item(8);
  c.items[0].enhancement = 1;  // weapons do not count for this one
  int16_t list[6] = {9, 9, 9, 9, 9, 9};
  EXPECT_EQ(get_char_item_bonus(c, 204, list, 6), 3 + 2 + 1 + 5);
  const int16_t expected[6] = {3, 2, 1, 5, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(list[i], expected[i]) << "entry " << i;
  int16_t short_list[2] = {9, 9};
  get_char_item_bonus(c, 204, short_list, 2);
  EXPECT_EQ(short_list[1], 2) << "at most the given size";
}

// Role 7 adds 25 to template 40, giving 65. In combat a one-handed melee weapon gives 66, missile
// mode with a variety-19 item in slot 11 gives 68, and status 25 in zone 4 gives 159. A non-party
// creature of type 1 uses 60, or its alternate missile template 50 in missile mode.
TEST_F(CreatureTest, SpriteTemplateByRoleStatusAndWeapons) {
  creature_types[0].graphic.template_num = 40;
  creature_types[1].graphic.template_num = 60;
  creature_types[1].alt_missile_template = 50;
  item_types[8].variety = 3;
  item_types[8].ability = 5;
  abilities[5].abil_type = 0;
  item_types[9].variety = 19;
  game_mode = game_mode_exploring;
  creature_record& pc = make_creature(0, 0, 7);
  EXPECT_EQ(get_char_template(pc), 65) << "roles 5-9 add 25";
  pc.items[0] = make_item(8);
  EXPECT_EQ(get_char_template(pc), 65) << "weapons show only in combat";
  game_mode = game_mode_combat;
  EXPECT_EQ(get_char_template(pc), 66) << "one-handed melee weapon";
  pc.missile_mode = 1;
  pc.items[11] = make_item(9);
  EXPECT_EQ(get_char_template(pc), 68);
  pc.statuses[25] = 2;
  party.current_zone = 4;
  EXPECT_EQ(get_char_template(pc), 159);

  creature_record& archer = make_creature(8, 1);
  EXPECT_EQ(get_char_template(archer), 60);
  archer.missile_mode = 1;
  EXPECT_EQ(get_char_template(archer), 50);
  game_mode = game_mode_exploring;
  archer.missile_mode = 0;
  EXPECT_EQ(get_char_template(archer), 50);
}

// Object type 90, with blockage type 3 and height 256, stands halfway between creatures 768 apart.
// After rebuild_blockage over its box, sight to the creature and to a point beyond it fails.
// Turning its blockage off restores sight. Slot 230 logs a range error, and the empty slot 10 is
// not seen.
TEST_F(CreatureTest, SightAcrossAWallPiece) {
  clear_blockage();
  object_types[90].blockage_type = 3;
  object_types[90].height = 256;
  creature_record& a = make_creature(8);
  creature_record& b = make_creature(9);
  place_map_body(a.body, 2048, 2048, 128, 128, 40, 60);
  place_map_body(b.body, 2048 + 768, 2048, 128, 128, 40, 60);
  EXPECT_TRUE(can_see_char(a, 9));
  map_object_record& wall = map_objects[0];
  ASSERT_TRUE(init_object_of_type(wall, 90, 2048 + 384, 2048 - 64, 0, "", 0));
  rebuild_blockage(wall.body.box);
  EXPECT_FALSE(can_see_char(a, 9));
  EXPECT_FALSE(char_can_see_point(a, 2048 + 800, 2100));
  set_object_blockage(wall, 0);
  EXPECT_TRUE(can_see_char(a, 9));
  EXPECT_FALSE(can_see_char(a, 230));
  EXPECT_EQ(test_support::newest_log_line(), "Error: Character num out of range in can_see_char.");
  EXPECT_FALSE(can_see_char(a, 10)) << "an empty slot is not seen";
}

// Each ring already attached moves a new ring's count back 10 steps. The second ring gets -10, and
// the third gets its own -5 minus 20, which is -25. Once all 30 effect slots are filled, kind 16
// cannot be attached.
TEST_F(CreatureTest, RingsAreStaggeredByTheRingsAlreadyAttached) {
  creature_record& c = make_creature(8);
  add_char_attached_effect(c, 2001, 0, 0, 0, 0, 20, 0, 0, 0, 0, 0);
  add_char_attached_effect(c, 2002, 0, 0, 0, 0, 20, 0, 0, 0, 0, 0);
  add_char_attached_effect(c, 15, 0, 0, 0, 0, 20, 0, 0, 0, 0, 0);
  add_char_attached_effect(c, 2003, 0, 0, 0, 0, 20, -5, 0, 0, 0, 0);
  EXPECT_EQ(c.effects[1].count, -10);
  EXPECT_EQ(c.effects[2].count, 0) << "only rings are staggered";
  EXPECT_EQ(c.effects[3].count, -25) << "two rings attached: 20 steps longer";
  for (int i = 4; i < attached_effect_slots; ++i) add_char_attached_effect(c, 15, 0, 0, 0, 0, 20, 0, 0, 0, 0, 0);
  add_char_attached_effect(c, 16, 0, 0, 0, 0, 20, 0, 0, 0, 0, 0);
  EXPECT_FALSE(char_has_attached_effect(c, 0, 16)) << "nothing when all 30 are used";
}

// Status 5 at 3 attaches three kind-15 effects with motion 1. A second update adds no more, and
// clearing the status removes them.
TEST_F(CreatureTest, StatusVisualsFollowTheirStatuses) {
  creature_record& c = make_creature(8);
  c.statuses[5] = 3;
  update_char_status_visuals(c);
  int blessed = 0;
  for (const auto& e : c.effects) blessed += e.kind == 15 && e.motion == 1;
  EXPECT_EQ(blessed, 3);
  EXPECT_FALSE(char_has_attached_effect(c, 1, 14));
  update_char_status_visuals(c);
  blessed = 0;
  for (const auto& e : c.effects) blessed += e.kind == 15 && e.motion == 1;
  EXPECT_EQ(blessed, 3) << "no more while they are attached";
  c.statuses[5] = 0;
  update_char_status_visuals(c);
  EXPECT_FALSE(char_has_attached_effect(c, 1, 15));
}

// The base defence here is 25 + 10 + 15 + 10 = 60. With status 5, argument 4 swaps the 15 for 5 *
// Endurance / 2. Parry rises to its cap of 80 when stat 13 reaches 30. Scarab slots go from 1 at
// level 4 to 4 at level 21.
TEST_F(CreatureTest, DefenceAndChancesFromStatisticsAndItems) {
  creature_record& c = make_creature(8);
  c.level = 4;
  c.stats[1] = 6;
  c.stats[13] = 8;
  c.stats[14] = 9;
  c.stats[74] = 8;
  EXPECT_EQ(get_char_defense(c, 0), 25 + 10 + 15 + 10);
  c.statuses[5] = 1;
  EXPECT_EQ(get_char_defense(c, 4), 25 + 10 + 5 * get_stat(c, 3) / 2 + 10);
  EXPECT_EQ(get_parry_chance(c), 24);
  EXPECT_EQ(get_riposte_chance(c), 12);
  EXPECT_EQ(get_crit_chance(c), 15);
  c.stats[13] = 30;
  EXPECT_EQ(get_parry_chance(c), 80) << "capped at 80";
  EXPECT_EQ(count_scarab_slots(c), 1);
  c.level = 21;
  EXPECT_EQ(count_scarab_slots(c), 4);
}

// Stat 2 is rebuilt as 5, from the type, party bonus, class and level-4 points. Stat 40 drops from
// 9 to 1, unspent points become 4, picks reset to -1 and banked points to 0.
TEST_F(CreatureTest, RespecRebuildsStatisticsByClass) {
  creature_record& pc = make_creature(0, 0, 2);
  pc.level = 5;
  pc.bonus_picks[0] = 1;
  pc.banked_skill_points = 4;
  pc.stats[40] = 9;
  respec_char(pc);
  EXPECT_EQ(pc.stats[40], 1) << "Shamans get their first skill";
  EXPECT_EQ(pc.stats[2], 1 + 2 + 1 + 1) << "type, party bonus, class point, level 4 point";
  EXPECT_EQ(pc.unspent_points, 4);
  EXPECT_EQ(pc.bonus_picks[0], -1);
  EXPECT_EQ(pc.banked_skill_points, 0);
}

// Starts loop_now at 100000 so that animations started at loop_now have a nonzero time base.
class CreatureUpdateTest : public CreatureTest {
 protected:
  void SetUp() override {
    CreatureTest::SetUp();
    loop_now = 100000;
    creature_record& pc = make_creature(0);
    place_map_body(pc.body, 4096, 4096, 128, 128, 40, 60);
    creature_record& npc = make_creature(8);
    place_map_body(npc.body, 4096 + 1024, 4096, 128, 128, 40, 60);
  }
  // Runs the update every 32 ms for the given time.
  static void run_for(creature_record& c, uint32_t ms) {
    // The loop runs while t < ms, so 512 ms gives 16 updates and 600 ms gives 19.
    for (uint32_t t = 0; t < ms; t += 32) {
      loop_now += 32;
      update_char(c);
    }
  }
};

// Fade kind 2 moves the body to step_goal and then changes to kind 1.
TEST_F(CreatureUpdateTest, ATeleportFadeMovesTheCreatureAndFadesItIn) {
  creature_record& npc = creatures[8];
  npc.step_goal = point{6144, 6144};
  start_fade(npc.fade, 2, 64);
  run_for(npc, 512);
  EXPECT_EQ(npc.body.position.x, 6144);
  EXPECT_EQ(npc.body.position.y, 6144);
  EXPECT_EQ(npc.fade.kind, 1);
}

// Fade kind 3 leaves no creature once it has run out.
TEST_F(CreatureUpdateTest, AnEndingFadeOutErasesTheCreature) {
  creature_record& npc = creatures[8];
  start_fade(npc.fade, 3, 64);
  run_for(npc, 600);
  EXPECT_FALSE(char_exists(npc));
}

// The target is dropped only after the party member moves to layer 1.
TEST_F(CreatureUpdateTest, TargetsOffTheLayerAreDropped) {
  creature_record& npc = creatures[8];
  npc.target = 0;
  update_char(npc);
  EXPECT_EQ(npc.target, 0);
  creatures[0].body.layer = 1;
  update_char(npc);
  EXPECT_EQ(npc.target, -1);
}

// At 4097 units beyond the party member the action is stopped, unless act_at_distance is set.
TEST_F(CreatureUpdateTest, FarFromThePartyACreatureStopsUnlessItActsAtDistance) {
  creature_record& npc = creatures[8];
  move_map_body_to(npc.body, 4096 + 4097, 4096);
  npc.action = 1;
  update_char(npc);
  EXPECT_EQ(npc.action, 0);
  npc.action = 1;
  npc.act_at_distance = 1;
  update_char(npc);
  EXPECT_EQ(npc.action, 1);
}

// Health -3 with a 4-frame type-5 animation: the creature is erased when the animation ends.
TEST_F(CreatureUpdateTest, TheEndOfADeathAnimationKillsTheCreature) {
  creature_record& npc = creatures[8];
  npc.health = -3;
  start_anim(npc.anim, loop_now, 5, 4, 0, 0, 32);
  run_for(npc, 320);
  EXPECT_FALSE(char_exists(npc));
}

// With 3 icons for animation 4, the order sets action 13 and animation type 8. When it ends, the
// queued straight-line goal starts a walk: action 1, animation 1, and step_goal at the goal.
// Animation 5 has no icons, so nothing is played. Game mode is set back to title.
TEST_F(CreatureUpdateTest, AQueuedMoveStartsWhenAnAnimationPlayedOnOrderEnds) {
  creature_record& npc = creatures[8];
  creature_types[0].graphic.template_num = 12;
  graphic_templates[12].num_icons[4] = 3;
  run_char_animation(npc, 4, 0, 40);
  EXPECT_EQ(npc.action, 13);
  EXPECT_EQ(npc.anim.type, 8);
  npc.destinations[0] = point{7000, 5000};
  npc.walk_speed = 4;
  game_mode = game_mode_exploring;
  run_for(npc, 400);
  EXPECT_EQ(npc.action, 1) << "the queued goal is in a straight line: a single-step walk";
  EXPECT_EQ(npc.anim.type, 1);
  EXPECT_EQ(npc.step_goal.x, 7000);
  EXPECT_EQ(npc.step_goal.y, 5000);
  game_mode = game_mode_title;

  npc.action = 0;
  run_char_animation(npc, 5, 0, 40);
  EXPECT_EQ(npc.action, 0) << "an animation without frames is not played";
}

// Action 11 against the empty slot 9: the attack ends with its animation, both values return to 0
// and anim_end_time is set.
TEST_F(CreatureUpdateTest, AnAttackOnAFallenTargetEndsWithItsAnimation) {
  creature_record& npc = creatures[8];
  npc.action = 11;
  npc.target = 9;  // an empty slot
  start_anim(npc.anim, loop_now, 3, 2, 0, 0, 32);
  run_for(npc, 200);
  EXPECT_EQ(npc.action, 0);
  EXPECT_EQ(npc.anim.type, 0);
  EXPECT_NE(npc.anim_end_time, 0) << "an attack animation ended without an attack going on";
}

}  // namespace
