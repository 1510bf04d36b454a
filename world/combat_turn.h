#pragma once
// Whose turn it is in combat. The combat rules set it; the drawing marks that creature, so it
// stands with the records.
#include <cstdint>

extern int16_t active_combatant;  // whose turn it is; -1 none
