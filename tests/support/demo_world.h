#pragma once
// The demo campaign as a world for rules tests: its data folder, definitions and zone list
// loaded, a small party standing by, and the movement step of the world tick to run it.
#include <cstdint>

#include "support/fake_clock.h"

namespace test_support {

// Resets the world, makes the demo data folder the game's, loads the definitions and the
// campaign header (false when it cannot be read) and puts `party_size` standing members of
// creature type 40 (the demo's villager) into the party slots, 128 units square, exploring.
bool load_demo_world(int16_t party_size);
// The data folder back to none and the world reset.
void unload_demo_world();

// Runs movement steps of 32 ms as the world tick does: the clocks move on, every creature's
// animation is updated, then the walkers take their steps and the move triggers run.
void run_movement_steps(fake_clock& clock, int steps);

}  // namespace test_support
