// The argument tests and refusal lines of the command tables (see script/script_commands.h).
#include "script/script_commands.h"

#include <algorithm>

#include "script/script_errors.h"
#include "script/script_world.h"
#include "world/creatures.h"
#include "world/map_body.h"
#include "world/map_objects.h"
#include "world/party_record.h"
#include "world/text_libraries.h"
#include "world/zone.h"

static_assert(sizeof(creature_record::memory_cells) == memory_cell_count * sizeof(int16_t) &&
              sizeof(map_object_record::memory_cells) == memory_cell_count * sizeof(int16_t));

namespace {

// Scripts name creature group g as 1000 + g, and object slot s, as a who-id, 1000 + s.
constexpr int group_base = 1000;
// The codex keeps one flag per entry in this row, and each entry's subject every tenth string
// of its library.
constexpr int codex_flag_row = 101;
constexpr int codex_strings_per_entry = 10;

bool creature_slot(int v) { return creature_slot_in_range(v); }
bool object_slot(int v) { return object_slot_in_range(v); }
bool group_number(int v) { return v >= group_base && v - group_base < num_creature_groups; }

// The zones a script may send the party to: those the campaign holds, or, before any campaign
// is read, every zone the party record keeps.
int zones_to_go_to() {
  const int held = campaign_header.zone_count;
  return held >= 1 ? std::min(held, num_zones) : num_zones;
}

}  // namespace

bool special_argument_refused(const argument_check& c, int16_t kind, const argument_cell* values) {
  const int v = values[c.arg];
  const bool creature_owner = kind == script_kind_creature;
  const bool object_owner = kind == script_kind_object;
  switch (c.test) {
    case value_test::none: return false;
    case value_test::range: return v < c.low || v > c.high;
    case value_test::flag: return !flag_in_range(v, values[c.arg + 1]);
    case value_test::tile: {
      const int y = values[c.arg + 1];
      return v < 0 || v >= zone_tiles || y < 0 || y >= zone_tiles;
    }
    case value_test::campaign_zone: return v < 0 || v >= zones_to_go_to();
    case value_test::codex_entry:
      return !flag_in_range(codex_flag_row, v) || v * codex_strings_per_entry >= text_library_string_count;
    case value_test::character:
      if (v >= group_base) return !group_number(v);
      return v == -1 ? !creature_owner : !creature_slot(v);
    case value_test::creature_or_owner: return v == -1 ? !creature_owner : !creature_slot(v);
    case value_test::creature_or_negative_owner: return v < 0 ? !creature_owner : !creature_slot(v);
    case value_test::object_or_owner: return v == -1 ? !object_owner : !object_slot(v);
    case value_test::object_or_negative_owner: return v < 0 ? !object_owner : !object_slot(v);
    case value_test::target: return v != -1 && !creature_slot(v) && !group_number(v);
    case value_test::who_or_negative: return v >= 0 && !creature_slot(v) && !object_slot(v - first_object_who);
    case value_test::negative_needs_owner: return v < 0 && !creature_owner && !object_owner;
    case value_test::actor:
      if (v >= group_base) return false;
      return v < 0 ? !creature_owner : !creature_slot(v);
    case value_test::actor_in_groups:
      if (v >= group_base) return !group_number(v);
      return v < 0 ? !creature_owner : !creature_slot(v);
    case value_test::creature_or_group: return v < group_base && !creature_slot(v);
    case value_test::creature_owner_or_group:
      if (v >= group_base) return false;
      return v == -1 ? !creature_owner : !creature_slot(v);
  }
  return false;
}

int checked_argument_count(const argument_check& c) {
  return c.test == value_test::flag || c.test == value_test::tile ? 2 : 1;
}

refusal_line compose_refusal(const argument_check& c, const char* script, int line, const argument_cell* values,
                             const char* call_error) {
  const std::string name = script != nullptr ? script : "";
  const std::string at = std::to_string(line) + ".";
  const char* what = c.what != nullptr ? c.what : "";
  // A flag or a tile is shown as its two numbers in one: row (or x) x 1000 + column (or y).
  const int32_t shown = checked_argument_count(c) == 2 ? values[c.arg] * 1000 + values[c.arg + 1] : values[c.arg];
  switch (c.style) {
    case refusal_style::call_error: return {name + call_error + at, log_normal, true};
    case refusal_style::out_of_range: return {name + " Error: " + what + " out of range in line " + at, log_red, true};
    case refusal_style::bad_value:
      return {name + " Error: Bad " + what + " " + std::to_string(shown) + " in line " + at, log_red, true};
    case refusal_style::logged:
    case refusal_style::shown: return {what, log_red, false};
    case refusal_style::logged_value:
      return {std::string("Error: ") + what + " " + std::to_string(shown) + " out of range.", log_red, false};
    case refusal_style::unflagged_line: return {name + what + at, log_normal, true};
  }
  return {};
}
