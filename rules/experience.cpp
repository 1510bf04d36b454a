/*
 * Converts between levels and experience totals, awards scaled experience to the main character,
 * levels up party members whose totals pass the next threshold, and checks whether a creature may
 * use an ability slot. award_party_xp calls level_up_char repeatedly, and level_up_char reaches
 * the hint display only through hint_seam. Refusals go to the red log, and can also be copied into
 * a caller's text buffer.
 */
#include "rules/experience.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "render/effect_drawing.h"
#include "render/sfx.h"
#include "world/sound.h"
#include "rules/health.h"
#include "world/char_slots.h"
#include "rules/movement.h"
#include "world/message_log.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "rules/hint_seam.h"
#include "world/window_slots.h"

// Constant-initialized, so the table holds its defaults before any dynamic initializer could call
// through it.
constinit hint_seam_table hint_seam;

namespace {

// The minimum training in the linked skill each roster slot asks: the basic and first slots
// none, the paired slots 10-29 alternately 1 and 6, the scarabs' none.
int16_t slot_min_skill(int16_t slot) {
  if (slot >= 6 && slot <= 9) return 1;
  if (slot >= 10 && slot <= 11) return 6;
  if (slot >= 12 && slot <= 29) return slot % 2 == 0 ? 1 : 6;
  return 0;
}

// Logs in red only when show is set; when a buffer with a positive size is given, the reason is
// copied into it, cut to size-1 characters and terminated.
void refuse(const std::string& reason, bool show, char* text, int size) {
  if (show) print_message(reason.c_str(), log_kind_red);
  if (text && size > 0) std::snprintf(text, static_cast<size_t>(size), "%s", reason.c_str());
}

// The main character for experience: the last party slot whose role is 0-9.
int16_t xp_main_char() {
  // Later matches overwrite found, so the highest qualifying slot wins; the result is -1 when none
  // qualifies.
  int16_t found = -1;
  for (int16_t n = 0; n < party_slots; ++n)
    if (creatures[n].type >= 0 && creatures[n].role >= 0 && creatures[n].role <= 9) found = n;
  return found;
}

}  // namespace

int32_t get_level_xp(int16_t level) {
  // Each level past 1 costs 1300, plus 100 more per level from 5, 10 and 15, 200 from 20 and 300
  // from 25. Level 5: 4*1300 + 100 = 5300; level 10: 11700 + 600 + 100 = 12400.
  if (level <= 1) return 0;
  const int32_t l = level;
  int32_t xp = (l - 1) * 1300;
  if (l >= 5) xp += 100 * (l - 4);
  if (l >= 10) xp += 100 * (l - 9);
  if (l >= 15) xp += 100 * (l - 14);
  if (l >= 20) xp += 200 * (l - 19);
  if (l >= 25) xp += 300 * (l - 24);
  return xp;
}

int16_t get_xp_level(int32_t xp) {
  int16_t level = 1;
  while (level < max_char_level + 1 && xp >= get_level_xp(static_cast<int16_t>(level + 1))) ++level;
  return level;
}

void award_party_xp(int16_t amount, int16_t source_level, bool show) {
  const int16_t main_pc = xp_main_char();
  if (main_pc < 0) {
    add_log_line("Experience Error: No main pc found!", log_kind_red);
    return;
  }
  creature_record& m = creatures[main_pc];
  // A main character of level 0 (a damaged save) counts as level 1.
  const int32_t level = std::max<int16_t>(1, m.level);
  int32_t a = amount;
  if (source_level > 0 && source_level != level) {
    // The award scales by the source level over the main character's level, held between 3 and 300
    // percent. With main level 4 and source 6, percent is 150, so a is the amount once plus
    // roll_percent_of(amount, 50) for the remaining 50 percent.
    const int32_t percent = std::clamp<int32_t>(source_level * 100 / level, 3, 300);
    a = a * (percent / 100) + roll_percent_of(amount, static_cast<int16_t>(percent % 100));
  }
  // Read as unsigned so totals above 32767 compare correctly; once the total is at or past
  // max_xp_total, nothing is added.
  const int32_t xp = static_cast<uint16_t>(m.xp);
  if (xp < max_xp_total) {
    // Counted in 32 bits and held at what the record's unsigned 16-bit field can keep.
    m.xp = static_cast<int16_t>(static_cast<uint16_t>(std::clamp<int32_t>(xp + a, 0, 65535)));
    if (show && char_is_active(main_pc) && a > 0) run_text_on_char(main_pc, ("XP +" + std::to_string(a)).c_str(), 4);
  }
  for (int16_t n = 0; n < party_slots; ++n) {
    creature_record& c = creatures[n];
    if (c.type < 0 || c.role < 0 || c.role > 14) continue;
    // Each party slot with role 0-14 rises as many levels as its total strictly passes. The break
    // ends the loop when level_up_char leaves the level unchanged (not a player character, or
    // level 30), which would otherwise spin forever.
    while (c.level < max_char_level && c.level >= 0 &&
           get_char_xp(c) > get_level_xp(static_cast<int16_t>(c.level + 1))) {
      const int16_t before = c.level;
      level_up_char(c);
      if (c.level == before) break;
    }
  }
}

bool can_use_abil_slot(int16_t c, int16_t slot, bool full, bool show, char* text, int size) {
  // A slot outside 0-39 is always logged, unlike the other refusals, which log only when show is
  // set.
  if (slot < 0 || slot >= 40) {
    add_log_line("Ability num out of range.", log_kind_red);
    return false;
  }
  if (!char_is_present(c)) return false;
  const creature_record& me = creatures[c];
  const int16_t ability = me.abilities[slot].ability;
  if (ability < 0 || ability >= num_abilities) return false;
  const int16_t skill = abilities[ability].skill_ability_linked_to;
  // Only party slots must meet the skill requirement; other creatures skip it.
  if (c < party_slots && skill >= 0 && skill < stat_count && get_stat(me, skill) < slot_min_skill(slot)) {
    refuse("Your skills aren't high enough to use this ability.", show, text, size);
    return false;
  }
  // With full clear, only presence, the ability and the skill are checked; with full set, the
  // cooldown and the vitality cost are checked too.
  if (!full) return true;
  if (me.cooldowns[slot] > 0) {
    char line[80];
    std::snprintf(line, sizeof line, "You can't use this ability for %d more turn(s).", me.cooldowns[slot]);
    refuse(line, show, text, size);
    return false;
  }
  if (me.vitality < abilities[ability].fatigue_cost) {
    refuse("You don't have enough vitality left to use this ability.", show, text, size);
    return false;
  }
  return true;
}

namespace {}  // namespace

void level_up_char(creature_record& c) {
  if (!char_is_pc(c) || c.type < 0 || c.level >= 30) return;
  c.level = static_cast<int16_t>(c.level + 1);
  c.unspent_points = static_cast<int16_t>(c.unspent_points + 1);
  static constexpr int16_t stat_by_level[4] = {2, 3, 0, 1};
  static constexpr const char* gain_text[4] = {"+1 Intelligence", "+1 Endurance", "+1 Strength", "+1 Dexterity"};
  // The gain cycles with the new level: level 5 gives k = 1, which raises stats[3] and shows
  // gain_text[1].
  const int k = ((c.level % 4) + 4) % 4;  // a damaged save may hold a negative level
  c.stats[stat_by_level[k]] = saturate16(c.stats[stat_by_level[k]] + 1);

  if (c.presence == 2 || (char_is_main_pc(c) && char_ok(c))) {
    // Sound 8 is not restarted while it still plays, so several level-ups in one award do not
    // stack it.
    if (!sound_is_playing(8)) play_sound(8);
    char line[96];
    std::snprintf(line, sizeof line, "%s is now level %d!", c.name, c.level);
    add_log_line(line, log_kind_blue);
    run_text_on_char(c.slot, "Level up!", 4);
    run_text_on_char(c.slot, gain_text[k], 4);
    if (char_ok(c)) {
      const short_rect box = get_roster_box(c.slot);
      for (int burst = 0; burst < 2; ++burst) spawn_particles_in_rect(box, 1024, 15, -10, 32, 15, 25, 5);
      // The level gained is what starts the training lesson.
      hint_seam.show(static_cast<int16_t>(20 + c.slot), nullptr, true);
    }
  }
  // Current health and vitality rise by what the maxima gained; a character at 0 health or below
  // gets neither.
  const int16_t old_max_health = c.max_health;
  const int16_t old_max_vitality = c.max_vitality;
  recalc_char_maxima(c);
  if (c.health > 0) {
    heal_char(c.slot, saturate16(c.max_health - old_max_health), false);
    restore_vitality_char(c.slot, saturate16(c.max_vitality - old_max_vitality), false);
  }
}
