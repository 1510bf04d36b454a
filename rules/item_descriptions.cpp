/*
 * Builds an item's mouseover description one line at a time into the shared mouseover box.
 * describe_item writes the name, a value/weight/amount line, flavour text, requirement lines,
 * armour, the bonus lines of each stat code, the ability as the ability engine describes it, and
 * the enhancement line. describe_item_hover moves the window-relative rect to screen coordinates
 * and returns false unless the mouse is in it and the UI mode allows. When it shows, it resets the
 * box, describes the item and then adds the item worn in the same equipment place as a comparison.
 * fill_item_description_seam hands describe_item_hover to the item cells drawn below the rules.
 */
#include "rules/item_descriptions.h"

#include <cstdio>

#include "render/item_description_seam.h"
#include "rules/ability_engine.h"
#include "rules/ability_targeting.h"
#include "world/settings.h"
#include "world/char_slots.h"
#include "world/creatures.h"
#include "world/equipment.h"
#include "world/items.h"
#include "world/utilities.h"
#include "world/text_libraries.h"
#include "world/mouseover.h"
#include "world/game_window.h"

namespace {

// Guards the index into item_types that type_of uses; both describe_item and the worn-item
// comparison check it before calling type_of.
bool type_ok(const item_record& item) { return item.type >= 0 && item.type < item_type_count; }

const item_type_record& type_of(const item_record& item) { return item_types[item.type]; }

// These varieties are described with "Basic Attack"; variety 19 also picks roster slot 1 when the
// creature's own attack is shown.
bool is_weapon_variety(int16_t v) { return v == 3 || v == 18 || v == 19; }

// Description lines of the item bonus codes 200-229; nullptr where a code has none. Amounts
// marked 5 are shown five times over.
struct bonus_line {
  const char* text;
  int16_t times;
};
// Indexed by code - 200; a nullptr entry writes no line for that code.
constexpr bonus_line bonus_lines[30] = {
    {"%s%% melee damage protection.", 1},
    {"%s to action points.", 1},
    {"%s%% to hit chance.", 5},
    {nullptr, 1},
    {"%s%% to Hostile Effect Resistance.", 1},
    {"%s%% to Energy Resistance.", 1},
    {"%s%% to Fire Resistance.", 1},
    {"%s%% to Poison Resistance.", 1},
    {"%s%% to Acid Resistance.", 1},
    {"%s%% to Curse Resistance.", 1},
    {"%s%% to Mind Effect Resistance.", 1},
    {"%s%% to Cold Resistance.", 1},
    {"%s%% chance to evade attacks.", 5},
    {nullptr, 1},
    {"%s%% less time for abilities to recharge.", 1},
    {"%s%% to melee damage.", 1},
    {"%s%% to magical damage.", 1},
    {"%s%% to blessings/curses you cause.", 1},
    {nullptr, 1},
    {"%s%% to healing.", 1},
    {"%s%% to missile damage.", 1},
    {"%s%% to critical hit chance.", 5},
    {"%s%% chance to parry.", 1},
    {"%s%% chance to riposte.", 1},
    {nullptr, 1},
    {nullptr, 1},
    {nullptr, 1},
    {nullptr, 1},
    {nullptr, 1},
    {nullptr, 1},
};

// Enhancements 1-10: the line on a weapon, on anything else, and the forge material's lines
// (printed as plain text: the material lines hold a lone percent sign).
struct enhancement_text {
  const char* weapon;
  const char* other;
  const char* material1;
  const char* material2;
};
// Indexed by enhancement - 1 for an item's enhancement 1-10, and by code - 230 for the forge
// material codes 230-239.
constexpr enhancement_text enhancement_texts[10] = {
    {"Enhancement: +3% bonus to hit.", "Enhancement: +3% protection.", "Makes a weapon 3% more likely to hit.",
     "Makes armor provide 3% more protection."},
    {"Enhancement: +2% melee damage.", "Enhancement: +4% physical damage resistance.",
     "When on a weapon, physical attacks do more damage.",
     "Makes armor provide more protection from physical attacks."},
    {"Enhancement: +2% spell damage", "Enhancement: +4% magical/elemental resistance.",
     "When on a weapon, magical attacks do more damage.", "Makes armor provide more protection from magical attacks."},
    {"Enhancement: +5% to blesses/curses.", "Enhancement: +5% curse/acid/poison resistance.",
     "When on a weapon, curses are more effective.",
     "Makes armor provide more protection from curses, acid, and poison."},
    {"Enhancement: +3% critical chance.", "Enhancement: +5% harder to hit.",
     "Makes your attacks more likely to do critical damage.", "When on armor, makes you harder to hit."},
    {"Enhancement: +1 to Strength.", "Enhancement: +1 to Strength.", "When on an item, increases your Strength.",
     nullptr},
    {"Enhancement: +1 to Dexterity.", "Enhancement: +1 to Dexterity.", "When on an item, increases your Dexterity.",
     nullptr},
    {"Enhancement: +1 to Intelligence.", "Enhancement: +1 to Intelligence.",
     "When on an item, increases your Intelligence.", nullptr},
    {"Enhancement: +1 to Endurance.", "Enhancement: +1 to Endurance.", "When on an item, increases your Endurance.",
     nullptr},
    {"Enhancement: +4% all damage.", "Enhancement: +4% resistance to all hostile magic.",
     "Makes all attacks do more damage.", "Makes armor provide much more magic resistance."},
};

// Indexed by the class number k (0-4) given to class_rule; in add_requirement_lines rule 2 picks
// the "required" line and rule 1 the "can't use" line.
const char* const class_names_required[5] = {"Duelist required.", "Stalker required.", "Shaman required.",
                                             "Sorcerer required.", "Artificer required."};
const char* const class_names_forbidden[5] = {"Duelists can't use.", "Stalkers can't use.", "Shamans can't use.",
                                              "Sorcerer can't use.", "Artificers can't use."};

// The sign is written apart from the number, so the format's %s gets "+7" or "-7" and the format's
// own text stays as written.
void add_signed_amount_line(const char* format, int32_t amount) {
  char sign_text[16];
  std::snprintf(sign_text, sizeof sign_text, amount < 0 ? "-%d" : "+%d", amount < 0 ? -amount : amount);
  char line[160];
  std::snprintf(line, sizeof line, format, sign_text);
  add_mouseover_line(line);
}

// Three code ranges: below stat_count a stat named from text library 1, 200-229 from bonus_lines,
// 230-239 the forge material lines; any other code writes nothing.
void add_bonus_lines(int16_t code, int16_t amount) {
  if (code >= 0 && code < stat_count) {
    char stat_name[64];
    get_text_library_string(stat_name, sizeof stat_name, 1, code);
    char sign_text[16];
    std::snprintf(sign_text, sizeof sign_text, amount < 0 ? "-%d" : "+%d", amount < 0 ? -amount : amount);
    char line[160];
    std::snprintf(line, sizeof line, "%s to %s.", sign_text, stat_name);
    add_mouseover_line(line);
  } else if (code >= 200 && code <= 229) {
    const bonus_line& b = bonus_lines[code - 200];
    // Multiplied by the entry's times before printing, e.g. code 202 with amount 3 prints "+15% to
    // hit chance."
    if (b.text) add_signed_amount_line(b.text, static_cast<int32_t>(amount) * b.times);
  } else if (code >= 230 && code <= 239) {
    const enhancement_text& e = enhancement_texts[code - 230];
    add_mouseover_line("Combine this with a weapon or piece of armor in an enchanted forge.");
    add_mouseover_line(e.material1);
    if (e.material2) add_mouseover_line(e.material2);
  }
}

// Every line written here is coloured with colour 1 by colour_last. Minima of 0 or less are
// skipped.
void add_requirement_lines(const item_type_record& t) {
  auto colour_last = [] { set_mouseover_line_color(1); };
  add_mouseover_line("Can't equip this item.");
  colour_last();
  const struct {
    const char* label;
    int16_t value;
  } minima[3] = {
      {"Minimum Strength: ", t.min_str}, {"Minimum Dexterity: ", t.min_dex}, {"Minimum Intelligence: ", t.min_int}};
  for (const auto& m : minima) {
    if (m.value <= 0) continue;
    char line[64];
    std::snprintf(line, sizeof line, "%s%d.", m.label, m.value);
    add_mouseover_line(line);
    colour_last();
  }
  // The first class that requires the item writes its one line and ends the list, so "can't use"
  // lines appear only when no class is required.
  for (int k = 0; k < 5; ++k) {
    if (class_rule(t, k) == 2) {
      add_mouseover_line(class_names_required[k]);
      colour_last();
      return;
    }
  }
  for (int k = 0; k < 5; ++k) {
    if (class_rule(t, k) == 1) {
      add_mouseover_line(class_names_forbidden[k]);
      colour_last();
    }
  }
}

}  // namespace

namespace {
// The lines of an item's ability as the ability engine describes it, loaded with the ability,
// the item (as the weapon, for a weapon) and the creature when it could use it. The engine is
// left idle again; a locked engine is in use and is not touched.
void describe_item_ability(int16_t ability, item_record& item, bool weapon, int16_t creature, int16_t colour) {
  // A locked engine is left alone and no ability lines are written.
  if (abil_is_locked()) return;
  // Reset before loading so nothing of an earlier ability mixes in, and again afterwards so the
  // engine is idle.
  abil_reset();
  // Without an active or usable creature no user is set on the engine.
  if (char_is_active(creature) || char_is_usable(creature)) abil_set_user(creature);
  abil_set_abil_num(ability);
  if (weapon) {
    abil_set_weapon(item);
    // Same roster slot choice as the "Basic Attack" lookup in describe_item.
    abil_set_roster_slot(item_types[item.type].variety == 19 ? 1 : 0);
  } else {
    abil_set_item(item);
  }
  abil_place_in_mouseover(false, true, colour);
  abil_reset();
}
}  // namespace

void describe_item(const item_record& original, bool show_requirements, int16_t creature, int16_t colour) {
  if (!type_ok(original)) return;
  // Work on a copy: the charge rule below must not change the item being described.
  item_record item = original;
  const item_type_record& t = type_of(item);

  add_mouseover_line(t.name);
  set_mouseover_line_color(colour);
  add_mouseover_spacer(2);
  set_mouseover_indent(12);

  // The value is shown only when the item can be sold for more than 0.
  char value_text[32] = "";
  if (get_item_sell_price(item) > 0) std::snprintf(value_text, sizeof value_text, "Value: %d.", get_item_value(item));
  char weight_text[40] = "";
  const int16_t w = get_item_weight(item);
  // Weight is in tenths of a pound: 30 gives "Weight: 3 lbs.", 25 gives "Weight: 2.5 lbs."; 10 or
  // less writes no weight.
  if (w >= 11) {
    if (w % 10 == 0)
      std::snprintf(weight_text, sizeof weight_text, "Weight: %d lbs.", w / 10);
    else
      std::snprintf(weight_text, sizeof weight_text, "Weight: %d.%d lbs.", w / 10, w % 10);
  }
  // A type without charges shows no amount or charges, which is why a copy is changed.
  if (t.charges == 0) item.amount = 0;
  char line[128];
  // Three cases: an amount with no ability gives "Amount: 5.", an amount with an ability gives
  // "Charges: 5.", otherwise only value and weight.
  if (item.amount > 0 && t.ability < 0)
    std::snprintf(line, sizeof line, "%s %s Amount: %d.", value_text, weight_text, item.amount);
  else if (item.amount < 1 || t.ability < 0)
    std::snprintf(line, sizeof line, "%s %s", value_text, weight_text);
  else
    std::snprintf(line, sizeof line, "%s %s Charges: %d.", value_text, weight_text, item.amount);
  // An item with no value, no weight and no amount gets no such line at all.
  if (value_text[0] || weight_text[0] || item.amount > 0) add_mouseover_line(line);

  char flavor[128];
  get_item_flavor_text(item, flavor, sizeof flavor);
  add_mouseover_line(flavor);

  // In the shop requirements are always weighed, whatever the caller asked.
  const bool requirements = show_requirements || ui_mode == ui_mode_shop;
  const bool usable = char_is_usable(creature);
  // Requirement lines appear only for a usable creature that cannot use the item.
  if (requirements && usable && !char_can_use_item(item, creature, true)) add_requirement_lines(t);

  if (t.protection > 0) {
    std::snprintf(line, sizeof line, "Armor: +%d%%", t.protection);
    add_mouseover_line(line);
  }
  if (t.abil_work_in_pack > 0) add_mouseover_line("Charm: Works while in pack.");

  // Up to four bonuses; a negative code marks an empty entry.
  for (int k = 0; k < 4; ++k)
    if (t.stats_to_affect[k] >= 0) add_bonus_lines(t.stats_to_affect[k], t.stats_addition[k]);

  if (t.ability >= 0) {
    set_mouseover_indent(0);
    const bool weapon = is_weapon_variety(t.variety);
    int16_t shown = t.ability;
    // When the creature could wield the weapon, the attack shown is its own slot ability (roster
    // slot 1 for variety 19), described as its weapon, not the type's ability.
    const bool as_weapon = weapon && requirements && usable && char_can_use_item(item, creature, false);
    if (as_weapon) shown = get_char_slot_abil(creatures[creature], t.variety == 19 ? 1 : 0);
    // An ability number out of range writes an empty name and skips the engine description.
    const char* name = shown >= 0 && shown < num_abilities ? abilities[shown].name : "";
    std::snprintf(line, sizeof line, weapon ? "Basic Attack: %s" : "Ability: %s", name);
    add_mouseover_line(line);
    set_mouseover_indent(8);
    if (shown >= 0 && shown < num_abilities) describe_item_ability(shown, item, as_weapon, creature, colour);
  }

  if (item.enhancement >= 1 && item.enhancement <= 10) {
    const enhancement_text& e = enhancement_texts[item.enhancement - 1];
    // Varieties 3 and 18 take the weapon text; every other item, variety 19 included, takes the
    // other text.
    add_mouseover_line(t.variety == 3 || t.variety == 18 ? e.weapon : e.other);
  }
  // Back to the body indent whatever the ability lines left, so that what follows (the
  // "Currently Using:" comparison) lines up the same for every item.
  set_mouseover_indent(12);
}

bool describe_item_hover(const item_record& item, point window_origin, const short_rect& rect, bool show_requirements,
                         int16_t creature, int16_t side) {
  return describe_item_hover(item, window_origin, rect, show_requirements, creature, side, nullptr);
}

bool describe_item_hover(const item_record& item, point window_origin, const short_rect& rect, bool show_requirements,
                         int16_t creature, int16_t side, const char* own_line) {
  // False means nothing was written: the engine is busy or the UI mode is not idle, inventory or
  // shop.
  if (abil_is_locked()) return false;
  if (ui_mode != ui_mode_idle && ui_mode != ui_mode_inventory && ui_mode != ui_mode_shop) return false;
  // Rect coordinates are relative to the window, so each edge is shifted by the origin, e.g. left
  // 10 with origin x 200 becomes 210.
  short_rect r = rect;
  r.left = static_cast<int16_t>(r.left + window_origin.x);
  r.right = static_cast<int16_t>(r.right + window_origin.x);
  r.top = static_cast<int16_t>(r.top + window_origin.y);
  r.bottom = static_cast<int16_t>(r.bottom + window_origin.y);
  if (!mouse_in_rect(r)) return false;
  // The box is 280 wide with the text size setting on, else 230.
  reset_mouseover(&r, side, settings.words[sw_text_size] != 0 ? 280 : 230);
  describe_item(item, show_requirements, creature, 0);
  // Said of the hovered item, so it stands with its description: below the comparison it read
  // as said of the item worn.
  if (own_line != nullptr) add_mouseover_line(own_line);
  // The comparison needs a creature in a used slot and an equipment place for the item's variety;
  // a negative place means none.
  if (char_slot_used(creature)) {
    const int16_t slot = get_variety_equip_slot(get_item_variety(item));
    if (slot >= 0) {
      const item_record& worn = creatures[creature].items[slot];
      // The item worn in that place, unless it is the one hovered: an equipped item compared
      // with itself said the same thing twice under "Currently Using:".
      if (type_ok(worn) && get_item_variety(worn) != 21 && &worn != &item) {
        add_mouseover_spacer(4);
        add_mouseover_line("Currently Using:");
        set_mouseover_line_color(3);
        add_mouseover_spacer(2);
        describe_item(worn, show_requirements, creature, 4);
      }
    }
  }
  // True once the description, and any comparison, is in the box.
  return true;
}

// Only describe_hover is named; the seam's other members take their default initializers.
void fill_item_description_seam() { item_description_seam = {.describe_hover = describe_item_hover}; }
