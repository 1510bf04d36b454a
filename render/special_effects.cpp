/*
 * Holds the effect pool and resets records to free, with no owner.
 */
#include "render/special_effects.h"

#include <cstring>

sfx_record sfx_table[sfx_slots];

void init_sfx(sfx_record& s) {
  std::memset(&s, 0, sizeof s);
  // Zeroed type 0 would count as an in-use effect; -1 marks free.
  s.type = -1;
  s.owner = -1;
}

void construct_sfx_tables() {
  for (sfx_record& s : sfx_table) init_sfx(s);
}
