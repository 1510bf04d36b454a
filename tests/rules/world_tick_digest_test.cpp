// A crowded generated zone, every creature and object scripted, run for many passes: the world
// the tick leaves is the same whether the movement step's "anyone within a tile?" test uses the
// bucketed positions or measures every creature.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>

#include "rules/main_loop.h"
#include "script/instances.h"
#include "script/interpreter.h"
#include "support/data_folder.h"
#include "support/fake_clock.h"
#include "support/world_fixtures.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/map_objects.h"
#include "world/party_record.h"
#include "world/pass_clock.h"
#include "world/tile_maps.h"
#include "world/utilities.h"

namespace {

constexpr const char* creature_script =
    "begincreaturescript; variables; int steps; body;\n"
    "beginstate init_state; break;\n"
    "beginstate start_state; steps = steps + 1; break;\n";
// Counts its runs and how far into the run the clock was, so a run moved to another pass shows.
constexpr const char* object_script =
    "beginobjectscript; variables; int ticks; int mixed; body;\n"
    "beginstate init_state; break;\n"
    "beginstate start_state; ticks = ticks + 1; mixed = (mixed * 31 + ticks) % 9973; break;\n";

uint64_t mix(uint64_t h, const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  return h;
}

// Every table the tick writes to: creatures, objects, turn times and the scripts' variables.
uint64_t world_digest() {
  uint64_t h = 1469598103934665603ull;
  h = mix(h, creatures, sizeof creatures);
  h = mix(h, map_objects, sizeof map_objects);
  h = mix(h, char_turn_time, sizeof char_turn_time);
  h = mix(h, object_turn_time, sizeof object_turn_time);
  h = mix(h, &party, sizeof party);
  for (const auto& s : creature_scripts)
    if (s) h = mix(h, s->int_values, sizeof s->int_values);
  for (const auto& s : object_scripts)
    if (s) h = mix(h, s->int_values, sizeof s->int_values);
  return h;
}

// A zone of `creature_count` creatures and `object_count` objects of classes 1 to 4 strewn
// over a square of `spread` tiles, from the seed; creatures wander by whole tiles between
// passes. Answers the digest after `passes` passes of 16 ms.
uint64_t run_generated_zone(uint32_t seed, int creature_count, int object_count, int spread, int passes,
                            int& object_runs) {
  test_support::reset_world();
  test_support::fake_clock clock(100000);
  game_mode = game_mode_exploring;
  ui_mode = ui_mode_idle;
  party.current_layer = 0;
  std::mt19937 rng(seed);
  const auto tile = [&] { return static_cast<int32_t>(40 + rng() % spread) * 256 + 128; };
  for (int16_t i = 0; i < creature_count; ++i) {
    creature_record& c = creatures[i];
    reset_char(c);
    c.slot = i;
    c.type = 0;
    init_char_from_type(c, true);
    if (i < 8) c.presence = 2;
    if (rng() % 9 == 0) c.body.layer = 1;
    move_map_body_to(c.body, tile(), tile());
    std::snprintf(c.script_name, sizeof c.script_name, "digcr");
    create_char_script(i);
  }
  for (int16_t t = 1; t <= 4; ++t) object_types[t].object_type = t;
  for (int16_t j = 0; j < object_count; ++j) {
    map_object_record& o = map_objects[j];
    init_object_of_type(o, static_cast<int16_t>(1 + rng() % 4), tile() - 128, tile() - 128, 0, "digob", 0);
    create_object_script(j);
  }
  std::memset(visible_tiles, 2, sizeof visible_tiles);
  resync_timers();
  for (int p = 0; p < passes; ++p) {
    clock.advance(16);
    loop_now = clock.now();
    run_world_tick();
    for (int16_t i = 0; i < creature_count; ++i)
      if (rng() % 16 == 0) {
        creature_record& c = creatures[i];
        move_map_body_to(c.body, c.body.position.x + static_cast<int32_t>(rng() % 3) * 256 - 256,
                         c.body.position.y + static_cast<int32_t>(rng() % 3) * 256 - 256);
      }
  }
  object_runs = 0;
  for (const auto& s : object_scripts)
    if (s) object_runs += s->int_values[0];
  return world_digest();
}

TEST(WorldTickDigest, BucketedNearTestLeavesTheWorldOfTheMeasuredOne) {
  test_support::scratch_data_folder folder;
  folder.write_script("digcr.txt", creature_script);
  folder.write_script("digob.txt", object_script);
  struct zone_case {
    uint32_t seed;
    int creatures, objects, spread;
  } cases[] = {{1, 230, 600, 24}, {2, 40, 600, 60}, {3, 230, 100, 8}, {4, 3, 50, 4}, {5, 1, 20, 10}};
  for (const zone_case& z : cases) {
    int runs_measured = 0, runs_bucketed = 0;
    near_test_measures_every_creature = true;
    const uint64_t measured = run_generated_zone(z.seed, z.creatures, z.objects, z.spread, 400, runs_measured);
    near_test_measures_every_creature = false;
    const uint64_t bucketed = run_generated_zone(z.seed, z.creatures, z.objects, z.spread, 400, runs_bucketed);
    EXPECT_EQ(bucketed, measured) << "zone of seed " << z.seed;
    EXPECT_EQ(runs_bucketed, runs_measured) << "zone of seed " << z.seed;
    EXPECT_GT(runs_measured, 0) << "zone of seed " << z.seed;
  }
  test_support::reset_world();
}

}  // namespace
