#pragma once
// The ability engine: the one record of the ability in use (who uses what, through which item
// or weapon, at which point), its setters and getters with their refusals, the four modifiers,
// power and accuracy, the hit, critical, parry and riposte decision for one target, and the
// effect-amount roll. Every attack, spell and item use loads it: abil_reset first, optionally
// lock, then the setters; the use starts (rules/attacks.h) and launches
// (rules/ability_effects.h). The engine is not saved with a game.
#include <cstdint>

#include "world/creatures.h"
#include "world/definitions.h"
#include "world/geometry.h"
#include "world/items.h"

struct ability_engine_record {
  int16_t user = -1;         // creature slot
  int16_t roster_slot = -1;  // the user's ability slot 0-39 (30-33 the scarabs' abilities)
  int16_t abil_num = -1;     // ability row 0-309; -1 none held
  int16_t item_slot = -1;    // the user's item slot 0-54 whose item is used
  item_record item{};        // copy of the item used (type -1 none)
  item_record weapon{};      // copy of a weapon used instead of the equipped one
  point target_loc{-1, -1};  // world units
  uint8_t locked = 0;        // while set, abil_reset refuses
  uint8_t effect_in_progress = 0;
  int16_t current_node = -1;  // the effect slot last stepped
  int16_t damage_percent = 100;
  int16_t accuracy_bonus = 0;
  int16_t status_percent = 100;
  int16_t healing_percent = 100;
  uint8_t hit_result[creature_slot_count]{};     // 0 missed, 1 hit, 2 critical
  uint8_t miss_shown[creature_slot_count]{};     // the miss or parry was shown this use
  uint8_t parry_state[creature_slot_count]{};    // 1 will parry, 2 parry shown
  uint8_t riposte_state[creature_slot_count]{};  // 1 will riposte, 2 riposte done
  int16_t hit_needed[creature_slot_count]{};     // the 1-100 roll needed to be hit
  point shake_offset{0, 0};                      // screen shake in pixels
};

extern ability_engine_record ability_engine;

// Start-of-run state: an idle, unlocked engine.
void construct_ability_engine_tables();

// --- setters (each refusal is one red message; the engine keeps its contents) ---
void abil_reset();
void abil_set_lock(bool flag);
void abil_set_user(int16_t slot);
void abil_set_roster_slot(int16_t n);
void abil_set_abil_num(int16_t n);
void abil_set_item(item_record& item);
void abil_set_weapon(item_record& item);
// -1 (no item) or a slot 0-54.
void abil_set_item_slot(int16_t n);
void abil_set_target_loc(int32_t x, int32_t y);
void abil_set_target_char(int16_t c);

// --- getters ---
int16_t abil_get_user();
int16_t abil_get_abil_num();
int16_t abil_get_roster_slot();
int16_t abil_get_range();
point abil_get_target_loc();
bool abil_has_no_item();
bool abil_effect_in_progress();
bool abil_is_locked();
// The held ability's record, or null when none is held.
const ability_record* abil_held_record();

// Ends a use that cannot go on: the lock is cleared and the engine reset.
void abil_end_use();
// Whether the engine is in a sound state: unlocked, or locked with something that will end the
// use (effects being stepped, a targeting mode waiting for the player, the user's attack
// animation on its way to the strike frame).
bool abil_engine_settled();

// --- computations ---
void abil_calc_modifiers();
// Mode 0 the accuracy value, mode 1 the power.
int16_t abil_get_power(int16_t mode);
// Hit, critical, parry and riposte of one creature for the held ability.
void roll_hit_for_target(int16_t c);
// The rolled amount of one effect slot, before the modifiers.
int16_t roll_effect_amount(const ability_node& node);
// A critical hit's damage: x15/10 computed wide and held at the 16-bit limit.
int16_t critical_damage(int16_t amount);
