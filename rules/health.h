#pragma once
// Everything that changes a creature's health, vitality, statuses and ability cooldowns:
// healing, cures, statuses with resistance and opposites, the start-of-turn processing,
// awareness, damage by type with difficulty and resistance, and death.
//
// Every operation takes a creature slot first; a slot outside 0-229 is ignored.
#include <cstdint>

inline constexpr int damage_type_count = 10;
// Type 9 is a plain loss of health: no message, no resistance.
inline constexpr int16_t damage_plain_loss = 9;

// Status numbers the other rules name.
inline constexpr int16_t status_poison = 0;
inline constexpr int16_t status_terror = 11;
inline constexpr int16_t status_confusion = 12;
inline constexpr int16_t status_daze = 14;
inline constexpr int16_t status_stun = 15;
inline constexpr int16_t status_regeneration = 17;
inline constexpr int16_t status_mental_ward = 20;
inline constexpr int16_t status_rooted = 21;
inline constexpr int16_t status_haste_turn = 22;

// Health += amount up to the maximum, for a creature that stands (a heal never wakes the
// unconscious or the dying: that is revival's work).
void heal_char(int16_t slot, int16_t amount, bool show);
void restore_vitality_char(int16_t slot, int16_t amount, bool show);
// One step of the shown health and vitality toward the real values.
void ease_health_bars(int16_t slot);
// Cooldown of ability slot abil_slot: a negative amount shortens it, a positive one starts it
// (reduced by the creature's bonuses) on the slot and its pair partner.
void alter_cooldowns(int16_t slot, int16_t abil_slot, int16_t amount);
// Takes 8 turns off each of up to `steps` harmful statuses, in the cure order.
void cure_char(int16_t slot, int16_t steps, bool show, bool mental_only);
// Sets status s (0-29) to at least the amount after resistance and opposites; a negative
// amount shortens it silently.
void set_char_status(int16_t slot, int16_t amount, int16_t status, bool show, bool ignore_resistance);
void clear_char_statuses(int16_t slot);
void decrement_status(int16_t slot, int16_t status);
int16_t get_status_level(int16_t slot, int16_t status);
// The creature's noticing of foes: alertness 0-14 rises near foes and falls without them.
void update_awareness(int16_t slot);
// The creature's turn begins: summon timers, rest, statuses, damage over time, lost turns.
void start_char_turn(int16_t slot);
// Damage over time: percent p of the maximum health, held between b + 1d(b/5) and twice that.
int16_t roll_dot_damage(int16_t slot, int16_t percent, int16_t base);
// Damage of type 0-9 (9 a plain loss). A kill takes the creature down whatever the amount.
void damage_char(int16_t slot, int16_t amount, int16_t type, bool kill, bool show);
// Percent of damage of the type the creature takes (may fall below 10 or 0 by innate
// resistance, or pass 100 by a negative one).
int16_t get_damage_percent(int16_t slot, int16_t type);
// The death animation; kill_char follows when it ends.
void start_char_death(int16_t slot);
// The creature dies (or, with erase, vanishes without loot or experience).
void kill_char(int16_t slot, bool erase);
