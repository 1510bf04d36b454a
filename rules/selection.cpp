/*
 * Keeps the selection list selection_slots, in which -1 marks a free entry: select_char fills the
 * first free entry, remove_selection_entry shifts the later entries down, and prune_selection
 * drops entries that may no longer be selected. set_pc_inactive changes a party member's flag and
 * then prunes, and set_ui_mode takes a non-idle mode only while the list holds a controllable
 * creature.
 */
#include "rules/selection.h"

#include <algorithm>

#include "world/char_slots.h"
#include "rules/combat.h"
#include "rules/targets.h"
#include "world/creatures.h"
#include "world/message_log.h"
#include "world/party_record.h"
#include "world/utilities.h"

namespace {

bool in_creature_range(int16_t who) { return who >= 0 && who < creature_slots; }

}  // namespace

int16_t count_selection() {
  return static_cast<int16_t>(
      std::count_if(std::begin(selection_slots), std::end(selection_slots), [](int16_t s) { return s >= 0; }));
}

void clear_selection() { std::fill(std::begin(selection_slots), std::end(selection_slots), int16_t{-1}); }

void select_char(int16_t slot) {
  // A slot outside the creature range, one already listed, or one not under the player's control
  // is refused without a word.
  if (!in_creature_range(slot) || char_is_selected(slot) || !char_is_player_controlled(slot)) return;
  if (slot < party_slots && creatures[slot].inactive >= 1) return;
  if (!char_is_active(slot)) return;
  for (int16_t& s : selection_slots) {
    if (s >= 0) continue;
    s = slot;
    if (get_flag(sdf_row_hints, 0) == 0) set_flag(sdf_row_hints, 0, 1);
    return;
  }
}

void set_pc_inactive(int16_t slot, int16_t flag) {
  if (slot < 0 || slot >= party_slots || !char_is_active(slot)) return;
  creature_record& c = creatures[slot];
  // Logged only when the flag crosses between zero and nonzero: 0 to 2 logs "is now inactive",
  // while 2 to 1 logs nothing.
  if ((c.inactive != 0) != (flag != 0))
    add_log_line_parts(c.name, flag ? " is now inactive." : " is active again.", "", "", -1, "", 0);
  c.inactive = flag;
  prune_selection();
}

void remove_selection_entry(int16_t n) {
  if (n < 0 || n >= selection_size) return;
  // Example: [3, 5, 7, -1] with n = 1 becomes [3, 7, -1, -1].
  std::copy(selection_slots + n + 1, selection_slots + selection_size, selection_slots + n);
  selection_slots[selection_size - 1] = -1;
}

bool selection_has_controllable() {
  for (int16_t s : selection_slots)
    if (s >= 0 && char_is_player_controlled(s)) return true;
  return false;
}

void prune_selection() {
  // n stays put after a removal, because the next entry has moved into place n.
  for (int16_t n = 0; n < selection_size;) {
    const int16_t s = selection_slots[n];
    if (s >= 0 && (!in_creature_range(s) || char_cannot_be_selected(creatures[s])))
      remove_selection_entry(n);
    else
      ++n;
  }
  // The second pass runs only when a controllable creature remains, so a selection of uncontrolled
  // creatures alone is kept.
  if (!selection_has_controllable()) return;
  for (int16_t n = 0; n < selection_size;) {
    const int16_t s = selection_slots[n];
    if (s >= 0 && !char_is_player_controlled(s))
      remove_selection_entry(n);
    else
      ++n;
  }
}

void select_party(int16_t centre) {
  clear_selection();
  bool centred = false;
  for (int16_t s = 0; s < creature_slots; ++s) {
    if (!char_ok(creatures[s]) || !char_is_player_controlled(s)) continue;
    if (centre && !centred && s < party_slots) {
      center_view_on_char(s);
      centred = true;
    }
    select_char(s);
  }
}

void set_ui_mode(int16_t mode) {
  if (mode == ui_mode_idle || selection_has_controllable()) ui_mode = mode;
}
