#pragma once
// Seam: coins given to a party member go to the party's purse with the clink of sound 5. The
// items sit below the sound system; they reach it through this one call only, which
// render/sound.h defines with the rest of the sounds.
#include <cstdint>

void play_sound(int16_t n);
