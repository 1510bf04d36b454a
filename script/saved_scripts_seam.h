#pragma once
// Seam: saving and loading a game write the script instances into the save file and rebuild them
// from it. The save files stand below the interpreter; they reach the instances and the size and
// kind of their saved blocks through these calls only, which script/instances.cpp defines with
// the rest of the instances.
#include <cstdint>

#include "world/map_body.h"

// Bytes of one instance's block in a save file (the script record in its 32-bit file layout).
inline constexpr int saved_script_size = 8836;
// The blocks of a save file, in order: one per creature slot, one per map object, the zone
// script, the zone dialogue.
inline constexpr int saved_script_count = creature_slot_count + map_object_slot_count + 2;

// Writes the running instance of block n into out (saved_script_size bytes); an owner without a
// script, or an n past the blocks, writes the absent block (kind -1).
void save_script_block(int n, uint8_t* out);
// The saved block's kind is one a script may have, or -1 for none.
bool saved_script_kind_ok(const uint8_t* block);
// The saved block holds no script (kind -1).
bool saved_script_absent(const uint8_t* block);
// Frees every instance and text library, then rebuilds each instance from its block (nullptr:
// none), the kind and owner taken from the block's place: the zone script serves `zone`, and the
// zone dialogue is read into dialogue nodes again.
void restore_saved_scripts(const uint8_t* const blocks[saved_script_count], int16_t zone);
