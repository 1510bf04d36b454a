#pragma once
// What an author can put in a zone record that the game would misread: things placed off the
// map or on a layer the zone does not have, types past their tables, codes out of their range,
// rectangles given right to left. The campaign builder refuses a zone with any of these, and
// the data checker reads the built file and reports them, so both hold the same rules.
#include <string>
#include <vector>

#include "world/zone.h"

// Each fault as one line naming the place in the record ("layer 0 special rectangle 3: ...").
std::vector<std::string> find_zone_record_faults(const zone_record& zone);
