#pragma once
// Seam: a rule or an animation runs, creates, frees or exchanges the script of a creature, a map
// object or the zone. The rules and the animation step stand below the interpreter; they reach
// it through these few calls only, which script/instances.cpp defines with the rest of the
// instances.
#include <array>
#include <cstdint>
#include <memory>

#include "world/map_body.h"

struct script_record;

// One script per creature slot; empty when the creature has none.
extern std::array<std::unique_ptr<script_record>, creature_slot_count> creature_scripts;

// Deletes every creature and object script, the zone script, the zone dialogue script and
// every loaded text library (zone entry, new game, loading a game, leaving to the title).
void free_all_scripts();
// Destroys and frees one instance (the pointer is emptied).
void delete_script(std::unique_ptr<script_record>& instance);
// The scripts of two creature slots exchanged, each run from then on for its new slot (exchanging
// the slots themselves is rules/slot_swap.h).
void swap_char_scripts(int16_t a, int16_t b);

void create_zone_script();
void create_zone_dialogue_script();
void create_char_script(int n);
void create_object_script(int n);

// Periodic runs of the owner's current state (nothing when the owner's gates say so).
void run_zone_script();
void run_char_script(int n);
void run_object_script(int n);
// On-demand runs of state s: the owner's state is saved, set to s and, unless the state run
// changed it, put back. True when the state ran.
bool run_zone_script_state(int16_t s);
bool run_char_script_state(int n, int16_t s);
bool run_object_script_state(int n, int16_t s);
