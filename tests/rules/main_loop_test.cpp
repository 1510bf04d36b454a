// The main loop's pass and the world tick under the fake clock: catch-up of the movement step,
// the effect stepper's cadence, creature turn spacing, the freeze of modal screens, the ending
// slides, pending zone changes and the clock guard.
#include "rules/selection.h"
#include "render/text.h"
#include "rules/main_loop.h"
#include "ui/run_loop.h"
#include "ui/story_screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/draw_list.h"
#include "rules/ability_engine.h"
#include "world/char_slots.h"
#include "support/fake_clock.h"
#include "support/log_lines.h"
#include "support/world_fixtures.h"
#include "world/game_window.h"
#include "world/creatures.h"
#include "world/notices.h"
#include "world/party_record.h"
#include "world/blockage.h"
#include "world/pass_clock.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"

namespace {

using test_support::fake_clock;

class MainLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_world();
    loop_active = 1;
    game_mode = game_mode_exploring;
    ui_mode = ui_mode_idle;
  }
  void TearDown() override { set_flag(sdf_row_campaign, 16, 0); }

  // A standing party of one, so the ending check stays quiet.
  void stand_party() { test_support::make_creature(0, 0); }
  // A held ability of many do-nothing slots (never rolled), so each effect step moves the
  // engine one slot on: the slot reached counts the steps.
  void hold_long_ability() {
    ability_record& a = abilities[1];
    for (ability_node& n : a.nodes) {
      n = ability_node{};
      n.type = 0;
      n.probability = 0;
    }
    ability_engine.user = 0;
    ability_engine.abil_num = 1;
    ability_engine.effect_in_progress = 1;
    ability_engine.current_node = -1;
  }
  int effect_steps() const { return ability_engine.current_node + 1; }
};

TEST_F(MainLoop, MovementStepCatchesUpThreeStepsAfterAHundredMsButDropsTheRestAfterThreeHundred) {
  stand_party();
  struct hitch_case {
    uint32_t gap;
    uint32_t next_after;  // next_move_step_time - resync time
  } cases[] = {{100, 128}, {300, 300 + 32}};
  for (const hitch_case& c : cases) {
    fake_clock clock(30000);
    resync_timers();
    const uint32_t start = loop_now;
    clock.advance(c.gap);
    loop_now = clock.now();
    run_world_tick();
    EXPECT_EQ(next_move_step_time - start, c.next_after) << "hitch of " << c.gap << " ms";
  }
}

TEST_F(MainLoop, EffectStepRunsTheStepperThreeTimesAndAtMostOncePerPass) {
  stand_party();
  fake_clock clock(30000);
  resync_timers();
  hold_long_ability();
  clock.advance(5000);  // a long delay: still one effect step
  loop_now = clock.now();
  run_world_tick();
  EXPECT_EQ(effect_steps(), 3);
  EXPECT_EQ(next_effect_step_time, loop_now + 16);
  run_world_tick();  // not due again in the same pass time
  EXPECT_EQ(effect_steps(), 3);
}

TEST_F(MainLoop, TwoCreaturesDueInOnePassGetTurnsAThousandAndAThousandAndFourMsLater) {
  stand_party();
  test_support::make_creature(8, 0);
  creatures[8].presence = 1;
  fake_clock clock(30000);
  resync_timers();
  clock.advance(2000);
  loop_now = clock.now();
  ASSERT_TRUE(char_is_active(0));
  ASSERT_TRUE(char_is_active(8));
  run_world_tick();
  EXPECT_EQ(char_turn_time[0], loop_now + 1000);
  EXPECT_EQ(char_turn_time[8], loop_now + 1004);
}

TEST_F(MainLoop, ModalScreenFreezesTheWorldAndItsCloseRestartsEveryTimerFromThen) {
  stand_party();
  fake_clock clock(30000);
  resync_timers();
  const uint32_t turn_before = char_turn_time[0];
  const uint32_t move_before = next_move_step_time;
  hold_long_ability();
  ui_mode = 10;  // the inventory
  clock.advance(3000);
  for (int i = 0; i < 5; ++i) run_main_loop_pass();
  EXPECT_EQ(char_turn_time[0], turn_before);
  EXPECT_EQ(next_move_step_time, move_before);
  EXPECT_EQ(effect_steps(), 0);
  // The screen closes: every deadline is measured from the closing time.
  ui_mode = ui_mode_idle;
  clock.advance(40);
  resync_timers();
  const uint32_t now = clock.now();
  EXPECT_EQ(loop_now, now);
  EXPECT_EQ(next_move_step_time, now + 32);
  EXPECT_EQ(next_effect_step_time, now + 16);
  EXPECT_EQ(next_visibility_time, now + 250);
  EXPECT_EQ(next_second_step_time, now + 1000);
  EXPECT_EQ(char_turn_time[0], now);
  EXPECT_EQ(char_turn_time[229], now + 229 * 1000 / 230);
  EXPECT_EQ(object_turn_time[599], now + 599 * 2000 / 600);
}

TEST_F(MainLoop, UiModesEightAndNineFreezeTheWorldLikeAModalScreen) {
  stand_party();
  fake_clock clock(30000);
  resync_timers();
  for (int16_t mode : {7, 8, 9}) {
    ui_mode = mode;
    hold_long_ability();
    clock.advance(100);
    run_main_loop_pass();
    EXPECT_EQ(effect_steps(), mode == 7 ? 3 : 0) << "ui_mode " << mode;
  }
}

TEST_F(MainLoop, PartyDownOpensTheDefeatSlidesAfterTwoSecondsByTheCampaignFlags) {
  struct ending_case {
    int sdf23, sdf0;
    int16_t slides;
  } cases[] = {{1, 0, 6}, {0, 3, 5}, {0, 2, 4}};
  for (const ending_case& c : cases) {
    SetUp();
    set_flag(sdf_row_campaign, 23, c.sdf23);
    set_flag(sdf_row_campaign, 0, c.sdf0);
    fake_clock clock(30000);
    resync_timers();
    EXPECT_TRUE(run_main_loop_pass()) << c.slides;
    EXPECT_EQ(story.id, c.slides);
    EXPECT_EQ(ui_mode, ui_mode_story_slides);
    EXPECT_EQ(clock.slept(), 2000u);
    // The slides are modal: the next pass does not open them again.
    story.id = -1;
    run_main_loop_pass();
    EXPECT_EQ(story.id, -1);
  }
}

TEST_F(MainLoop, VictoryOpensTheFinalSlidesAndEndsTheLoopCall) {
  stand_party();
  set_flag(sdf_row_campaign, 16, 1);
  ui_mode = 8;  // no world tick (whose exit check would award medals), and no modal screen
  fake_clock clock(30000);
  run_main_loop();  // returns after opening the slides, although loop_active stays set
  EXPECT_EQ(story.id, 20);
  EXPECT_EQ(ui_mode, ui_mode_story_slides);
  EXPECT_EQ(loop_active, 1);
}

TEST_F(MainLoop, PendingZoneChangeWaitsForUiModeZeroAndIsClearedBeforeTheEntry) {
  stand_party();
  fake_clock clock(30000);
  resync_timers();
  pending_zone = 5;
  pending_zone_level = 1;
  pending_zone_entry = 2;
  campaign_header.zone_count = 10;  // zones without data: the entry loads nothing but goes there
  party.current_zone = 2;
  party.current_layer = 0;
  ui_mode = 3;  // targeting: the world runs but the change waits
  clock.advance(40);
  loop_now = clock.now();
  run_world_tick();
  EXPECT_EQ(pending_zone, 5);
  EXPECT_EQ(party.current_zone, 2) << "the party has not left";

  ui_mode = ui_mode_idle;
  clear_selection();
  draw_list_count = 77;  // a sentinel the draw-list rebuild would replace
  clock.advance(40);
  loop_now = clock.now();
  run_world_tick();
  // The party is in the asked zone and level.
  EXPECT_EQ(party.current_zone, 5);
  EXPECT_EQ(party.current_layer, 1);
  EXPECT_TRUE(char_is_selected(0)) << "the party is selected again in the new zone";
  EXPECT_EQ(pending_zone, -1);
  EXPECT_EQ(game_mode, game_mode_exploring);
  EXPECT_EQ(draw_list_count, 77) << "no draw-list rebuild in the tick of the change";
  EXPECT_EQ(force_visibility_update, 1);
  // The timers were put back on the clock after the change: no burst of catch-up steps.
  EXPECT_EQ(next_move_step_time, clock.now() + 32);
  // The next tick runs the visibility step.
  clock.advance(1);
  loop_now = clock.now();
  run_world_tick();
  EXPECT_EQ(force_visibility_update, 0);
  EXPECT_EQ(next_visibility_time, loop_now + 250);
}

TEST_F(MainLoop, ABadDeadlineEarlyInTheClockLogsTwoRedLinesAndRestartsEveryTimer) {
  stand_party();
  fake_clock clock(5000);
  resync_timers();
  next_ui_step_time = 20000;
  loop_now = clock.now();
  EXPECT_FALSE(time_reached(loop_now, next_ui_step_time));
  EXPECT_EQ(test_support::newest_log_line(1), "ERROR: Just had to reset times because they seemed messed");
  EXPECT_EQ(test_support::newest_log_line(0), "  up. Report this message and say what was going on.");
  EXPECT_EQ(test_support::newest_log_kind(0), 1);
  EXPECT_EQ(next_ui_step_time, 5000u + 32);
  EXPECT_EQ(next_move_step_time, 5000u + 32);
}

TEST_F(MainLoop, InterfaceStepMovesThePhaseAndItsTriangleWave) {
  fake_clock clock(30000);
  game_mode = game_mode_title;
  resync_timers();
  ui_phase = 124;
  clock.advance(32);
  run_main_loop_pass();
  EXPECT_EQ(ui_phase, 128);
  EXPECT_EQ(ui_pulse, 511 - 256);
  ui_phase = 252;
  clock.advance(32);
  run_main_loop_pass();
  EXPECT_EQ(ui_phase, 0);
  EXPECT_EQ(ui_pulse, 0);
}

TEST_F(MainLoop, AGapOfMoreThanASecondMarksAStallUntilThePollSeesTheButtonUp) {
  fake_clock clock(30000);
  game_mode = game_mode_title;
  resync_timers();
  stall_flag = 0;
  clock.advance(1000);
  resync_timers();
  EXPECT_EQ(stall_flag, 0) << "exactly a second is no stall";
  clock.advance(1001);
  resync_timers();
  EXPECT_EQ(stall_flag, 1);
  // The keyboard poll clears it once the button is up (there is no window: it is up).
  run_main_loop_pass();
  EXPECT_EQ(stall_flag, 0);
}

TEST_F(MainLoop, NewGameStartsInZoneThreeWithTheWelcomeText) {
  test_support::make_creature(0, 0, 0);
  campaign_header.zone_count = 10;  // zones without data: the entry loads nothing but goes there
  fake_clock clock(30000);
  begin_game(0);
  EXPECT_EQ(party.current_zone, 3);
  EXPECT_EQ(party.current_layer, 1);
  EXPECT_EQ(party.coins, 100);
  EXPECT_EQ(game_mode, game_mode_exploring);
  EXPECT_EQ(get_flag(sdf_row_campaign, 11), 1 - creatures[0].gender);
  EXPECT_NE(std::string(terrain_string).find("Welcome to Druvel 2!"), std::string::npos);
  EXPECT_EQ(terrain_string_range, 2);
}

}  // namespace
