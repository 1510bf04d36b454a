/*
 * Sets up creatures and items for tests on top of the global world tables. make_creature resets a
 * slot, gives it a type and role, and runs the type and ability set-up. place_creature adds a
 * position, an attitude and no target. make_item returns a constructed item by value.
 */
#include "support/world_fixtures.h"

#include "script/global_tables.h"
#include "world/map_body.h"
#include "world/party_record.h"

namespace test_support {

void reset_world() { construct_global_tables(); }

creature_record& make_creature(int16_t slot, int16_t type, int16_t role) {
  creature_record& c = creatures[slot];
  reset_char(c);
  c.slot = slot;
  c.type = type;
  c.role = role;
  // The layer is copied from the party before the type set-up runs.
  c.body.layer = party.current_layer;
  init_char_from_type(c, true);
  init_char_abilities(c);
  // Slots below party_slots are marked present in the party.
  if (slot < party_slots) c.presence = 2;
  return c;
}

creature_record& place_creature(int16_t slot, int32_t x, int32_t y, int16_t attitude, int16_t type) {
  creature_record& c = make_creature(slot, type);
  c.attitude = attitude;
  // The coordinates are narrowed to int16_t, and the footprint is 64 by 64.
  place_map_body(c.body, static_cast<int16_t>(x), static_cast<int16_t>(y), 64, 64, 0, 0);
  c.target = -1;
  return c;
}

item_record make_item(int16_t type, int16_t amount) {
  item_record item;
  construct_item_record(item);
  item.type = type;
  item.amount = amount;
  return item;
}

}  // namespace test_support
