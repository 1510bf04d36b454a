#pragma once
// Seam: a rule, an animation or a screen runs, creates, frees or exchanges the script of a
// creature, a map object or the zone. The rules stand below the interpreter; they reach the
// script instances through this table only, which the instances fill at the start of run
// (fill_object_script_seam, script/instances.h).
//
// Unfilled, no owner has a script: a run does nothing and a state run reports that it did not
// run, which is what the rules already meet for every creature and object without one. A rules
// program without the interpreter (a test of the rules alone) runs its world that way.
#include <cstdint>

struct object_script_seam_table {
  // Periodic runs of the owner's current state (nothing when the owner's gates say so). A
  // creature's script runs each of its turns: the call goes straight to the instance.
  void (*run_zone)() = [] {};
  void (*run_char)(int n) = [](int) {};
  void (*run_object)(int n) = [](int) {};
  // On-demand runs of state s: the owner's state is saved, set to s and, unless the state run
  // changed it, put back. True when the state ran.
  bool (*run_zone_state)(int16_t s) = [](int16_t) { return false; };
  bool (*run_char_state)(int n, int16_t s) = [](int, int16_t) { return false; };
  bool (*run_object_state)(int n, int16_t s) = [](int, int16_t) { return false; };
  // The owner's script made from its script name (the zone's, its dialogue's, slot n's).
  void (*create_zone)() = [] {};
  void (*create_zone_dialogue)() = [] {};
  void (*create_char)(int n) = [](int) {};
  void (*create_object)(int n) = [](int) {};
  // Creature slot n's script freed with its creature. A death from inside that script (a
  // kill_char of its own owner) keeps the record until the run returns.
  void (*free_char)(int n) = [](int) {};
  // The scripts of two creature slots exchanged, each run from then on for its new slot
  // (exchanging the slots themselves is rules/slot_swap.h).
  void (*swap_chars)(int16_t a, int16_t b) = [](int16_t, int16_t) {};
  // Every creature and object script, the zone script, the zone dialogue script and every
  // loaded text library freed (zone entry, new game, loading a game, leaving to the title).
  void (*free_all)() = [] {};
};

extern object_script_seam_table object_script_seam;
