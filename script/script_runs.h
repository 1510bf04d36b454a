#pragma once
// Seam: the rules, the animation and the screens run the owners' scripts. An owner's instance
// is made when it gets its script, run each pass in its current state or on demand in a named
// one, and all are freed together; the instances themselves are script/instances.h.
#include <cstdint>

// Deletes every creature and object script, the zone script, the zone dialogue script and
// every loaded text library (zone entry, new game, loading a game, leaving to the title).
void free_all_scripts();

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
