/*
 * Exercises the rules for choosing, aiming and carrying out attacks and other ability uses: which
 * targeting mode a choice enters, how the locked ability engine treats a second choice, item uses,
 * missile volleys, one-roll fights and mine disarming. The fixture puts the user in slot 0 with
 * the foe 128 units to its east, and defines six abilities, two item types and a blocking wall
 * terrain. Every test reads and writes the shared globals (creatures, ability_engine, ui_mode,
 * game_mode, missile_table) under a fake clock and a roll-source guard.
 */
#include "rules/attacks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "render/missiles.h"
#include "render/text.h"
#include "rules/ability_engine.h"
#include "rules/main_loop.h"
#include "support/combat_fixtures.h"
#include "support/fake_clock.h"
#include "support/log_lines.h"
#include "support/world_fixtures.h"
#include "world/blockage.h"
#include "world/map_body.h"
#include "world/notices.h"
#include "world/party_record.h"
#include "world/pass_clock.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"

namespace {

using test_support::make_ability;
using test_support::make_node;
using test_support::place_fighter;

constexpr int16_t user = 0, foe = 10;
// Indices into the abilities table, filled in by SetUp; sword, blast and balm also get names for
// the targeting prompts.
constexpr int16_t sword = 1, balm = 2, shout = 3, mend = 4, blast = 5, bolt = 6;
// Item type indices; SetUp ties the first to balm and the second, the bomb, to the melee sword.
constexpr int16_t balm_type = 9, bomb_type = 10;
constexpr int16_t wall = 1;

class AttacksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_fight_world();
    creature_record& u = place_fighter(user, 10, 10, 0, 10);
    u.ap = 8000;
    u.abilities[0] = ability_slot{sword, 1, -1, 3, 50, 2, 0};
    // Four frames for animation set 3, the attack pose, so uses that animate have frames to play.
    graphic_templates[0].num_icons[3] = 4;
    place_fighter(foe, 10, 10, 10, 4);
    // Two foe centres differ by 128 units, half of a 256-unit tile, so the foe stands next to the
    // user.
    move_map_body_to(creatures[foe].body, 2560 + 128, 2560);
    // The second argument is the type that test 76 maps to a targeting mode: sword 0, balm 10,
    // shout 23, mend 22, blast 4, bolt 2.
    make_ability(sword, 0, 0, true, 1, {make_node(0, 0, 2, 3)});
    std::snprintf(abilities[sword].name, sizeof abilities[sword].name, "Sword");
    make_ability(balm, 10, -1, false, 5, {make_node(20, 0, 6, 0)});
    std::snprintf(abilities[balm].name, sizeof abilities[balm].name, "Balm");
    make_ability(shout, 23, 0, false, 5, {make_node(61, 4, 2, 0)});
    make_ability(mend, 22, -1, false, 5, {make_node(120, 0, 6, 0)});
    make_ability(blast, 4, 2, false, 8, {make_node(100, 2, 2, 0)});
    std::snprintf(abilities[blast].name, sizeof abilities[blast].name, "Blast");
    make_ability(bolt, 2, 0, false, 8, {make_node(0, 0, 2, 3)});
    item_types[balm_type].ability = balm;
    item_types[bomb_type].ability = sword;
    // Two of each item, so one use leaves an amount of 1, as test 137 checks.
    u.items[20] = test_support::make_item(balm_type, 2);
    u.items[21] = test_support::make_item(bomb_type, 2);
    // The wall blocks its whole 256 by 256 tile both ways; the volley test places one and rebuilds
    // the blockage.
    terrain_types[wall].block_rect1 = int_rect{0, 0, 256, 256};
    terrain_types[wall].blockage_type1 = blockage_both;
    clear_blockage();
    loop_now = get_time_ms();
  }
  // A missile record with a type of 0 or more is in flight; init_missile empties a record again.
  static int missiles_in_flight() {
    int n = 0;
    for (const missile_record& m : missile_table)
      if (m.type >= 0) ++n;
    return n;
  }

  test_support::fake_clock clock_;
  test_support::roll_source_guard rolls_;
};

TEST_F(AttacksTest, ChoosingAnAbilityEntersTheTargetingModeOfItsType) {
  struct choice {
    int16_t ability;
    int16_t mode;
    const char* message;
  };
  const choice cases[] = {
      {sword, 3, "Sword: Select target (or hit Escape to cancel)."},
      {blast, 7, "Blast: Select target space (or hit Escape to cancel)."},
      {balm, 2, "Balm: Select friendly character (or hit Escape to cancel)."},
  };
  for (const choice& c : cases) {
    // The mode is reset for each case so that each expectation reads only that case's prompt.
    ui_mode = 0;
    // The last argument is an item slot (-1 for none), as the item test passes 20 and 21.
    prompt_ability_target(user, 0, c.ability, -1);
    EXPECT_EQ(ui_mode, c.mode) << c.ability;
    EXPECT_EQ(test_support::newest_log_line(), c.message);
    // The engine stays locked after each prompt, so from the second case on the new choice is
    // loaded over a waiting prompt.
    EXPECT_TRUE(abil_is_locked());
    EXPECT_EQ(ability_engine.user, user);
    EXPECT_EQ(ability_engine.abil_num, c.ability);
  }
  // Types 21-24 start at once: a self-heal of 6.
  ui_mode = 0;
  creatures[user].health = 50;
  prompt_ability_target(user, -1, mend, -1);
  // Type 22 skips targeting altogether: the use starts at once, and its attack animation (type 3)
  // is already running.
  EXPECT_EQ(creatures[user].anim.type, 3);
}

// A new choice while the engine is locked: the reset is refused with its message. Over a prompt
// still waiting for its target the new choice is loaded; a use already on its way is kept.
TEST_F(AttacksTest, AChoiceWhileLockedNeverCancelsAUseOnItsWay) {
  prompt_ability_target(user, 0, sword, -1);
  ASSERT_EQ(ui_mode, 3);
  prompt_ability_target(user, 0, blast, -1);
  // The refusal is the second-newest line because the blast prompt is logged after it.
  EXPECT_EQ(test_support::newest_log_line(1), "Tried to change a locked ability.");
  EXPECT_EQ(ability_engine.abil_num, blast);
  EXPECT_EQ(ui_mode, 7);
  // The blast is launched at its target: its effects are on their way.
  abil_set_target_loc(creatures[user].body.position.x + 512, creatures[user].body.position.y);
  ui_mode = 0;
  // Forced by hand so that the engine counts the blast as already under way.
  ability_engine.effect_in_progress = 1;
  prompt_ability_target(user, 0, balm, -1);
  EXPECT_EQ(test_support::newest_log_line(), "Tried to change a locked ability.");
  EXPECT_EQ(ability_engine.abil_num, blast);
  EXPECT_TRUE(abil_is_locked());
  EXPECT_EQ(ui_mode, 0);
  // Cleared by hand so the engine is left with no use in progress.
  ability_engine.effect_in_progress = 0;
}

TEST_F(AttacksTest, WhileExploringHostileChoicesStartCombatAndLeaveTheEngineEmpty) {
  game_mode = game_mode_exploring;
  prompt_ability_target(user, -1, shout, -1);
  EXPECT_EQ(game_mode, game_mode_combat);
  EXPECT_EQ(ability_engine.abil_num, -1);
  EXPECT_FALSE(abil_is_locked());
  // A friendly choice does not.
  game_mode = game_mode_exploring;
  prompt_ability_target(user, -1, balm, -1);
  EXPECT_EQ(game_mode, game_mode_exploring);
  EXPECT_EQ(ui_mode, 2);
}

TEST_F(AttacksTest, AFriendlyItemTakesEffectAtOnceAndAHostileOneAnimatesInCombat) {
  use_maximum_rolls();
  creatures[user].health = 50;
  prompt_ability_target(user, -1, balm, 20);
  abil_set_target_char(user);
  start_ability_use(user);
  // With maximum rolls the balm's heal is exactly 6: 50 becomes 56, with no animation.
  EXPECT_EQ(creatures[user].health, 56);
  EXPECT_EQ(creatures[user].anim.type, 0);
  EXPECT_EQ(creatures[user].items[20].amount, 1);
  // The bomb's ability (a melee type) animates in combat...
  ui_mode = 0;
  prompt_ability_target(user, -1, sword, 21);
  abil_set_target_char(foe);
  start_ability_use(user);
  EXPECT_EQ(creatures[user].anim.type, 3);
  // ...and starts combat while exploring, without animating.
  creatures[user].anim.type = 0;
  game_mode = game_mode_exploring;
  ability_engine.locked = 1;
  start_ability_use(user);
  EXPECT_EQ(game_mode, game_mode_combat);
  EXPECT_EQ(creatures[user].anim.type, 0);
}

// Missiles after the first are scattered within 100 units of the point, and only onto spots the
// launcher can see.
TEST_F(AttacksTest, ATenMissileVolleyFliesAtTheTargetAndNearItOnlyWhereTheLauncherSees) {
  const point target{4000, 2624};
  // The final argument asks for a volley of 10 missiles.
  launch_abil_missiles(user, bolt, 5, target.x, target.y, 0, 0, 10);
  ASSERT_EQ(missiles_in_flight(), 10);
  EXPECT_EQ(missile_table[0].target_x, target.x);
  EXPECT_EQ(missile_table[0].target_y, target.y);
  for (int i = 1; i < 10; ++i) {
    EXPECT_LE(std::abs(missile_table[i].target_x - target.x), 100) << i;
    EXPECT_LE(std::abs(missile_table[i].target_y - target.y), 100) << i;
  }
  // Inside a wall tile nothing near the point can be seen: only the first missile flies.
  for (missile_record& m : missile_table) init_missile(m);
  // The terrain is indexed [x][y], so this puts a wall on tile (20, 10), the tile whose centre the
  // next volley targets.
  current_zone_map().terrain[20][10] = wall;
  rebuild_blockage(zone_world_area);
  launch_abil_missiles(user, bolt, 5, 20 * 256 + 128, 10 * 256 + 128, 0, 0, 10);
  EXPECT_EQ(missiles_in_flight(), 1);
  // No ability: nothing but the message.
  launch_abil_missiles(user, -1, 5, target.x, target.y, 0, 0, 10);
  EXPECT_EQ(test_support::newest_log_line(), "Error: ability_used not set for ability.");
  EXPECT_EQ(missiles_in_flight(), 1);
}

TEST_F(AttacksTest, AnUnseenFightIsOneRoll) {
  // Level 10 against level 12: 5 dice of 1-10 (10 + 4 - 9), hits on rolls 0-64 (50 + 75 - 60).
  creatures[user].level = 10;
  creatures[foe].level = 12;
  // Five dice of 7 deal 35; the last roll, 64, is the highest that still hits, and the 65 that
  // follows misses, leaving the health unchanged.
  use_queued_rolls({7, 7, 7, 7, 7, 64});
  resolve_offscreen_attack(user, foe);
  EXPECT_EQ(creatures[foe].health, 100 - 35);
  EXPECT_EQ(creatures[foe].last_attacker, user);
  EXPECT_EQ(creatures[foe].act_at_distance, 1);
  EXPECT_EQ(creatures[user].ap, 0);
  use_queued_rolls({7, 7, 7, 7, 7, 65});
  resolve_offscreen_attack(user, foe);
  EXPECT_EQ(creatures[foe].health, 100 - 35);
}

TEST_F(AttacksTest, MinesAreDisarmedOnlyFromNextToThemAndByThePartyAsItsOwnRefusalsSay) {
  // 512 units is two tiles away, too far to disarm.
  move_map_body_to(creatures[foe].body, 2560 + 512, 2560);
  EXPECT_FALSE(disarm_mine(user, foe));
  // Refusals this long go to the floating message box rather than the log.
  EXPECT_STREQ(terrain_string, "Disarm Mine: Too far away. Move next to it before trying to disarm it.");
  // Slot 20 stands next to the mine but is refused for not being human.
  creature_record& helper = place_fighter(20, 12, 10, 0);
  helper.ap = 8000;
  EXPECT_FALSE(disarm_mine(20, foe));
  EXPECT_STREQ(terrain_string, "Disarm Mine: Mines are tricky. Only humans are clever enough to disarm them.");
  // Beside the mine again, the user is refused once it has no action points left.
  creatures[user].ap = 0;
  move_map_body_to(creatures[foe].body, 2560 + 128, 2560);
  EXPECT_FALSE(disarm_mine(user, foe));
}

}  // namespace
