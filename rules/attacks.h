#pragma once
// The steps between choosing an ability and its launch: the targeting modes, the attack or
// casting animation toward the target, missile volleys in five spread patterns, fights the
// party cannot see, and disarming mines.
#include <cstdint>
#include <string>

// Loads the engine for creature c with the ability (and roster slot and item slot, each -1 for
// none) and enters the targeting mode its type asks for, or starts the use at once.
void prompt_ability_target(int16_t c, int16_t roster_slot, int16_t ability, int16_t item_slot);
// While the interface waits for the held ability's target (a targeting mode with an ability
// loaded), the line that names the ability and says what to pick and that Escape cancels, in
// the words of its prompt: "Drink Healing: Select friendly character (or hit Escape to
// cancel)."; empty when nothing waits.
std::string target_prompt_line();
// Starts the held ability's animation toward the engine's target point (friendly item uses
// take effect at once).
void start_ability_use(int16_t c);
// Up to count missiles of projectile p from launcher L toward (x, y) in pattern 0-4 with a
// spread in tiles.
void launch_abil_missiles(int16_t L, int16_t ability, int16_t p, int32_t x, int32_t y, int16_t pattern, int16_t spread,
                          int16_t count);
// One unseen attack roll of A on T, without animation.
void resolve_offscreen_attack(int16_t A, int16_t T);
// True when the disarm was made.
bool disarm_mine(int16_t P, int16_t M);
