#pragma once
// The per-step world checks that follow the party's feet: each 32-ms movement step every
// walking creature takes its step, and a party member's step into a special rectangle starts
// its dialogue node or zone-script state, onto a hurtful object deals its damage, or into an
// exit rectangle records the exit and offers to leave the zone. Leaps and teleports, which do
// not walk, queue the rectangles they cross for the next step.
#include <cstdint>

inline constexpr int rect_trigger_queue_size = 8;
// Codes of special rectangles waiting to be carried out; -1 empty.
extern int16_t rect_trigger_queue[rect_trigger_queue_size];

// Once per movement step; stops after the first trigger.
void run_move_triggers();
// Once per movement step after run_move_triggers: the actor walking up to an object or a
// creature finishes the approach.
void continue_pc_approach();
// Queues the codes of the current layer's special rectangles the segment touches.
void queue_rect_triggers(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// One flight step of every missile in use (the 16-ms effect step).
void tick_missiles();
// Carries out a special-rectangle code: below 100 a node of the zone's dialogue, else a state
// of the zone script.
void run_rect_trigger(int16_t code);
