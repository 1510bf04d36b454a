#include <cstdio>

#include "render/sprite_cache.h"
#include "ui/edition.h"

// The program entry. The game's own start-up sequence arrives with the shell; until then
// the program says so plainly and leaves without error.
int main(int, char**) {
  sprite_colour_variants = edition_sprite_colour_variants() ? 1 : 0;
  std::printf("%s: there is nothing to play yet. The game's start-up arrives in a later build.\n",
              edition_name());
  return 0;
}
