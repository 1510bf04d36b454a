/*
 * Storage for whose combat turn it is, starting at -1.
 */
#include "world/combat_turn.h"

int16_t active_combatant = -1;
