#pragma once
// What an author can put in a zone record that the game would misread: things placed off the
// map or on a layer the zone does not have, types past their tables, codes out of their range,
// rectangles given right to left. The campaign builder refuses a zone with any of these, and
// the data checker reads the built file and reports them, so both hold the same rules.
#include <string>
#include <vector>

#include "world/zone.h"

// Each fault as one line naming the place in the record ("layer 0 special rectangle 3: ...").
// Entry points are held to layer 0's bounds, where the travel map brings the party in.
std::vector<std::string> find_zone_record_faults(const zone_record& zone);
// Why the party cannot be placed at entry point `entry` (0-3) on `layer` (0 or 1): its tile lies
// outside the layer's bounds. Empty when it can, or when the point is off the map (a fault of
// its own).
std::string entry_point_fault(const zone_record& zone, int layer, int entry);
