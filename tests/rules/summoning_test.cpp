#include "rules/summoning.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "render/text.h"
#include "rules/health.h"
#include "rules/move_triggers.h"
#include "support/fake_clock.h"
#include "support/log_lines.h"
#include "support/world_fixtures.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/map_body.h"
#include "world/notices.h"
#include "world/party_record.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"

namespace {

constexpr int16_t wolf = 3;
constexpr int16_t turret = 4;

class SummoningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_world();
    game_mode = game_mode_exploring;
    party.console_shown = 1;
    use_minimum_rolls();
    creature_types[turret].species = 2;
    creature_types[wolf].base_health = 40;
  }
  void TearDown() override { game_mode = game_mode_title; }

  static creature_record& place(int16_t slot, int tx, int ty, int16_t attitude, int16_t type = 0) {
    creature_record& c = test_support::place_creature(slot, tx * 256, ty * 256, attitude, type);
    std::snprintf(c.name, sizeof c.name, "Member %d", slot);
    return c;
  }
  test_support::roll_source_guard rolls_;
};

TEST_F(SummoningTest, RevivalBringsBackOneMemberAtATimeWithItsShareOfHealth) {
  place(0, 10, 10, 0);
  creature_record& down1 = place(1, 30, 30, 0);
  creature_record& down2 = place(2, 31, 30, 0);
  down1.health = -1;
  down1.statuses[0] = 5;
  down2.health = -1;
  revive_char(50);
  EXPECT_EQ(down1.health, down1.max_health);  // every die at its lowest keeps every point
  EXPECT_EQ(down1.statuses[0], 0);
  EXPECT_LT(dist_exact(down1.body.position.x, down1.body.position.y, 2560, 2560), 3 * 256);
  EXPECT_EQ(test_support::newest_log_line(), "Member 1 regains consciousness.");
  EXPECT_EQ(down2.health, -1);
  use_maximum_rolls();
  revive_char(50);
  EXPECT_EQ(down2.health, 0);  // nothing survives a roll of 100 against 50: it stands at 0
  EXPECT_TRUE(char_ok(down2));
}

// The main edition's summoned spirits (abilities 180-183) gain three attack points per point of
// the summoner's raw training; the others (270-277) one.
TEST_F(SummoningTest, SpiritAttackBonusGrowsThreeTimesTheTraining) {
  const auto bonus = [](int16_t summoner, int16_t ability, int16_t training) {
    place(summoner, 10 + 10 * summoner, 10, 0);
    const int16_t pet = create_summoned_char(summoner, wolf, 5, ability, training);
    EXPECT_GE(pet, 0);
    return pet < 0 ? 0 : creatures[pet].attack_bonus;
  };
  EXPECT_EQ(bonus(1, 181, 2) - bonus(0, 181, 0), 6);
  EXPECT_EQ(bonus(3, 271, 2) - bonus(2, 271, 0), 2);
}

TEST_F(SummoningTest, PetsAndTurretsAreLimited) {
  place(0, 10, 10, 0);
  const int16_t pet = create_summoned_char(0, wolf, 5, 180, 1);
  ASSERT_GE(pet, 208);
  EXPECT_EQ(creatures[pet].summon_level, 105);
  EXPECT_EQ(creatures[pet].attitude, 0);
  EXPECT_STREQ(creatures[pet].script_name, "mobpet");
  EXPECT_EQ(get_pet(0), pet);
  EXPECT_EQ(create_summoned_char(0, wolf, 5, 180, 1), -1);  // one pet at a time, silently
  const int16_t t1 = create_summoned_char(0, turret, 5, 0, 0);
  const int16_t t2 = create_summoned_char(0, turret, 5, 0, 0);
  EXPECT_GE(t1, 0);
  EXPECT_GE(t2, 0);
  EXPECT_EQ(create_summoned_char(0, turret, 5, 0, 0), -1);
  int16_t first = -1, second = -1;
  EXPECT_EQ(count_turrets(0, &first, &second), 2);
  EXPECT_EQ(first, t1);
  EXPECT_EQ(second, t2);
  EXPECT_STREQ(creatures[t1].script_name, "mobmine");
}

TEST_F(SummoningTest, AFullSummonRangeTakesAFreeZonePlacement) {
  place(0, 10, 10, 0);
  for (int16_t s = 208; s < creature_slots; ++s) place(s, 40 + (s - 208) % 10, 40 + (s - 208) / 10, 10);
  for (creature_start_record& start : current_zone_record.creatures) start.type = 0;
  current_zone_record.creatures[7].type = -1;
  EXPECT_EQ(create_summoned_char(0, wolf, 3, 0, 0), 15);
  current_zone_record.creatures[7].type = 0;
  // The refusal answers the player's choice: in the log while the console is shown, in the
  // message box while it is hidden.
  const char* refusal = "Summon Failed: No room in zone for new creatures.";
  party.console_shown = 1;
  EXPECT_EQ(create_summoned_char(0, turret, 3, 0, 0), -1);
  EXPECT_EQ(test_support::newest_log_line(), refusal);
  party.console_shown = 0;
  terrain_string[0] = 0;
  EXPECT_EQ(create_summoned_char(0, turret, 3, 0, 0), -1);
  EXPECT_STREQ(terrain_string, refusal);
}

TEST_F(SummoningTest, AreaProceduresChooseBySide) {
  creature_record& friendly = place(20, 10, 10, 3);
  friendly.health = 1;
  heal_nearby(2560, 2560, 3, 5, 0);
  EXPECT_EQ(friendly.health, 1);  // healing by side 0 leaves attitude 3 out
  status_nearby(2560, 2560, 3, 4, 2, 0);
  EXPECT_EQ(friendly.statuses[4], 2);  // statuses by side 0 take it in
  creature_record& foe = place(21, 11, 10, 10);
  const int16_t h = foe.health;
  damage_nearby(2560, 2560, 3, 5, damage_plain_loss, 1);
  EXPECT_EQ(foe.health, h - 5);
  broadcast_char_message(2560, 2560, 3, 7, 10);
  EXPECT_EQ(foe.script_message, 7);
  EXPECT_NE(friendly.script_message, 7);
}

TEST_F(SummoningTest, FreeSpotsAndTeleports) {
  creature_record& c = place(0, 10, 10, 0);
  place(1, 11, 10, 0);
  int_rect spot{};
  // Beside creature 1's box, nearest to creature 0: the box on its left.
  ASSERT_TRUE(find_free_spot_near_rect(c.body.position, creatures[1].body.box, spot, -1));
  EXPECT_EQ(spot.right, creatures[1].body.box.left);
  EXPECT_TRUE(teleport_char_to_loc(0, point{2560, 2560}, point{2560, 5120}, 3, true));
  EXPECT_EQ(c.body.position.y, 2560 + 3 * 256);
  EXPECT_TRUE(relocate_char(0, 2560 + 100, 2560 + 3 * 256));  // within 512: stays
  EXPECT_EQ(c.body.position.x, 2560);
  creatures[0].health = 0;
  EXPECT_FALSE(teleport_char_to_loc(0, point{2560, 2560}, point{2560, 5120}, 3, true));
}

// A party member carried by a pull or a knockback crosses special rectangles without walking:
// their codes wait in the trigger queue for the next movement step. Anyone else queues none.
TEST_F(SummoningTest, ATeleportedPartyMemberQueuesTheRectanglesItCrosses) {
  for (int16_t slot : {int16_t{0}, int16_t{9}}) {
    SCOPED_TRACE(slot);
    zone_map& m = current_zone_map();
    m.special_rects[0] = int_rect{11, 10, 11, 10};  // tile (10, 11), on the way
    m.special_codes[0] = 105;
    m.special_rects[1] = int_rect{20, 10, 20, 10};  // beyond the goal
    m.special_codes[1] = 7;
    for (int16_t& q : rect_trigger_queue) q = -1;
    place(slot, 10, 10, 0);
    ASSERT_TRUE(teleport_char_to_loc(slot, point{2560, 2560}, point{2560, 5120}, 3, true));
    EXPECT_EQ(rect_trigger_queue[0], slot < party_slots ? 105 : -1);
    EXPECT_EQ(rect_trigger_queue[1], -1);
    test_support::reset_world();
  }
}

TEST_F(SummoningTest, PlacingAndFindingCreatures) {
  EXPECT_TRUE(place_new_char(1000, 1000, party.current_layer, wolf, -1, 10));
  EXPECT_EQ(creatures[208].type, wolf);
  EXPECT_EQ(creatures[208].attitude, 10);
  EXPECT_EQ(creature_on_obj(make_int_rect(1000, 1000, 1010, 1010)), 208);
  EXPECT_EQ(creature_on_obj(make_int_rect(3000, 3000, 3010, 3010)), -1);
  EXPECT_FALSE(place_new_char(1000, 1000, party.current_layer, wolf, 208, 10));  // taken
  EXPECT_FALSE(place_new_char(1000, 1000, party.current_layer, 300, -1, 10));
}

}  // namespace
