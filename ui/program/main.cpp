#include <cstdio>

#include "ui/edition.h"

// The program entry. The game's own start-up sequence arrives with the shell; until then
// the program says so plainly and leaves without error.
int main(int, char**) {
  std::printf("%s: there is nothing to play yet. The game's start-up arrives in a later build.\n",
              edition_name());
  return 0;
}
