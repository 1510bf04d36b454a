#include "rules/combat.h"
#include "world/notices.h"

#include <gtest/gtest.h>

#include "rules/animation_step.h"
#include "world/animation.h"
#include "render/sfx.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "rules/ability_engine.h"
#include "rules/ability_effects.h"
#include "rules/attacks.h"
#include "rules/health.h"
#include "rules/main_loop.h"
#include "rules/targets.h"
#include "support/combat_fixtures.h"
#include "support/fake_clock.h"
#include "support/log_lines.h"
#include "support/world_fixtures.h"
#include "ui/message_log.h"
#include "world/settings.h"
#include "world/char_slots.h"
#include "world/combat_turn.h"
#include "world/message_log.h"
#include "world/creatures.h"
#include "world/map_body.h"
#include "world/party_record.h"
#include "world/blockage.h"
#include "world/pass_clock.h"
#include "world/tile_maps.h"
#include "world/utilities.h"

namespace {

using test_support::place_fighter;
using test_support::set_initiative;

class CombatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_fight_world();
    game_mode = game_mode_exploring;
  }
  // A monster of a hostile group standing near the party, aiming at party member 0 so that it
  // never sits a round out.
  static creature_record& monster(int16_t slot, int tx, int ty) {
    creature_record& c = place_fighter(slot, tx, ty, 10);
    c.target = 0;
    return c;
  }
  static std::vector<int16_t> order() {
    std::vector<int16_t> out;
    for (int16_t s : combat_order)
      if (s >= 0) out.push_back(s);
    return out;
  }

  test_support::fake_clock clock_;
  test_support::roll_source_guard rolls_;
};

TEST(InitiativeTable, PlacesInTheRoundBySpeedLevelAndInitiative) {
  struct row {
    int16_t speed, initiative;
    std::vector<int16_t> places;
  };
  const row rows[] = {
      {0, 600, {600}},  {1, 600, {900, 400}}, {1, 700, {466}}, {2, 600, {900, 600, 300}},
      {-1, 450, {450}}, {-2, 600, {}},        {3, 600, {}},    {2, 1, {1, 0}},
      {0, 1200, {}},
  };
  for (const row& r : rows) {
    int16_t out[3] = {-7, -7, -7};
    const int n = initiative_places(r.speed, r.initiative, out);
    EXPECT_EQ(std::vector<int16_t>(out, out + n), r.places) << r.speed << ", " << r.initiative;
  }
}

TEST_F(CombatTest, ARoundOrdersAMixedPartyAndMonstersByInitiative) {
  set_initiative(place_fighter(0, 10, 10, 0), 600, 0);
  set_initiative(place_fighter(1, 11, 10, 0), 700, 1);  // only 466: 1050 is lost
  set_initiative(monster(10, 12, 12), 600, 0);          // ties with slot 0, after it
  set_initiative(monster(11, 13, 12), 600, 1);          // 900 and 400
  set_initiative(monster(12, 12, 13), 400, 2);          // 600, 400 and 200
  set_initiative(monster(13, 13, 13), 800, -2);         // sits out, no place
  start_combat(false);
  EXPECT_EQ(order(), (std::vector<int16_t>{11, 0, 10, 12, 1, 11, 12, 12}));
  EXPECT_EQ(game_mode, game_mode_combat);
  EXPECT_EQ(test_support::count_log_lines("Combat has begun! (To end combat, press the Peace button below.)"), 1);
  // Monster 11 comes first; with nothing to do (no script) its fifth idle call ends its turn,
  // and the first party member then has the turn and waits for the player.
  EXPECT_EQ(active_combatant, 11);
  for (int i = 0; i < 5; ++i) run_combat_pass();
  EXPECT_EQ(active_combatant, 11);
  EXPECT_EQ(creatures[11].ap, 0);
  run_combat_pass();
  EXPECT_EQ(active_combatant, 0);
  EXPECT_EQ(test_support::newest_log_line(), "Now active: " + std::string(creatures[0].name) + ".");
  run_combat_pass();
  EXPECT_EQ(active_combatant, 0);
}

TEST_F(CombatTest, AStandingPartyThatCannotActDoesNotHoldTheGameInALoop) {
  // The only creature is a party member too slow to take a place: every round is empty.
  set_initiative(place_fighter(0, 10, 10, 0), 600, -2);
  loop_now = clock_.now();
  start_combat(false);
  EXPECT_EQ(active_combatant, -1);
  EXPECT_EQ(test_support::count_log_lines("Starting new round."), 1);
  const int16_t tick = party.current_tick;
  // Passes in the same second start no round: each round runs the zone and object scripts and
  // counts a turn.
  for (int i = 0; i < 5; ++i) run_combat_pass();
  EXPECT_EQ(test_support::count_log_lines("Starting new round."), 1);
  EXPECT_EQ(party.current_tick, tick);
  // A second later the next round starts, so the rounds (and time) still go on.
  for (int second = 1; second <= 2; ++second) {
    clock_.advance(1000);
    loop_now = clock_.now();
    run_combat_pass();
    run_combat_pass();
    EXPECT_EQ(test_support::count_log_lines("Starting new round."), 1 + second);
  }
  EXPECT_EQ(game_mode, game_mode_combat);
}

TEST_F(CombatTest, WithThePartyDownNoRoundStarts) {
  set_initiative(place_fighter(0, 10, 10, 0), 600, 0);
  set_initiative(monster(10, 11, 10), 500, 0);
  start_combat(false);
  creatures[0].health = -1;
  EXPECT_TRUE(no_pc_standing());
  combat_order_pos = combat_order_size;
  const int rounds = test_support::count_log_lines("Starting new round.");
  next_combat_actor();
  EXPECT_EQ(test_support::count_log_lines("Starting new round."), rounds);
  EXPECT_EQ(active_combatant, -1);
}

TEST_F(CombatTest, PeaceEndsAtOnceWithNoHostileInViewAndOtherwiseAtTheRoundsEnd) {
  set_initiative(place_fighter(0, 10, 10, 0), 600, 0);
  start_combat(false);
  request_end_combat();
  EXPECT_EQ(game_mode, game_mode_exploring);
  EXPECT_EQ(test_support::newest_log_line(), "Ending Combat Mode");

  set_initiative(monster(10, 12, 10), 500, 0);
  ASSERT_TRUE(hostile_in_view());
  start_combat(false);
  request_end_combat();
  EXPECT_EQ(end_combat_requested, 1);
  EXPECT_EQ(game_mode, game_mode_combat);
  request_end_combat();
  EXPECT_EQ(end_combat_requested, 0);
  EXPECT_EQ(test_support::newest_log_line(), "End Combat: Cancelled. Combat will continue.");
  EXPECT_EQ(test_support::newest_log_kind(), log_kind_red);
  request_end_combat();
  start_new_round();
  EXPECT_EQ(game_mode, game_mode_exploring);
}

TEST_F(CombatTest, EndingATurnAsksFirstUnlessTheWarningIsOff) {
  set_initiative(place_fighter(0, 10, 10, 0), 600, 0);
  set_initiative(monster(10, 12, 10), 500, 0);
  start_combat(false);
  ASSERT_EQ(active_combatant, 0);
  const int16_t ap = creatures[0].ap;
  ASSERT_GT(ap, 0);
  end_active_turn();
  EXPECT_EQ(creatures[0].ap, ap);
  EXPECT_EQ(end_turn_asked, 1);
  end_active_turn();
  EXPECT_EQ(creatures[0].ap, 0);
  creatures[0].ap = ap;
  end_turn_asked = 0;
  settings.words[11] = 1;
  end_active_turn();
  EXPECT_EQ(creatures[0].ap, 0);
}

// The question is long, so it stands in the message box, which only a click or Escape would
// clear: once the turn it asked about is over (the space bar, its points spent) it goes too, and
// so it does when the fight ends.
TEST_F(CombatTest, TheEndTurnQuestionGoesWithTheTurnItAskedAbout) {
  const char* const question = "Are you sure you want to end this character's turn? (Select again to end turn.)";
  settings.words[11] = 0;  // Warning Before Pause In Combat
  for (const bool fight_ends : {false, true}) {
    SCOPED_TRACE(fight_ends ? "the fight ends" : "the next creature acts");
    set_initiative(place_fighter(0, 10, 10, 0), 600, 0);
    set_initiative(monster(10, 12, 10), 500, 0);
    start_combat(false);
    ASSERT_EQ(active_combatant, 0);
    end_active_turn();
    ASSERT_STREQ(terrain_string, question);
    if (fight_ends) {
      end_combat(true);
    } else {
      deduct_char_ap(creatures[0], 32000);
      run_combat_pass();
      ASSERT_NE(active_combatant, 0);
    }
    EXPECT_STREQ(terrain_string, "");
    EXPECT_EQ(end_turn_asked, 0);
    end_combat(true);
  }
  // Another message in the box stays.
  set_terrain_string_range("Move: Your route is blocked.", 0, 0, -1);
  set_initiative(place_fighter(0, 10, 10, 0), 600, 0);
  start_combat(false);
  end_combat(true);
  EXPECT_STREQ(terrain_string, "Move: Your route is blocked.");
}

TEST_F(CombatTest, ACombatBlockRoundTripsAndABadOneIsRefused) {
  set_initiative(place_fighter(0, 10, 10, 0), 600, 0);
  set_initiative(monster(10, 12, 10), 700, 0);
  set_initiative(monster(11, 12, 11), 500, 0);
  start_combat(true);
  combat_turn_marker = 7;
  combat_state_block saved;
  store_combat_state(saved);
  EXPECT_EQ(saved.start_flag, 1);
  EXPECT_EQ(saved.active, active_combatant);

  struct damage {
    const char* what;
    void (*spoil)(combat_state_block&);
  };
  const damage bad[] = {
      {"position past the order", [](combat_state_block& b) { b.order_pos = 231; }},
      {"negative position", [](combat_state_block& b) { b.order_pos = -1; }},
      {"slot in the order", [](combat_state_block& b) { b.order[5] = 230; }},
      {"negative slot", [](combat_state_block& b) { b.order[0] = -2; }},
      {"active slot", [](combat_state_block& b) { b.active = 999; }},
      {"last chosen", [](combat_state_block& b) { b.last_chosen = -5; }},
      {"idle count", [](combat_state_block& b) { b.idle_turn_calls = 40; }},
      {"end flag", [](combat_state_block& b) { b.end_requested = 2; }},
      {"start flag", [](combat_state_block& b) { b.start_flag = 3; }},
  };
  construct_combat_tables();
  for (const damage& d : bad) {
    combat_state_block b = saved;
    d.spoil(b);
    EXPECT_FALSE(restore_combat_state(b)) << d.what;
    EXPECT_EQ(active_combatant, -1) << d.what;
    EXPECT_EQ(combat_order_pos, combat_order_size) << d.what;
  }
  ASSERT_TRUE(restore_combat_state(saved));
  combat_state_block again;
  store_combat_state(again);
  EXPECT_EQ(std::memcmp(&saved, &again, sizeof saved), 0);
  EXPECT_EQ(combat_turn_marker, 7);
}

TEST_F(CombatTest, QueriesAnswerWhatThePartySeesAndWhatStillMoves) {
  set_initiative(place_fighter(0, 10, 10, 0), 600, 0);
  monster(10, 14, 10);
  EXPECT_TRUE(who_seen_by_party(10));
  EXPECT_EQ(who_party_gap(10), 3 * 256 + 128);
  EXPECT_EQ(who_party_gap(-1), 32000);
  EXPECT_TRUE(hostile_in_view());
  creatures[10].attitude = 4;
  EXPECT_FALSE(hostile_in_view());
  EXPECT_FALSE(actions_pending());
  creatures[10].anim.type = 3;
  EXPECT_TRUE(creatures_or_effects_moving());
  EXPECT_TRUE(actions_pending());
  ui_mode = 20;  // a modal screen holds everything
  EXPECT_FALSE(actions_pending());
  EXPECT_FALSE(visible_actions_pending());
}

// A whole fight under the fake clock: the party sees a monster and starts combat; rounds pass;
// the party's attack is ordered, animates, strikes and is stepped; the monster's turns pass
// through its (empty) script; the monster falls and combat ends. The main loop is driven by
// hand: the world tick's 32-ms movement step and 16-ms effect steps, then the combat pass.
class WholeFight : public CombatTest {
 protected:
  static constexpr int16_t sword = 1;
  void SetUp() override {
    CombatTest::SetUp();
    graphic_templates[0].num_icons[3] = 4;  // four attack frames
    test_support::make_ability(sword, 0, 0, true, 1, {test_support::make_node(0, 0, 10, 1)});
    // Party member 0, the monster and party member 1 stand in a row, each box touching the
    // next (128 units apart).
    for (int16_t p : {int16_t{0}, int16_t{1}}) {
      creature_record& c = place_fighter(p, 10, 10, 0);
      set_initiative(c, p == 0 ? 600 : 500, 0);
      c.stats[0] = 10;
      std::snprintf(c.name, sizeof c.name, "%s", p == 0 ? "Aria" : "Bren");
      c.abilities[0] = ability_slot{sword, 1, -1, 3, 50, 2, 0};
      move_map_body_to(c.body, 2560 + 256 * p, 2560);
    }
    creature_record& m = monster(10, 10, 10);
    set_initiative(m, 550, 0);
    // A level-0 monster without armour takes every blow as rolled (each level of a creature
    // outside the party would take a share off), so the blows worked out by hand hold.
    m.level = 0;
    move_map_body_to(m.body, 2560 + 128, 2560);
    // Its maximum is worked out again from its type, level and bonus as the fight goes on.
    m.health_bonus = 30;
    m.max_health = m.health = 30;
    loop_now = get_time_ms();
  }
  // One main-loop pass of 32 ms in combat.
  void pass() {
    clock_.advance(32);
    loop_now = get_time_ms();
    // The creatures' animations (a fallen creature goes at the end of its death) and the
    // floating numbers and sparkles of the blows, as the main loop steps them.
    update_animations(loop_now);
    for (int i = 0; i < 6; ++i) step_abil_effects();
    run_combat_pass();
  }
  // The player's order for the active party member: the sword at the monster.
  static void order_attack() {
    const int16_t a = active_combatant;
    prompt_ability_target(a, 0, sword, -1);
    ASSERT_EQ(ui_mode, 3);
    abil_set_target_char(10);
    ui_mode = 0;
    start_ability_use(a);
  }
};

TEST_F(WholeFight, TheMonsterFallsAndCombatEnds) {
  use_maximum_rolls();  // every blow hits as a critical
  ASSERT_TRUE(hostile_in_view());
  start_combat(true);
  ASSERT_EQ(game_mode, game_mode_combat);
  EXPECT_EQ(order(), (std::vector<int16_t>{0, 10, 1}));
  ASSERT_EQ(active_combatant, 0);

  // Party member 0 strikes: power 1 / 2 + Str 10 + training 1 = 11, 11 rolls of 1 plus 10 = 21,
  // a critical x15/10 = 31.
  order_attack();
  EXPECT_TRUE(abil_is_locked());
  EXPECT_TRUE(abil_engine_settled());
  combat_state_block mid{};
  for (int i = 0; i < 40 && active_combatant == 0; ++i) pass();
  EXPECT_EQ(test_support::count_log_lines("Now active: Bren."), 1);
  EXPECT_EQ(creatures[10].type, -1) << "the monster took 31 of its 30 health and fell";
  EXPECT_FALSE(abil_is_locked());
  EXPECT_EQ(active_combatant, 1);

  // Saved mid-fight, the block brings back the same order and active creature.
  store_combat_state(mid);
  construct_combat_tables();
  ASSERT_TRUE(restore_combat_state(mid));
  EXPECT_EQ(active_combatant, 1);
  EXPECT_EQ(order(), (std::vector<int16_t>{0, 10, 1}));

  request_end_combat();
  EXPECT_EQ(game_mode, game_mode_exploring);
  EXPECT_EQ(test_support::newest_log_line(), "Ending Combat Mode");
}

TEST_F(WholeFight, RoundsPassWhileTheMonsterStands) {
  creatures[10].health_bonus = 1000;
  creatures[10].max_health = creatures[10].health = 1000;
  use_maximum_rolls();
  start_combat(true);
  int rounds_before = test_support::count_log_lines("Starting new round.");
  for (int turn = 0; turn < 4; ++turn) {
    for (int i = 0; i < 40 && !char_is_player_controlled(active_combatant); ++i) pass();
    ASSERT_TRUE(char_is_player_controlled(active_combatant));
    const int16_t actor = active_combatant;
    order_attack();
    for (int i = 0; i < 40 && active_combatant == actor; ++i) pass();
  }
  EXPECT_GE(test_support::count_log_lines("Starting new round."), rounds_before + 1);
  // Four blows of 31 landed; the monster's own recovery at each new round may have won back a
  // little of it, never a whole blow.
  EXPECT_EQ(test_support::count_log_lines("Unused takes 31 points of physical damage. (0 blocked.)"), 4);
  EXPECT_GE(creatures[10].health, 1000 - 4 * 31);
  EXPECT_LT(creatures[10].health, 1000 - 3 * 31);
  EXPECT_EQ(creatures[10].last_attacker, 1);
  EXPECT_EQ(game_mode, game_mode_combat);
}

}  // namespace
