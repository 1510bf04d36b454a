#pragma once
// Launching the ability held in the ability engine and stepping its 12 effect slots: costs,
// the hit dice per creature, every effect code, the miss and parry display and the defender's
// reactions to a hit.
#include <cstdint>

// Clock time (ms) the last effect slot was stepped, and the running screen shake.
extern uint32_t last_effect_time;
extern uint32_t shake_start;
extern int32_t shake_duration;

// Start-of-run state: no shake, no step.
void construct_ability_effects_tables();

// Start of a use: plays the ability's sound and turns the user toward the target point.
void abil_launch_at_target();
// The launch at the strike frame (or at once for friendly item uses).
void abil_launch_effect();
// Steps the next effect slot (at most one per call).
void step_abil_effects();
bool abil_step_must_wait();
void show_abil_miss(int16_t c);
// After a damage hit on t by the engine's user: amount a, power P, damage type d.
void apply_hit_reactions(int16_t t, int16_t a, int16_t P, int16_t d);
// The scripts' hard-coded case 4: the main character's special ability 261.
void main_pc_launch_special_abil();

struct item_record;
// Spends one charge of a used item; the last charge removes it. Using item 511 earns medal 25.
void use_item_charge(item_record& item);
// The sound of handling the item, by its variety.
void play_item_sound(const item_record& item);
