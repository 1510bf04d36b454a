#pragma once
// Combat mode: rounds, the initiative order and the active creature.
#include <cstddef>
#include <cstdint>

// The whole combat-order state as a save made in combat stores it (the data file's combat
// block). Little-endian; the two byte flags are widened to words.
struct combat_state_block {
  int16_t start_flag;           // the argument combat was last started with (0 or 1)
  int16_t order_pos;            // next entry of the order
  int16_t order[230];           // creature slots in initiative order
  int16_t last_chosen;          // the last creature taken from the order
  int16_t active;               // whose turn it is; -1 none
  int16_t idle_turn_calls;
  int16_t end_requested;        // combat ends instead of a new round (0 or 1)
  int16_t turn_marker;
};
static_assert(sizeof(combat_state_block) == 474);
static_assert(offsetof(combat_state_block, order_pos) == 2);
static_assert(offsetof(combat_state_block, order) == 4);
static_assert(offsetof(combat_state_block, last_chosen) == 464);
static_assert(offsetof(combat_state_block, active) == 466);
static_assert(offsetof(combat_state_block, idle_turn_calls) == 468);
static_assert(offsetof(combat_state_block, end_requested) == 470);
static_assert(offsetof(combat_state_block, turn_marker) == 472);
