// How long the main loop may sleep between passes: until the nearest step of a pass falls due,
// by game mode, and never while a combat pass or a due frame is waiting.
#include <gtest/gtest.h>

#include "rules/main_loop.h"
#include "support/fake_clock.h"
#include "support/world_fixtures.h"
#include "world/definitions.h"
#include "world/map_objects.h"
#include "world/party_record.h"
#include "world/utilities.h"

namespace {

using test_support::fake_clock;

struct idle_case {
  const char* what;
  int16_t game_mode, ui_mode;
  uint32_t after_ms;  // time since the timers were resynchronised
  bool frame_wanted;
  uint32_t idle_ms;
};

TEST(LoopIdle, SleepsUntilTheNearestStepOfThePass) {
  const idle_case cases[] = {
      {"title: the interface step", game_mode_title, ui_mode_idle, 0, false, 32},
      {"title, later", game_mode_title, ui_mode_idle, 10, false, 22},
      {"title, a frame wanted: due at once", game_mode_title, ui_mode_idle, 0, true, 0},
      {"title, a frame wanted 3 ms after the last", game_mode_title, ui_mode_idle, 3, true, 0},
      {"exploring: the effect step", game_mode_exploring, ui_mode_idle, 0, false, 16},
      {"exploring, later", game_mode_exploring, ui_mode_idle, 9, false, 7},
      {"exploring behind a modal screen: only the interface", game_mode_exploring, 10, 0, false, 32},
      {"combat: never", game_mode_combat, ui_mode_idle, 0, false, 0},
  };
  for (const idle_case& c : cases) {
    test_support::reset_world();
    fake_clock clock(50000);
    game_mode = c.game_mode;
    ui_mode = c.ui_mode;
    test_support::make_creature(0);  // a standing party, so the ending check stays quiet
    resync_timers();
    char_turn_time[0] = clock.now() + 1000;
    clock.advance(c.after_ms);
    EXPECT_EQ(ms_until_next_due(c.frame_wanted), c.idle_ms) << c.what;
  }
  test_support::reset_world();
}

TEST(LoopIdle, ADueCreatureOrObjectTurnCutsTheSleepShort) {
  test_support::reset_world();
  fake_clock clock(50000);
  game_mode = game_mode_exploring;
  ui_mode = ui_mode_idle;
  party.current_layer = 0;
  test_support::make_creature(0);
  object_types[1].object_type = 2;  // a class 2 object takes exploring turns
  ASSERT_TRUE(init_object_of_type(map_objects[5], 1, 4096, 4096, 0, "", 0));
  resync_timers();
  char_turn_time[0] = clock.now() + 300;
  object_turn_time[5] = clock.now() + 5;
  EXPECT_EQ(ms_until_next_due(false), 5u);
  object_turn_time[5] = clock.now() + 500;
  char_turn_time[0] = clock.now() + 3;
  EXPECT_EQ(ms_until_next_due(false), 3u) << "the leader's turn";
  char_turn_time[0] = clock.now() + 300;
  EXPECT_EQ(ms_until_next_due(false), 16u);
  test_support::reset_world();
}

}  // namespace
