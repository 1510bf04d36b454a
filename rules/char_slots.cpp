#include "rules/char_slots.h"

#include "world/creatures.h"
#include "world/party_record.h"

namespace {
bool slot_in_range(int16_t n) { return n >= 0 && n < creature_slots; }
}  // namespace

bool char_is_active(int16_t n) {
  if (!slot_in_range(n) || creatures[n].type < 0) return false;
  if (n < party_slots) return creatures[n].health >= 0 && creatures[n].presence == 2;
  return true;
}

bool char_is_present(int16_t n) {
  if (!slot_in_range(n) || !char_on_current_layer(creatures[n])) return false;
  return n >= party_slots || creatures[n].health >= 0;
}

bool char_slot_used(int16_t n) { return slot_in_range(n) && creatures[n].type >= 0; }

bool char_is_usable(int16_t n) {
  if (party.party_only_mode == 0) return char_is_active(n);
  // In this script-set mode only the party counts, standing or not.
  return slot_in_range(n) && n < party_slots && creatures[n].type >= 0 &&
         (creatures[n].presence == 0 || creatures[n].presence == 2);
}

int16_t get_first_pc() {
  for (int16_t n = 0; n < party_slots; ++n)
    if (char_ok(creatures[n])) return n;
  return -1;
}

int16_t get_main_pc() {
  for (int16_t n = 0; n < party_slots; ++n)
    if (char_ok(creatures[n]) && creatures[n].role >= 0 && creatures[n].role <= 9) return n;
  return -1;
}

int16_t get_highest_stat(int16_t stat, int16_t* out_slot) {
  int16_t best = 0;
  int16_t best_slot = -1;
  for (int16_t n = 0; n < party_slots; ++n) {
    if (!char_is_active(n)) continue;
    const int16_t v = get_stat(creatures[n], stat);
    if (v > 0 && v > best) {
      best = v;
      best_slot = n;
    }
  }
  if (best_slot < 0) best_slot = get_first_pc();
  if (out_slot) *out_slot = best_slot;
  return best;
}
