// The per-step checks that follow the party's feet: special rectangles, queued triggers of
// leaps, walk damage, exits and the leave-zone question, and the demo race's doorway and exit.
#include "rules/move_triggers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "rules/exits.h"
#include "rules/main_loop.h"
#include "rules/movement.h"
#include "rules/pathfinding.h"
#include "rules/zones.h"
#include "script/instances.h"
#include "script/tokenizer.h"
#include "script/definition_files.h"
#include "support/script_cases.h"
#include "support/demo_world.h"
#include "support/fake_clock.h"
#include "support/log_lines.h"
#include "support/world_fixtures.h"
#include "world/blockage.h"
#include "ui/dialogs.h"
#include "world/message_log.h"
#include "ui/talk_screen.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/files.h"
#include "world/map_objects.h"
#include "world/party_record.h"
#include "world/pass_clock.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"

namespace {

using namespace test_support;

class Triggers : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_world();
    game_mode = game_mode_exploring;
    party.current_layer = 0;
    party.current_zone = 40;
    current_zone_map().bounds = int_rect{0, 0, 127, 127};
    loop_now = 100000;
    creature_record& c = make_creature(0, 0);
    place_map_body(c.body, 6 * 256, 11 * 256, 128, 128, 40, 60);
    c.walk_speed = 20;
    clear_blockage();
    rebuild_blockage(zone_world_area);
    // Zone conversations for the talk triggers: one node for each code the tests use.
    ASSERT_TRUE(test_support::make_test_dialogue({5, 7, 8}));
    for (int16_t& q : rect_trigger_queue) q = -1;
  }
  void TearDown() override { reset_world(); }

  // Walks the party member to the tile's corner, stepping until it stops; counts how often the
  // talk trigger of code `tag` fired on the way.
  int walk_to(int x, int y, int16_t tag) {
    int fired = 0;
    EXPECT_TRUE(start_move_to_loc(0, x * 256, y * 256, 0, 1, 1, -1));
    for (int k = 0; k < 2000 && char_is_moving(creatures[0]); ++k) {
      run_movement_steps(clock_, 1);
      if (take_talk_tag() == tag) ++fired;
    }
    return fired;
  }
  // The tag of the conversation the talk screen has open, which is closed again; -1 none.
  static int16_t take_talk_tag() {
    if (ui_mode != ui_mode_talking) return -1;
    const int16_t tag = talk_state.start_tag;
    close_talk_screen();
    return tag;
  }
  fake_clock clock_;
};

TEST_F(Triggers, ASpecialRectangleFiresOnceOnEachEntry) {
  zone_map& m = current_zone_map();
  m.special_rects[3] = int_rect{10, 10, 12, 12};
  m.special_codes[3] = 5;
  EXPECT_EQ(walk_to(11, 11, 5), 1) << "walking in";
  EXPECT_EQ(walk_to(11, 10, 5), 0) << "moving about inside";
  EXPECT_EQ(walk_to(6, 11, 5), 0) << "walking out";
  EXPECT_EQ(walk_to(11, 11, 5), 1) << "and in again";
}

TEST_F(Triggers, AQueuedLeapTriggerRunsBeforeAnybodyWalks) {
  zone_map& m = current_zone_map();
  m.special_rects[0] = int_rect{20, 20, 21, 21};
  m.special_codes[0] = 7;
  m.special_rects[1] = int_rect{20, 30, 21, 31};
  m.special_codes[1] = 8;
  queue_rect_triggers(19 * 256, 20 * 256 + 100, 32 * 256, 20 * 256 + 100);
  EXPECT_EQ(rect_trigger_queue[0], 7);
  EXPECT_EQ(rect_trigger_queue[1], 8);
  ASSERT_TRUE(start_move_to_loc(0, 8 * 256, 11 * 256, 0, 1, 1, -1));
  const point before = creatures[0].body.position;
  run_move_triggers();
  EXPECT_EQ(take_talk_tag(), 7);
  EXPECT_EQ(creatures[0].body.position.x, before.x) << "nobody walks while a queued code runs";
  run_move_triggers();
  EXPECT_EQ(take_talk_tag(), 8);
  EXPECT_EQ(rect_trigger_queue[1], -1);
  // A full queue drops what comes after the eighth.
  for (int i = 0; i < 10; ++i) queue_rect_triggers(19 * 256, 20 * 256 + 100, 22 * 256, 20 * 256 + 100);
  for (int16_t q : rect_trigger_queue) EXPECT_EQ(q, 7);
}

TEST_F(Triggers, StepsOntoATrapObjectHurtOnce) {
  object_types[5].width = 512;
  object_types[5].height = 512;
  ASSERT_TRUE(init_object_of_type(map_objects[2], 5, 10 * 256, 10 * 256, 0, "", 0));
  map_objects[2].walk_damage = 3;
  creature_record& c = creatures[0];
  c.max_health = c.health = 100;
  walk_to(11, 11, -2);
  EXPECT_GE(c.health, 100 - 18) << map_objects[2].body.box.left << "," << map_objects[2].body.box.top << ","
                                << map_objects[2].body.box.right << "," << map_objects[2].body.box.bottom << " at "
                                << c.body.position.x << "," << c.body.position.y;
  EXPECT_LE(c.health, 100 - 3);
  const int16_t after = c.health;
  walk_to(11, 10, -2);
  EXPECT_EQ(c.health, after) << "walking about on it does not hurt again";
}

TEST_F(Triggers, AnExitIsRecordedAndTheQuestionWaitsAfterARefusal) {
  zone_map& m = current_zone_map();
  m.exit_rects[2] = int_rect{10, 10, 12, 12};
  const int16_t playing = ui_mode;
  walk_to(11, 11, -2);
  EXPECT_EQ(party.exits_found[40], 4) << "exit 2 of zone 40 is recorded: every zone has a row";
  EXPECT_EQ(ui_mode, ui_mode_confirm);
  EXPECT_EQ(confirm_dialog_mode, confirm_leave_zone);
  // The player stays: the dialog closes, back to play, and sets the countdown; the question
  // waits for it.
  int16_t& wait = party.misc_words[misc_leave_zone_countdown];
  click_confirm_dialog(0, 0, 101);
  EXPECT_EQ(ui_mode, playing);
  EXPECT_EQ(wait, 200);
  run_movement_steps(clock_, 199);
  EXPECT_EQ(ui_mode, playing);
  EXPECT_EQ(wait, 1);
  run_movement_steps(clock_, 2);
  EXPECT_EQ(ui_mode, ui_mode_confirm) << "asked again 200 steps after the refusal";
  EXPECT_EQ(confirm_dialog_mode, confirm_leave_zone);
  click_confirm_dialog(0, 0, 101);
  EXPECT_FALSE(exit_not_recorded(99, 3));
  EXPECT_TRUE(exit_not_recorded(15, 3));
}

TEST(DemoRaceTriggers, TheDoorwayTriggerAndTheExitToTheNextZone) {
  ASSERT_TRUE(load_demo_world(1));
  fake_clock clock;
  creature_record& c = creatures[0];
  enter_zone(3, 1, 1);
  std::memset(explored_tiles, 1, sizeof explored_tiles);

  // Through the doorway: the zone script's state 10 runs once; its print_str shows it ran.
  party.console_shown = 1;  // short messages go to the log
  clear_message_log();
  order_party_move(point{24 * 256, 13 * 256});
  int said = 0;
  for (int k = 0; k < 600 && char_is_moving(c); ++k) {
    run_movement_steps(clock, 1);
    for (int back = 0; back < 3; ++back) {
      const std::string line = newest_log_line(back);
      if (line == "Through the doorway, a watchman paces the court.") {
        ++said;
        clear_message_log();
        break;
      }
    }
  }
  EXPECT_EQ(said, 1) << c.body.position.x << "," << c.body.position.y;
  EXPECT_GT(c.body.position.x, 22 * 256);

  // On to the gap in the east wall: the exit asks to leave for the travel map.
  order_party_move(point{40 * 256, 25 * 256});
  for (int k = 0; k < 2000 && ui_mode != ui_mode_confirm; ++k) run_movement_steps(clock, 1);
  EXPECT_EQ(ui_mode, ui_mode_confirm);
  EXPECT_EQ(confirm_dialog_mode, confirm_leave_zone);
  EXPECT_EQ(party.exits_found[3] & 1, 1);
  // Confirmed: the party leaves for the travel map and is taken on to the next zone.
  click_confirm_dialog(0, 0, 100);
  EXPECT_EQ(ui_mode, ui_mode_idle);
  EXPECT_EQ(party.zone_states[3], 3);
  enter_zone(0, 0, 0);
  EXPECT_EQ(party.current_zone, 0);
  bool entered = false;
  for (int back = 0; back < 6; ++back) entered = entered || newest_log_line(back) == "Now Entering: Mill Road.";
  EXPECT_TRUE(entered);
  unload_demo_world();
}

}  // namespace
