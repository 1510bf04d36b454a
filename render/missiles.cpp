#include "render/missiles.h"

#include <cstring>

missile_record missile_table[missile_slots];

void init_missile(missile_record& m) {
  std::memset(&m, 0, sizeof m);
  m.type = -1;
  m.homing_target = -1;
  m.unused_8 = -1;
}

void construct_missile_tables() {
  for (missile_record& m : missile_table) init_missile(m);
}
