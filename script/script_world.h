#pragma once
// What the script engine needs from the world model and the message log while those modules
// are still being written elsewhere. Each stand-in below goes when the module that owns it
// arrives; the script code calls them under their own names so nothing else changes then.
#include <cstdint>
#include <string>

#include "ui/message_log.h"
#include "world/geometry.h"
#include "world/map_body.h"
#include "world/utilities.h"

// Slot ranges of the creature and map-object tables.
inline bool creature_slot_in_range(int slot) { return slot >= 0 && slot < creature_slot_count; }
inline bool object_slot_in_range(int slot) { return slot >= 0 && slot < map_object_slot_count; }

// The owners' current-state words: the party record's zone-script state, the creature's and
// the map object's `script_state`.
int16_t& zone_script_state_word();
// PROVISIONAL: the creature and object records are not merged yet; these are stand-in words
// (slot in range).
int16_t& creature_script_state_word(int slot);
int16_t& object_script_state_word(int slot);
// PROVISIONAL: creature and object validity; lacks the creature and object tables (every slot
// in range counts as usable).
bool char_ok(int slot);
bool object_exists(int slot);
