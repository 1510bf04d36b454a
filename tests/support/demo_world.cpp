/*
 * Builds and tears down the demo-campaign world for rules tests, and drives its movement step by
 * hand. load_demo_world has to run first. It resets the world, points data_folder at the demo
 * files under the build folder, loads the definitions and the campaign header, and places the
 * party. run_movement_steps then moves the fake clock and loop_now on together.
 */
#include "support/demo_world.h"

#include <string>

#include "rules/animation_step.h"
#include "rules/main_loop.h"
#include "rules/move_triggers.h"
#include "script/definition_files.h"
#include "support/world_fixtures.h"
#include "world/creatures.h"
#include "world/files.h"
#include "world/map_body.h"
#include "world/blockage.h"
#include "world/pass_clock.h"
#include "world/tile_maps.h"
#include "world/utilities.h"

namespace test_support {

bool load_demo_world(int16_t party_size) {
  reset_world();
  data_folder = std::string(DRUVEL_BINARY_DIR) + "/demo/Druvel 2 Files/";
  load_scen_data();
  // On a failed header read, the game mode, loop_now and the party are left untouched.
  if (!load_campaign_header()) return false;
  game_mode = game_mode_exploring;
  loop_now = 100000;
  for (int16_t n = 0; n < party_size; ++n) {
    creature_record& c = make_creature(n, 40);
    place_map_body(c.body, 0, 0, 128, 128, 40, 60);
  }
  return true;
}

void unload_demo_world() {
  reset_world();
  data_folder.clear();
}

void run_movement_steps(fake_clock& clock, int steps) {
  for (int i = 0; i < steps; ++i) {
    clock.advance(32);
    // loop_now moves by the same 32 as the fake clock, so the gap between them stays fixed across
    // steps.
    loop_now += 32;
    for (creature_record& c : creatures)
      if (char_ok(c)) update_char(c);
    run_move_triggers();
  }
}

}  // namespace test_support
