// Stand-ins for modules not yet merged (see script/script_world.h).
#include "script/script_world.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

// PROVISIONAL: reads from "Druvel 2 Files/Scripts" in the current directory, without the
// file wrappers and the case-insensitive look-up of world/files.h.
bool read_script_file(const char* name, std::string& out) {
  std::ifstream in(std::string("Druvel 2 Files/Scripts/") + name, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) return false;
  out = s.str();
  return true;
}

namespace {
int16_t provisional_zone_state = 0;
int16_t provisional_creature_states[creature_slot_count] = {};
int16_t provisional_object_states[object_slot_count] = {};
}  // namespace

// PROVISIONAL: stand-in state words until the party, creature and object records exist.
int16_t& zone_script_state_word() { return provisional_zone_state; }
int16_t& creature_script_state_word(int slot) { return provisional_creature_states[slot]; }
int16_t& object_script_state_word(int slot) { return provisional_object_states[slot]; }
// PROVISIONAL: every slot in range counts as a usable creature or an existing object.
bool char_ok(int slot) { return creature_slot_in_range(slot); }
bool object_exists(int slot) { return object_slot_in_range(slot); }
