#pragma once
// The clock reading of the current pass and the interface's animation phase. The main loop sets
// them once a pass; the records' animation steps and the drawing read them, so they stand with
// the records rather than with the loop.
//
// Times are unsigned 32-bit milliseconds of get_time_ms.
#include <cstdint>

// The clock reading of the current pass (read again after each frame draw).
extern uint32_t loop_now;
// Interface animation phase 0..255, +4 per interface step, and its triangle wave 0..255.
extern int16_t ui_phase;
extern int16_t ui_pulse;
