/*
 * Holds the current pass's clock reading and the interface animation phase.
 */
#include "world/pass_clock.h"

uint32_t loop_now = 16384;
int16_t ui_phase = 0;
int16_t ui_pulse = 0;
