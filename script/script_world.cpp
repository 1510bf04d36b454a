// Stand-ins for modules not yet merged (see script/script_world.h).
#include "script/script_world.h"

#include "world/party_record.h"


namespace {
int16_t provisional_creature_states[creature_slot_count] = {};
int16_t provisional_object_states[map_object_slot_count] = {};
}  // namespace

int16_t& zone_script_state_word() { return party.zone_script_state; }

// PROVISIONAL: stand-in state words until the creature and object records exist.
int16_t& creature_script_state_word(int slot) { return provisional_creature_states[slot]; }
int16_t& object_script_state_word(int slot) { return provisional_object_states[slot]; }
// PROVISIONAL: every slot in range counts as a usable creature or an existing object.
bool char_ok(int slot) { return creature_slot_in_range(slot); }
bool object_exists(int slot) { return object_slot_in_range(slot); }
