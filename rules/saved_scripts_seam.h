#pragma once
// Seam: saving and loading a game write the script instances into the save file and rebuild them
// from it. The save files stand here, below the interpreter; they reach the instances through
// this table only, which the instances fill at the start of run (fill_saved_scripts_seam,
// script/instances.h). The size and number of the blocks are the save file's layout.
//
// Unfilled, every entry raises a fatal error naming the seam and refuses: a save written without
// the scripts would lose every script's state, so the save fails and the previous one stays whole,
// and a load fails before it touches the running game.
#include <cstdint>

#include "world/error_routines.h"
#include "world/map_body.h"

// Bytes of one instance's block in a save file (the script record in its 32-bit file layout).
inline constexpr int saved_script_size = 8836;
// The blocks of a save file, in order: one per creature slot, one per map object, the zone
// script, the zone dialogue.
inline constexpr int saved_script_count = creature_slot_count + map_object_slot_count + 2;

struct saved_scripts_seam_table {
  // Writes the running instance of block n into out (saved_script_size bytes); an owner without a
  // script, or an n past the blocks, writes the absent block (kind -1). True when written.
  bool (*save_block)(int n, uint8_t* out) = [](int, uint8_t*) {
    unfilled_seam_error("saved scripts");
    return false;
  };
  // The saved block's kind is one a script may have, or -1 for none.
  bool (*block_kind_ok)(const uint8_t* block) = [](const uint8_t*) {
    unfilled_seam_error("saved scripts");
    return false;
  };
  // The saved block holds no script (kind -1).
  bool (*block_absent)(const uint8_t* block) = [](const uint8_t*) {
    unfilled_seam_error("saved scripts");
    return true;
  };
  // Frees every instance and text library, then rebuilds each instance from its block (nullptr:
  // none), the kind and owner taken from the block's place: the zone script serves `zone`, and
  // the zone dialogue is read into dialogue nodes again.
  void (*restore)(const uint8_t* const blocks[saved_script_count], int16_t zone) =
      [](const uint8_t* const[saved_script_count], int16_t) { unfilled_seam_error("saved scripts"); };
};

extern saved_scripts_seam_table saved_scripts_seam;
