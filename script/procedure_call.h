#pragma once
// One procedure call as its handler sees it: the script, the line, the arguments, and whether
// the script's run ends after the statement. The dispatcher has already held the arguments to
// the procedure's row (their kinds, the script kinds served, every range the row names), so a
// handler reads them as they are; what it must still find out in play (the owner's body, who
// stands in a group) it asks here.
#include <cstdint>
#include <string>

#include "rules/groups.h"
#include "script/interpreter.h"
#include "world/creatures.h"
#include "world/map_objects.h"
#include "world/party_record.h"

struct procedure_call {
  script_record& r;
  int line;
  const procedure_args& a;
  bool ends = false;

  int16_t n(int i) const { return static_cast<int16_t>(a.values[i]); }
  // The text of string argument i: a literal, or a string variable (empty when it has none).
  std::string text(int i) const;

  // " Error: Procedure call error in line " against the script, which is flagged; the run ends.
  // For what only play can tell (an owner out of its table).
  void call_error();

  // The owner creature of a creature script, the owner object of an object script; -1 elsewhere.
  int16_t owner_creature() const;
  int16_t owner_object() const;
  // The owner's map body in creature and object scripts; null elsewhere.
  const map_body* owner_body() const;
  // The owner's who-id: its creature slot, or its object slot + 1000.
  int16_t owner_who() const;

  // Argument i as a creature (-1 the owner creature) or a map object (-1, or with any_negative
  // any negative number, the owner object); -1, after the call error, when it names none.
  int creature(int i);
  int object(int i, bool any_negative = false);

  // Applies act(slot, creature) to the character argument 0: -1 the owner, 0-229 a slot, and
  // 1000 + g each standing member of group g in member order.
  template <class F>
  void for_each_char(F&& act) {
    const int v = n(0);
    if (v >= 1000) {
      const int group = v - 1000;
      if (group >= num_creature_groups) return call_error();
      for (int16_t m = 0; m < creature_group_size; ++m) {
        const int16_t slot = get_group_member(static_cast<int16_t>(group), m);
        if (slot >= 0) act(slot, creatures[slot]);
      }
      return;
    }
    const int slot = creature(0);
    if (slot >= 0) act(static_cast<int16_t>(slot), creatures[slot]);
  }
};

// Opens a conversation at the node with the tag from a script (begin_talk_mode, talk_no_exit),
// and the run ends.
void open_talk_from_script(procedure_call& c, int16_t tag, int16_t no_exit);

// The handler of the procedures that only set one value of each creature the character
// argument names to the second argument (set_courage, set_walk_speed, ...).
template <int16_t creature_record::*Field>
void set_creature_value(procedure_call& c) {
  c.for_each_char([&](int16_t, creature_record& cr) { cr.*Field = c.n(1); });
}
// The same for a value the creature's maximum health rests on (change_max_health,
// set_boss_level): the maxima are worked out again and the creature's health filled to its new
// maximum.
template <int16_t creature_record::*Field>
void set_creature_value_and_heal(procedure_call& c) {
  c.for_each_char([&](int16_t, creature_record& cr) {
    cr.*Field = c.n(1);
    recalc_char_maxima(cr);
    cr.health = cr.max_health;
  });
}
