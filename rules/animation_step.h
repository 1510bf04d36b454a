#pragma once
// The animation step of the world tick: every creature's per-pass update (its fade, its
// animation, and the attack, launch, death or retried move an animation's end sets off) and
// the steps of every object's animation and special effect.
#include <cstdint>

#include "world/creatures.h"

// One creature's update of the pass: its fade, its animation, and what the animation's end
// sets off.
void update_char(creature_record& c);

// The 32-ms movement step's animation driver: every creature on the current layer is updated
// (attacks twice as fast with Fast ability animations) and its attached effects stepped, every
// map object's animation is stepped (its script runs when it starts or stops animating), and
// every special effect is stepped.
void update_animations(uint32_t now);
