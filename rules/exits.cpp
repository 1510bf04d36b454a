#include "rules/exits.h"

#include <cstdint>

#include "world/char_slots.h"
#include "rules/combat.h"
#include "rules/medals.h"
#include "world/settings.h"
#include "world/coordinates.h"
#include "world/party_record.h"
#include "render/sfx.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"
#include "rules/summoning.h"

namespace {

constexpr int16_t revive_percent = 10;

// Bit k set: exit k of the zone is never recorded as found. A row for every zone a campaign
// can hold; zones past 15 record every exit.
constexpr uint8_t exit_not_recorded_bits[num_zones] = {
    0xF, 0xF, 0xF, 0, 0,  // zones 0-4: the first three keep all four exits unrecorded
    0x2, 0,   0,   0, 0,  // zone 5: exit 1
    0x2, 0,   0,   0, 0,  // zone 10: exit 1
    0x8, 0,   0,   0, 0,  // zone 15: exit 3
};

uint8_t exit_bit(int16_t exit) { return static_cast<uint8_t>(1u << exit); }

}  // namespace

bool exit_not_recorded(int16_t zone, int16_t exit) {
  if (zone < 0 || zone >= num_zones || exit < 0 || exit >= exits_per_zone) return true;
  return (exit_not_recorded_bits[zone] & exit_bit(exit)) != 0;
}

void detect_exits() {
  check_medals();
  if (is_exploring() && !hostile_in_view()) revive_char(revive_percent);

  // The zone and layer come back from saves: index nothing with a bad one.
  const int16_t zone = party.current_zone;
  if (current_zone_layer() != 0 || zone < 0 || zone >= num_zones) return;
  for (int16_t k = 0; k < exits_per_zone; ++k) {
    const point tile = current_zone_record.entry_points[k];
    if (!tile_in_range(tile.x, tile.y) || exit_not_recorded(zone, k)) continue;
    if (!tile_is_explored(tile.x, tile.y) || (party.exits_found[zone] & exit_bit(k)) != 0) continue;
    party.exits_found[zone] = static_cast<uint8_t>(party.exits_found[zone] | exit_bit(k));
    run_text_on_char(get_main_pc(), "Exit Located.", 0);
  }
}
