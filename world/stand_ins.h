#pragma once
// What is left of the operations other modules called before their owners were written: only
// the list the old stand-in screens wrote their calls into, which some tests still read.
#include <string>
#include <vector>

#include "world/blockage.h"   // the blockage tests its callers used to find here
#include "world/map_body.h"
#include "world/tile_maps.h"  // and the tile-map queries

extern std::vector<std::string> stand_in_ui_calls;
