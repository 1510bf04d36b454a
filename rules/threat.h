#pragma once
// Threat lists: every creature keeps up to 8 creatures it hates (threat_targets, -1 empty) with
// a hate of 0-1000 each (threat_hate), both in its creature record. Hits and hostile abilities
// add hate, the start of a turn lets a creature notice foes next to it and forget targets that
// are gone, and monster behaviour picks its target from the list.
//
// Creatures are named by slot (0-229). List entries come back from saved games: a target
// outside 0-229 counts as a creature that is not active, and a hate outside 0-1000 is brought
// back into range by the next change to it.
#include <cstdint>

inline constexpr int threat_list_size = 8;
inline constexpr int16_t max_hate = 1000;

// Every entry emptied (target -1, hate 0), for an active creature.
void clear_threats(int16_t creature);
// Adds amount (which may be negative) to the hate of the creature for the target; see threat.cpp
// for which pairs never hate and where a new target goes.
void add_threat(int16_t creature, int16_t target, int16_t amount);
// Empties every entry whose target is no longer active or no longer an enemy.
void prune_threats(int16_t creature);
// Every present enemy of the source within range tiles (and seen by the source when need_sight
// is set) adds amount of hate for the source.
void spread_threat(int16_t source, int16_t range, int16_t amount, bool need_sight);
// The creature notices the present enemies it sees within 4 tiles: a roll of 0-4 plus 4 less
// the distance in tiles is added to its hate for each.
void spread_threat_near(int16_t creature);
// The hate of the first entry holding the target; -1 when either is not active or the target
// is not listed.
int16_t get_threat(int16_t creature, int16_t target);
// The most hated target that is present and whose centre cell lies within range cells (larger
// axis); the first on ties; -1 when none.
int16_t best_threat_target(int16_t creature, int16_t range);
// Every list forgets the target: its slot has been freed and may soon hold another creature.
void forget_threat_target(int16_t target);
