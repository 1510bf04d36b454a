#include "render/markers.h"

#include <cstring>

marker_record marker_table[marker_slots];

void init_marker(marker_record& m) {
  std::memset(&m, 0, sizeof m);
  m.type = -1;
  m.owner = -1;
}

void construct_marker_tables() {
  for (marker_record& m : marker_table) init_marker(m);
}
