#pragma once
// What the script engine needs from the world model and the message log while those modules
// are still being written elsewhere. Each stand-in below goes when the module that owns it
// arrives; the script code calls them under their own names so nothing else changes then.
#include <cstdint>
#include <string>

#include "ui/message_log.h"
#include "world/utilities.h"

// PROVISIONAL: world/geometry.h's point; lacks the geometry helpers (not needed here).
struct point {
  int32_t x = 0;
  int32_t y = 0;
};

// PROVISIONAL: world/files.h's data-folder file read; lacks the folder set-up and the
// case-insensitive look-up. Reads "<data folder>/Scripts/<name>" whole; false when it cannot.
bool read_script_file(const char* name, std::string& out);

// Slot ranges of the creature and map-object tables.
inline constexpr int creature_slot_count = 230;
inline constexpr int object_slot_count = 600;
inline bool creature_slot_in_range(int slot) { return slot >= 0 && slot < creature_slot_count; }
inline bool object_slot_in_range(int slot) { return slot >= 0 && slot < object_slot_count; }

// PROVISIONAL: the owners' current-state words: the party record's zone-script state, the
// creature's and the map object's `script_state`; lacks the records themselves (slot in range).
int16_t& zone_script_state_word();
int16_t& creature_script_state_word(int slot);
int16_t& object_script_state_word(int slot);
// PROVISIONAL: creature and object validity; lacks the creature and object tables (every slot
// in range counts as usable).
bool char_ok(int slot);
bool object_exists(int slot);
