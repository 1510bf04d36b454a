#include "rules/health.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "rules/groups.h"
#include "rules/threat.h"
#include "support/fake_clock.h"
#include "support/log_lines.h"
#include "support/world_fixtures.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/items.h"
#include "world/map_body.h"
#include "world/party_record.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "render/sfx.h"

namespace {

// Whether a text floats over the creature in slot (types 1001-1005 are the floating texts).
bool floats_over(int16_t slot, const char* text) {
  for (const sfx_record& s : sfx_table)
    if (record_in_use(s) && s.owner == slot && s.type >= 1001 && s.type <= 1005 && std::string(s.text) == text)
      return true;
  return false;
}

class HealthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_world();
    construct_sfx_tables();
    game_mode = game_mode_combat;
    party.console_shown = 1;
    party.difficulty = 1;
    use_minimum_rolls();
  }
  void TearDown() override { game_mode = game_mode_title; }

  // A creature with a 64-unit footprint at the top-left of tile (tx, ty), every statistic 0 so
  // only what a test sets changes its resistance.
  static creature_record& place(int16_t slot, int tx, int ty, int16_t attitude, int16_t max_health = 300) {
    creature_record& c = test_support::place_creature(slot, tx * 256, ty * 256, attitude);
    for (int16_t& s : c.stats) s = 0;
    std::snprintf(c.name, sizeof c.name, "Ogre");
    c.level = slot < party_slots ? 1 : 0;
    // The maxima are worked out again at every turn: the type carries the health wanted.
    creature_types[0].base_health = static_cast<int16_t>(max_health - 5 * c.level);
    recalc_char_maxima(c);
    c.health = c.max_health;
    c.last_attacker = -1;
    return c;
  }

  test_support::roll_source_guard rolls_;
};

TEST_F(HealthTest, EveryDamageTypeAgainstResistance) {
  for (int16_t t = 0; t < damage_type_count; ++t) {
    for (int16_t r : {0, 50, 100}) {
      test_support::reset_world();
      construct_sfx_tables();
      party.difficulty = 1;
      creature_record& c = place(0, 5, 5, 0);
      c.resistances[t] = r;
      if (t == damage_plain_loss) {
        damage_char(0, 40, t, false, true);
        EXPECT_EQ(c.health, 260) << "a plain loss ignores resistance " << r;
        continue;
      }
      EXPECT_EQ(get_damage_percent(0, t), 100 - r) << "type " << t << " resistance " << r;
      // Every die at its lowest: each point of damage survives its roll at any percent above 0.
      damage_char(0, 40, t, false, true);
      EXPECT_EQ(c.health, r == 100 ? 300 : 260) << "type " << t << " resistance " << r;
      if (r == 100) {
        EXPECT_TRUE(floats_over(0, "Immune!")) << "type " << t;
        EXPECT_EQ(test_support::newest_log_line(), "Ogre takes no damage.");
      }
    }
  }
}

TEST_F(HealthTest, DamageLinesNameTheTypeAndWhatWasBlocked) {
  const struct {
    int16_t type;
    const char* line;
  } cases[] = {{0, "Ogre takes 40 points of physical damage. (0 blocked.)"},
               {2, "Ogre takes 40 points of fire damage. (0 resisted.)"},
               {3, "Ogre takes 40 points of disruption damage. (0 resisted.)"},
               {7, "Ogre takes 40 points of physical damage. (0 blocked.)"}};
  for (const auto& k : cases) {
    place(0, 5, 5, 0);
    damage_char(0, 40, k.type, false, true);
    EXPECT_EQ(test_support::newest_log_line(), k.line);
  }
  place(0, 5, 5, 0);
  party.difficulty = 3;          // Torment doubles what a party member takes; 40 of the 80 are blocked
  creatures[0].statuses[5] = 2;  // (x9/10 twice over would be 64 ... only once: 72)
  damage_char(0, 40, 0, false, true);
  EXPECT_EQ(creatures[0].health, 300 - 72);
  EXPECT_EQ(test_support::newest_log_line(), "Ogre takes 72 points of physical damage. (8 blocked.)");
  damage_char(0, 1, 11, false, true);
  EXPECT_EQ(test_support::newest_log_line(), "Error: Damage type out of bounds.");
}

TEST_F(HealthTest, CasualHalvesAPartyMembersDamageBeforeResistance) {
  party.difficulty = 0;
  creature_record& c = place(0, 5, 5, 0);
  damage_char(0, 1, 0, false, true);
  EXPECT_EQ(c.health, 300);
  EXPECT_EQ(test_support::newest_log_line(), "Ogre takes no damage.");
  EXPECT_FALSE(floats_over(0, "Immune!"));
}

// Worn items each with the largest protection part an item holds: every part is a factor of
// -326, so from three of them the product passes 32 bits. It keeps its sign, and the final
// clamp takes it to 10 or 100 as the count of negative factors says.
TEST_F(HealthTest, LargeItemPartsKeepTheSignOfTheDamagePercent) {
  constexpr int16_t plate = 9;
  item_types[plate].stats_to_affect[0] = 200;
  item_types[plate].stats_addition[0] = 32767;
  const struct {
    int items;
    int16_t percent;
  } cases[] = {{1, 10}, {2, 100}, {3, 10}, {4, 100}, {5, 10}};
  for (const auto& k : cases) {
    creature_record& c = place(0, 5, 5, 0);
    for (int slot = 1; slot <= k.items; ++slot) c.items[slot] = test_support::make_item(plate, 1);
    EXPECT_EQ(get_damage_percent(0, 0), k.percent) << k.items << " items";
  }
}

// The damage percent is each point's chance to get through: above 100 every point does, and
// no more than that.
TEST_F(HealthTest, AWeaknessLetsEveryPointThroughAndAddsNone) {
  creature_record& c = place(0, 5, 5, 0);
  c.resistances[2] = -50;
  EXPECT_EQ(get_damage_percent(0, 2), 150);
  use_maximum_rolls();  // every point's roll at its worst still gets through
  damage_char(0, 40, 2, false, false);
  EXPECT_EQ(c.health, 260);
}

TEST_F(HealthTest, EachStatusPerTurnAndItsExpiry) {
  // Every die at its lowest; a party member (no regeneration of its own) in combat.
  const struct {
    int16_t status;
    int16_t health_after;  // of 300
    int16_t ap_after;      // from 8000
  } cases[] = {
      {0, 300 - 18, 8000},   // poison: 10% of 300 held to 9..18
      {1, 300 - 32, 8000},   // 20% held to 16..32
      {2, 300 - 122, 8000},  // 35% held to 61..122
      {14, 300, 0},          // dazed: the turn is lost
      {15, 300, 0},          // stunned
      {17, 300, 8000},       // regeneration (health already full)
      {22, 300, 13000},      // a hasted turn
  };
  for (const auto& k : cases) {
    for (int16_t turns : {1, 3}) {
      test_support::reset_world();
      party.difficulty = 1;
      creature_record& c = place(0, 5, 5, 0);
      c.ap = 8000;
      c.statuses[k.status] = turns;
      start_char_turn(0);
      EXPECT_EQ(c.health, k.health_after) << "status " << k.status;
      EXPECT_EQ(c.ap, k.ap_after) << "status " << k.status;
      EXPECT_EQ(c.statuses[k.status], turns - 1) << "status " << k.status << " counts down";
    }
  }
  creature_record& c = place(0, 5, 5, 0);
  c.health = 100;
  c.statuses[status_regeneration] = 1;
  start_char_turn(0);
  EXPECT_EQ(c.health, 123);  // 20 + 3d8 at their lowest
  EXPECT_EQ(c.statuses[status_regeneration], 0);
}

TEST_F(HealthTest, ExploringRestTurnHealsAndCountsDownTwice) {
  game_mode = game_mode_exploring;
  creature_record& c = place(0, 5, 5, 0);
  c.health = 100;
  c.statuses[4] = 3;
  c.abilities[12].ability = 1;
  c.cooldowns[12] = 5;
  start_char_turn(0);
  EXPECT_EQ(c.health, 160);
  EXPECT_EQ(c.statuses[4], 2);
  EXPECT_EQ(c.cooldowns[12], 3);
}

TEST_F(HealthTest, StatusesNeitherAddUpNorShortenAndOppositesCancel) {
  creature_record& c = place(0, 5, 5, 0);
  c.statuses[6] = 0;
  set_char_status(0, 6, 3, false, true);
  set_char_status(0, 4, 3, false, true);
  EXPECT_EQ(c.statuses[3], 6);
  c.statuses[3] = 0;
  c.statuses[4] = 3;
  set_char_status(0, 5, 3, true, true);
  EXPECT_EQ(c.statuses[4], 0);
  EXPECT_EQ(c.statuses[3], 2);
  set_char_status(0, -5, 3, false, true);
  EXPECT_EQ(c.statuses[3], 0);
  set_char_status(0, 2, 30, true, false);
  EXPECT_EQ(test_support::newest_log_line(), "Error: Status type out of range.");
}

TEST_F(HealthTest, StunTakesAwayARunningTurn) {
  creature_record& c = place(0, 5, 5, 0);
  c.ap = 5000;
  set_char_status(0, 3, status_stun, false, true);
  EXPECT_EQ(c.ap, -10000);
  EXPECT_EQ(c.statuses[status_stun], 2);
}

TEST_F(HealthTest, MentalResistanceIsAllOrNothing) {
  creature_record& c = place(20, 5, 5, 10);
  c.level = 0;
  c.resistances[7] = 100;  // percent 0: every roll above it resists
  use_maximum_rolls();
  set_char_status(20, 4, status_terror, false, false);
  EXPECT_EQ(c.statuses[status_terror], 0);
  c.resistances[7] = 0;
  use_minimum_rolls();
  c.target = 3;
  set_char_status(20, 4, status_terror, false, false);
  EXPECT_EQ(c.statuses[status_terror], 4);
  EXPECT_EQ(c.target, -1);  // a terrified creature lets go of its target
}

TEST_F(HealthTest, CureTakesEachStatusOnceInItsOrder) {
  creature_record& c = place(0, 5, 5, 0);
  c.statuses[2] = 16;
  c.statuses[13] = 9;
  c.statuses[3] = 5;  // not harmful: never cured
  cure_char(0, 2, false, false);
  EXPECT_EQ(c.statuses[2], 8);   // one step only, though it is listed early
  EXPECT_EQ(c.statuses[13], 1);  // the second step reaches charm
  EXPECT_EQ(c.statuses[3], 5);
  c.statuses[0] = 4;
  cure_char(0, 5, false, true);
  EXPECT_EQ(c.statuses[0], 4);  // mental only
  EXPECT_EQ(c.statuses[13], 0);
}

TEST_F(HealthTest, AHealNeverWakesTheUnconscious) {
  creature_record& c = place(0, 5, 5, 0);
  c.health = -1;
  heal_char(0, 50, true);
  EXPECT_EQ(c.health, -1);
}

// The words of a heal say what came back: the part of the heal the creature had room for, and
// nothing at full health. The same for vitality.
TEST_F(HealthTest, AHealSaysWhatItRestored) {
  creature_record& c = place(0, 5, 5, 0);
  c.max_vitality = 40;
  const struct {
    int16_t health, vitality;
    const char *health_line, *vitality_line;
  } cases[] = {{200, 10, "Ogre is healed for 50.", "Ogre gains 30 vitality."},
               {280, 30, "Ogre is healed for 20.", "Ogre gains 10 vitality."},
               {300, 40, "Ogre is already at full health.", "Ogre gains 0 vitality."}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.health);
    c.health = k.health;
    heal_char(0, 50, true);
    EXPECT_EQ(c.health, std::min(300, k.health + 50));
    EXPECT_EQ(test_support::newest_log_line(), k.health_line);
    c.vitality = k.vitality;
    restore_vitality_char(0, 50, true);
    EXPECT_EQ(c.vitality, 40);
    EXPECT_EQ(test_support::newest_log_line(), k.vitality_line);
  }
}

TEST_F(HealthTest, CooldownsShareWithTheirPairAndShortenAlone) {
  creature_record& c = place(0, 5, 5, 0);
  for (int16_t s : {0, 12, 13, 30}) c.abilities[s].ability = 1;
  alter_cooldowns(0, 12, 4);
  EXPECT_EQ(c.cooldowns[12], 4);
  EXPECT_EQ(c.cooldowns[13], 4);
  alter_cooldowns(0, 13, -3);
  EXPECT_EQ(c.cooldowns[12], 4);
  EXPECT_EQ(c.cooldowns[13], 1);
  alter_cooldowns(0, 0, 4);   // basic attacks never cool down
  alter_cooldowns(0, 40, 4);  // out of range
  EXPECT_EQ(c.cooldowns[0], 0);
}

TEST_F(HealthTest, AFatalHitStartsTheDeathAndTheKillLeavesEverything) {
  place(0, 5, 5, 0).role = 0;
  creature_record& m = place(20, 6, 5, 10);
  m.target = 0;
  m.items[20] = test_support::make_item(3, 1);
  add_char_to_group(20, 4);
  add_threat(20, 0, 40);
  creature_record& other = place(21, 7, 5, 10);
  other.target = 0;
  add_threat(21, 20, 30);
  damage_char(20, 500, 0, false, true);
  EXPECT_EQ(m.health, -1);
  EXPECT_EQ(m.anim.type, 5);  // dying
  EXPECT_EQ(m.type, 0);       // still in its slot until the animation ends
  kill_char(20, false);
  EXPECT_EQ(creatures[20].type, -1);
  EXPECT_FALSE(char_in_group(20, 4));
  EXPECT_EQ(get_threat(21, 20), -1);
  bool dropped = false;
  for (const item_record& f : floor_items) dropped = dropped || f.type == 3;
  EXPECT_TRUE(dropped);
  EXPECT_TRUE(char_killed_in_zone(party.current_zone, 20));
  EXPECT_GT(creatures[0].xp, 0);
}

TEST_F(HealthTest, APartyMemberFallsUnconsciousAndTheUnkillableStands) {
  creature_record& p = place(1, 5, 5, 0);
  damage_char(1, 400, 0, false, true);
  EXPECT_EQ(p.health, 0);
  kill_char(1, false);
  EXPECT_EQ(p.health, -1);
  EXPECT_EQ(p.type, 0);
  EXPECT_EQ(test_support::newest_log_line(1), "Ogre collapses into unconsciousness. To revive this character,");
  EXPECT_EQ(test_support::newest_log_line(), "  get away from any foes and end combat.");
  creature_record& u = place(20, 8, 5, 10);
  u.unkillable = 1;
  damage_char(20, 400, 0, false, true);
  EXPECT_EQ(u.health, 1);
}

// Erasing (the script's erase_char) frees a party member's slot as it frees anyone's, with no
// word of unconsciousness.
TEST_F(HealthTest, AnErasedPartyMemberLeavesItsSlot) {
  creature_record& p = place(1, 5, 5, 0);
  const int lines = test_support::count_log_lines("  get away from any foes and end combat.");
  kill_char(1, true);
  EXPECT_EQ(p.type, -1);
  EXPECT_EQ(test_support::count_log_lines("  get away from any foes and end combat."), lines);
}

TEST_F(HealthTest, ASummonedCreatureGoesWhenItsTimeEnds) {
  place(0, 5, 5, 0);
  creature_record& s = place(210, 6, 5, 0);
  s.summon_level = 101;
  s.summoner = 0;
  start_char_turn(210);
  EXPECT_EQ(s.summon_level, 100);
  EXPECT_EQ(s.fade.kind, 0);
  start_char_turn(210);
  EXPECT_EQ(s.fade.kind, 3);  // fading out; its end erases it
  EXPECT_EQ(test_support::newest_log_line(), "A summoned Ogre disappears.");
}

TEST_F(HealthTest, HealthBarsEaseTowardTheRealValues) {
  creature_record& c = place(0, 5, 5, 0, 300);
  const struct {
    int16_t shown, real, after;
  } cases[] = {{300, 236, 298}, {100, 164, 103}, {100, 101, 101}, {100, 99, 99}, {100, 98, 98}, {0, -1, 0}};
  for (const auto& k : cases) {
    c.shown_health = k.shown;
    c.health = k.real;
    ease_health_bars(0);
    EXPECT_EQ(c.shown_health, k.after) << k.shown << " toward " << k.real;
  }
}

TEST_F(HealthTest, AwarenessRisesNearFoesAndCalmsWithout) {
  game_mode = game_mode_exploring;
  place(0, 5, 5, 0);
  creature_record& m = place(20, 7, 5, 10);
  m.aggression = 8;  // calm
  m.alertness = 0;
  update_awareness(20);
  // 2 tiles off: 8 - 2, plus min(2, 8 / 2) that close.
  EXPECT_EQ(m.alertness, 8);
  EXPECT_EQ(test_support::newest_log_line(), "Ogre starts to look suspicious.");
  creatures[0].body.layer = 1;  // the foe is gone
  update_awareness(20);
  EXPECT_EQ(m.alertness, 6);
  m.alertness = 1;
  update_awareness(20);
  EXPECT_EQ(m.alertness, 0);
}

TEST_F(HealthTest, DamageOverTimeIsHeldBetweenItsBounds) {
  place(0, 5, 5, 0, 300);
  EXPECT_EQ(roll_dot_damage(0, 10, 8), 18);
  use_maximum_rolls();
  place(0, 5, 5, 0, 20);
  EXPECT_EQ(roll_dot_damage(0, 10, 8), 8 + 1);  // 10% of 20 is 2, raised to the lower bound
}

}  // namespace
