#pragma once
// Combat mode: rounds, the initiative order and the active creature.
#include <cstddef>
#include <cstdint>

#include "world/geometry.h"

// The whole combat-order state as a save made in combat stores it (the data file's combat
// block). Little-endian; the two byte flags are widened to words.
struct combat_state_block {
  int16_t start_flag;   // the argument combat was last started with (0 or 1)
  int16_t order_pos;    // next entry of the order
  int16_t order[230];   // creature slots in initiative order
  int16_t last_chosen;  // the last creature taken from the order
  int16_t active;       // whose turn it is; -1 none
  int16_t idle_turn_calls;
  int16_t end_requested;  // combat ends instead of a new round (0 or 1)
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

// --- the combat-order state (all reset by start_combat) ---
inline constexpr int combat_order_size = 230;
extern int16_t combat_order[combat_order_size];  // creature slots; -1 an empty entry
extern int16_t combat_order_pos;                 // next entry to examine; 230 the round is used up
extern int16_t last_chosen_combatant;
extern int16_t idle_turn_calls;  // idle calls in a row of a non-player actor (5 end its turn)
extern uint8_t end_combat_requested;
extern uint8_t combat_start_flag;
extern int16_t combat_turn_marker;
extern uint8_t end_turn_asked;  // the end-turn confirmation was shown to the current actor

// Start-of-run state: no combat order, no active creature.
void construct_combat_tables();

// --- starting and ending ---
// The player's entries pass wait_for_effects set: they are ignored while a special effect still
// has an action to apply. Monster behaviour and ability execution pass it clear.
void start_combat(bool wait_for_effects);
// The Combat/Peace button in combat: ends combat at once with no hostile in view, else
// schedules (or cancels) its end at the end of the round.
void request_end_combat();
void end_combat(bool quiet);

// --- turn flow ---
// The initiative values (highest first) at which a creature of the speed level and initiative
// acts in a round, into out; their count (0-3). Values above 1000 are lost, and a speed level
// other than -1 to 2 has no place.
int initiative_places(int16_t speed_level, int16_t initiative, int16_t out[3]);
void start_new_round();
void next_combat_actor();
// Once per main-loop pass in combat, after the world tick.
void run_combat_pass();
void run_npc_combat_turn();
// The player selects the active party member again during its turn.
void end_active_turn();

// --- save and load ---
void store_combat_state(combat_state_block& block);
// False, and nothing changed, when the block holds an order position, slot or count out of
// range (a damaged or hand-edited save).
bool restore_combat_state(const combat_state_block& block);

// --- queries ---
// None of party slots 0-7 holds a standing party member.
bool no_pc_standing();
bool actions_pending();
bool creatures_or_effects_moving();
bool visible_actions_pending();
bool who_seen_by_party(int16_t who);
// The smallest gap in world units between the who-id's box and a standing party member's;
// 32000 when the box is empty or no party member stands.
int32_t who_party_gap(int16_t who);
// Some present creature hostile to the party, seen by it, within 2304 units of it.
bool hostile_in_view();
void follow_active_with_view();
void center_view_on_char(int16_t slot);

struct creature_record;
// In combat, the creature's turn ends: no action points left, no action, the ability engine free.
void end_char_turn(creature_record& c);

// The first party member on the current layer standing on an object that hurts to walk on takes
// its damage.
void apply_object_walk_damage();

// The start of a creature's turn: fresh action points (an encumbered party member loses some
// and is told so over its head) and the turn's flags cleared.
void reset_char_ap(creature_record& c);

struct map_object_record;
// mode 0 destroys (the type's effect when slain plays and the zone remembers it), 1 erases.
void kill_object(map_object_record& o, int16_t mode);
