#pragma once
// Creature groups: 40 groups of 10 creature slots kept in the party record, through which
// scripts address several creatures as one (who-id 1000 + group). Group 0 is always the party.
// A member slot may still name a creature that has died since it joined; the readers that care
// check char_ok. The same creature may stand in a group twice.
//
// Group numbers and member slots reach these functions from scripts and come back from saved
// games, so every one is checked before it indexes anything: a group outside 0-39 is refused as
// each function says, and a member slot holding a number outside 0-229 is taken as empty.
//
// Also here: reset_char_actions, which stops everybody at once before a zone is rebuilt or a
// game is loaded.
#include <cstdint>

// Empties all 40 groups, then puts the party's slots 0-7 into group 0 (those that are char_ok).
void clear_group();
// A group outside 0-39 prints "Creature assigned to group out of range." in red; a creature
// that is not char_ok is ignored; else it takes the group's first empty slot, and a full group
// logs "Error: Creature <n> assigned to full group." in red.
void add_char_to_group(int16_t creature, int16_t group);
// add_char_to_group for every creature slot first..last; the range is held to 0-229, and a bad
// group is reported once rather than once for every creature of the range.
void add_range_to_group(int16_t first, int16_t last, int16_t group);
// The group's first slot holding the creature is emptied (groups 0-39 only).
void remove_char_from_group(int16_t creature, int16_t group);
// A slot of group 0-39 holds the creature (dead or alive).
bool char_in_group(int16_t creature, int16_t group);
// The first group 0-39 holding a char_ok creature; -1 when it is not char_ok or in no group.
int16_t what_group_in(int16_t creature);
// The creature in member slot n (0-9) when it is char_ok; else -1.
int16_t get_group_member(int16_t group, int16_t n);
// Every slot of every group holding the creature is emptied (the creature has died).
void remove_char_from_all_groups(int16_t creature);
// A used slot drawn at random, its creature answered even when it has died since; -1 for a bad
// group or one without a char_ok member.
int16_t random_group_member(int16_t group);
// Group 0 emptied and refilled from the party slots that are char_ok, in slot order. Run at the
// start of every creature turn and movement step.
void rebuild_party_group();

// Stops everybody: the object use kept by approach_and_use_object is forgotten, the delayed
// sounds are dropped and every creature's action is cleared (a dying creature keeps its death
// animation).
void reset_char_actions();
