// Many generated fights played through the real main loop under the fake clock. Each fight has
// its own seed: random creature definitions within the ranges the definition files allow
// (attack poses of 1-8 frames, launch steps 0-15, back and forth or not, every attack type
// including -1, speeds, sizes), random abilities built from the node kinds the definition files
// use, a party and a band of monsters on a small zone with walls and doorways. A simple player
// gives the party's orders.
//
// What every fight must keep:
// - A turn ends: no creature stays the active combatant for more than `turn_pass_limit` passes.
//   A turn holds at most (8000 + 5000 + 8000 bonus) / 1000 = 21 paid actions and 5 idle calls;
//   the longest action is a walk of one cell at the slowest speed (2 units a movement step, 64
//   steps of 32 ms, 2 s) or a pose of 16 frames of 150 ms with its effects (at most 12 slots,
//   each held at most 5 s): 26 actions x 65 s is well under 30 minutes of game time, and a pass
//   is 32 ms (one movement step). A stuck turn shows at once against that bound.
// - A fight ends: from round `peace_round` on the player asks for peace, which ends combat at
//   the end of that round, so a fight lasts at most peace_round + 2 rounds, and a round at most
//   230 turns: `fight_pass_limit` passes in all.
// - At every turn boundary the ability engine is unlocked and no effect is being stepped.
// - No item or coin is made or lost: what the creatures carry and what lies on the floor is the
//   same at the end as at the start (fallen monsters drop their packs on the floor).
// A failing fight prints its seed; a seed that failed once is kept below as a fixed case. No
// frames are drawn. DRUVEL_SOAK_VERBOSE prints how each fight ended, DRUVEL_SOAK_TURN_PASSES
// lowers the turn bound to find a stuck turn sooner.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "rules/ability_engine.h"
#include "rules/ability_targeting.h"
#include "rules/attacks.h"
#include "world/char_slots.h"
#include "rules/combat.h"
#include "rules/main_loop.h"
#include "ui/run_loop.h"
#include "rules/pathfinding.h"
#include "rules/targets.h"
#include "script/instances.h"
#include "support/data_folder.h"
#include "support/fake_clock.h"
#include "support/world_fixtures.h"
#include "ui/hints.h"
#include "world/game_window.h"
#include "ui/windows.h"
#include "world/blockage.h"
#include "world/combat_turn.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/items.h"
#include "world/map_body.h"
#include "world/party_record.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"

namespace {

using test_support::fake_clock;

constexpr int pass_ms = 32;
constexpr int turn_pass_limit = 30 * 60 * 1000 / pass_ms;
int turn_limit() {
  const char* t = std::getenv("DRUVEL_SOAK_TURN_PASSES");
  return t ? std::atoi(t) : turn_pass_limit;
}
constexpr int peace_round = 30;
constexpr long long fight_pass_limit = static_cast<long long>(peace_round + 2) * 230 * turn_pass_limit;
constexpr int16_t first_ability = 10, ability_count = 12;
constexpr int16_t first_type = 1, type_count = 10;
constexpr int16_t weapon_type = 1, bow_type = 2, trinket_type = 3;

// The node kinds of the definition files, each with the effect type range it reads.
struct node_kind {
  int16_t code, effect_low, effect_high;
};
constexpr node_kind node_kinds[] = {
    {0, 0, 8},    {1, 0, 29},  {2, 0, 8},    {3, 0, 29},  {4, 0, 0},   {5, 0, 0},   {8, 0, 0},
    {10, 0, 0},   {20, 0, 0},  {21, 0, 29},  {22, 0, 0},  {23, 0, 0},  {25, 0, 0},  {40, 0, 0},
    {41, 0, 29},  {60, 0, 8},  {61, 0, 29},  {62, 0, 0},  {63, 0, 0},  {80, 0, 8},  {100, 0, 8},
    {101, 0, 29}, {120, 0, 0}, {121, 0, 29}, {122, 0, 0}, {126, 0, 0}, {140, 0, 0}, {161, 0, 0},
};
// Targeting types a creature can aim in a fight.
constexpr int16_t abil_types[] = {0, 0, 1, 2, 2, 3, 4, 5, 10, 11, 21, 22, 23, 24};

const char fighter_script[] =
    "begincreaturescript;\nvariables;\nbody;\n"
    "beginstate init_state; break;\n"
    "beginstate dead_state; break;\n"
    "beginstate start_state; do_attack; break;\n";

struct rng {
  std::mt19937 gen;
  explicit rng(uint32_t seed) : gen(seed) {}
  int16_t in(int lo, int hi) { return static_cast<int16_t>(std::uniform_int_distribution<int>(lo, hi)(gen)); }
  bool chance(int percent) { return in(0, 99) < percent; }
};

// A stone tile: movement and sight blocked.
void wall_tile(int x, int y) { current_zone_map().terrain[x][y] = 4; }

// The fixture zone: a walled court of 40 x 40 tiles split by a wall with two doorways, and a second
// wall with one doorway on the monsters' side.
void build_zone() {
  party.current_zone = 0;
  party.current_layer = 0;
  current_zone_map().bounds = int_rect{0, 0, 40, 40};
  terrain_types[4].block_rect1 = int_rect{0, 0, 256, 256};
  terrain_types[4].blockage_type1 = blockage_both;
  // Walled all round: the court's bounds hold everything the fight can reach.
  for (int k = 0; k < 40; ++k) {
    wall_tile(k, 0);
    wall_tile(k, 39);
    wall_tile(0, k);
    wall_tile(39, k);
  }
  for (int y = 2; y < 38; ++y)
    if (y != 12 && y != 13 && y != 24) wall_tile(16, y);
  for (int x = 20; x < 36; ++x)
    if (x != 27) wall_tile(x, 8);
  std::memset(explored_tiles, 1, sizeof explored_tiles);
  clear_blockage();
  rebuild_blockage(zone_world_area);
  refresh_dirty_blockage();
}

void build_definitions(rng& r) {
  item_types[weapon_type].level = 1;
  item_types[bow_type].level = 1;
  item_types[trinket_type].level = 1;
  for (int16_t a = first_ability; a < first_ability + ability_count; ++a) {
    ability_record& ab = abilities[a];
    ab = ability_record{};
    for (ability_node& n : ab.nodes) reset_ability_node(n);
    std::snprintf(ab.name, sizeof ab.name, "Art %d", a);
    ab.abil_type = abil_types[r.in(0, static_cast<int>(std::size(abil_types)) - 1)];
    ab.attack_type = r.in(-1, 9);
    ab.uses_weapon = r.chance(50) ? 1 : 0;
    ab.range = r.in(1, 8);
    ab.when_use = r.in(0, 18);
    ab.base_cooldown = r.in(0, 3);
    ab.fatigue_cost = r.in(0, 2);
    const int nodes = r.in(1, 4);
    for (int i = 0; i < nodes; ++i) {
      const node_kind& k = node_kinds[r.in(0, static_cast<int>(std::size(node_kinds)) - 1)];
      ability_node& n = ab.nodes[i];
      n.type = k.code;
      n.effect_type = r.in(k.effect_low, k.effect_high);
      n.base_amount = r.in(0, 12);
      n.amount_per_level = r.in(0, 4);
      n.percent_per_level = r.in(0, 10);
      n.effect_range = r.in(0, 3);
      n.probability = r.in(50, 100);
      n.require_hit = r.chance(50) ? 1 : 0;
      n.hold_abil = r.chance(20) ? 1 : 0;
    }
  }
  // The first two are plain blows, so that every fight has something that hurts.
  for (int16_t a : {first_ability, static_cast<int16_t>(first_ability + 1)}) {
    ability_record& ab = abilities[a];
    ab.abil_type = a == first_ability ? 0 : 2;
    ab.when_use = 0;
    ab.nodes[0].type = 0;
    ab.nodes[0].require_hit = 0;
    ab.nodes[0].probability = 100;
    ab.nodes[0].base_amount = r.in(2, 10);
  }
  for (int16_t t = first_type; t < first_type + type_count; ++t) {
    graphic_template_record& g = graphic_templates[t];
    g.num_icons[3] = r.in(1, 8);
    g.num_icons[5] = r.in(1, 8);
    g.num_icons[7] = r.chance(50) ? r.in(1, 8) : 0;
    creature_type_record& ct = creature_types[t];
    ct = creature_type_record{};
    ct.graphic.template_num = t;
    ct.default_script[0] = 0;
    ct.bonus_aps = r.in(-1, 2);
    ct.walk_speed = r.in(1, 12);
    ct.base_health = r.in(10, 40);
    ct.species = 0;
    const int16_t size = r.chance(70) ? 64 : 128;
    ct.size[0] = ct.size[1] = size;
    for (creature_abil_entry& e : ct.abils) init_creature_abil_entry(e);
  }
}

void give_abilities(rng& r, creature_record& c) {
  for (int16_t s = 0; s < 6; ++s) {
    ability_slot& e = c.abilities[s];
    e.ability = s == 0   ? first_ability
                : s == 1 ? static_cast<int16_t>(first_ability + 1)
                         : r.in(first_ability, first_ability + ability_count - 1);
    if (s >= 2 && r.chance(30)) e.ability = -1;
    e.level = r.in(0, 3);
    e.casting_sound = -1;
    e.casting_pose = 3;
    e.time_per_step = r.in(20, 150);
    e.launch_step = r.in(0, 15);
    e.anim_in_reverse = r.in(0, 1);
  }
}

creature_record& place(rng& r, int16_t slot, int tx, int ty, int16_t attitude) {
  const int16_t type = r.in(first_type, first_type + type_count - 1);
  creature_record& c = test_support::make_creature(slot, type, slot < party_slots ? 0 : -1);
  const int16_t size = creature_types[type].size[0];
  place_map_body(c.body, static_cast<int16_t>(tx * 256), static_cast<int16_t>(ty * 256), size, size, 0, 0);
  c.attitude = attitude;
  c.level = r.in(1, 6);
  for (int i = 0; i < 4; ++i) c.stats[i] = r.in(1, 12);
  c.max_health = c.health = r.in(15, 60);
  c.max_vitality = c.vitality = r.in(0, 10);
  c.walk_speed = creature_types[type].walk_speed;
  c.speed_level = r.in(-1, 2);
  c.strategy = r.in(0, 2);
  c.courage = r.chance(70) ? 100 : r.in(0, 99);
  c.aggression = 40;
  c.target = -1;
  c.friend_target = -1;
  std::snprintf(c.name, sizeof c.name, "%s %d", slot < party_slots ? "Hero" : "Foe", slot);
  give_abilities(r, c);
  c.items[0] = test_support::make_item(weapon_type, 1);
  c.items[11] = test_support::make_item(bow_type, 1);
  if (r.chance(50)) c.items[20] = test_support::make_item(trinket_type, r.in(1, 5));
  if (slot >= party_slots) {
    std::strcpy(c.script_name, "fighter");
    create_char_script(slot);
  }
  c.default_attack = r.in(0, 1);
  return c;
}

// What the creatures carry and what lies on the floor, by item type.
std::map<int16_t, long> goods() {
  std::map<int16_t, long> g;
  for (const creature_record& c : creatures)
    if (c.type >= 0)
      for (const item_record& it : c.items)
        if (it.type >= 0) g[it.type] += it.amount;
  for (const item_record& it : floor_items)
    if (it.type >= 0) g[it.type] += it.amount;
  return g;
}

bool side_standing(int16_t first, int16_t last) {
  for (int16_t n = first; n <= last; ++n)
    if (char_ok(creatures[n]) && creatures[n].health > 0) return true;
  return false;
}

int16_t nearest_foe(int16_t a) {
  int16_t best = -1;
  int32_t best_d = 0;
  for (int16_t n = party_slots; n < creature_slots; ++n) {
    if (!char_is_present(n) || creatures[n].health <= 0 || !chars_are_enemies(a, n)) continue;
    const int32_t d = who_cell_dist_approx(a, n);
    if (best < 0 || d < best_d) best = n, best_d = d;
  }
  return best;
}

// The player: one order for the active party member when it stands idle.
void give_order(rng& r, int16_t a, int& orders) {
  creature_record& c = creatures[a];
  if (orders >= 6) {
    end_active_turn();
    end_active_turn();
    return;
  }
  ++orders;
  const int16_t foe = nearest_foe(a);
  const int roll = r.in(0, 99);
  if (foe >= 0 && roll < 55) {
    c.default_attack = r.in(0, 1);
    order_attack_char(a, foe);
  } else if (roll < 80) {
    const int16_t slot = r.in(2, 5);
    const int16_t ability = c.abilities[slot].ability;
    if (ability < 0) return;
    prompt_ability_target(a, slot, ability, -1);
    if (ui_mode >= 1 && ui_mode <= 7) {
      const int16_t who = ui_mode == 2 ? a : foe;
      if (who >= 0) abil_set_target_char(who);
      ui_mode = 0;
      if (ability_engine.user == a)
        start_ability_use(a);
      else
        abil_end_use();
    }
  } else if (foe >= 0 && roll < 92) {
    const point p = creatures[foe].body.position;
    order_party_move(point{p.x + r.in(-512, 512), p.y + r.in(-512, 512)});
  } else {
    end_active_turn();
    end_active_turn();
  }
}

struct fight_result {
  std::string failure;
  long long passes = 0;
  int rounds = 0;
};

fight_result play_fight(fake_clock& clock, uint32_t seed) {
  fight_result out;
  free_all_scripts();
  test_support::reset_world();
  rng r(seed);
  seed_rolls(seed);
  use_random_rolls();
  party.console_shown = 1;
  // The notice pages a player reads once (the zone of control, a member down, a lasting status,
  // low vitality) have been read.
  set_flag(102, 14, 1);
  for (int16_t page : {12, 13, 15}) set_flag(sdf_row_hints, page, 2);
  game_mode = game_mode_exploring;
  ui_mode = ui_mode_idle;
  loop_active = 1;
  build_zone();
  build_definitions(r);
  const int party_size = r.in(1, 4), band = r.in(1, 6);
  std::vector<std::pair<int, int>> used;
  auto free_tile = [&](int x0, int x1, int y0, int y1) {
    while (true) {
      const int x = r.in(x0, x1), y = r.in(y0, y1);
      if (current_zone_map().terrain[x][y] == 4) continue;
      bool taken = false;
      for (auto& u : used) taken = taken || (u.first == x && u.second == y);
      if (taken) continue;
      used.push_back({x, y});
      return std::pair<int, int>{x, y};
    }
  };
  for (int16_t n = 0; n < party_size; ++n) {
    auto [x, y] = free_tile(8, 14, 6, 20);
    place(r, n, x, y, 0);
  }
  for (int16_t n = 0; n < band; ++n) {
    auto [x, y] = free_tile(17, 26, 6, 20);
    place(r, static_cast<int16_t>(party_slots + n), x, y, 10);
  }
  party.coins = 500;
  const auto goods_before = goods();
  rebuild_blockage(zone_world_area);
  resync_timers();
  start_combat(false);
  const int16_t tick0 = party.current_tick;

  int16_t actor = -2;
  long long actor_passes = 0;
  int orders = 0;
  auto fail = [&](const std::string& what) {
    char line[200];
    std::snprintf(line, sizeof line, "seed %u, round %d, pass %lld: ", seed, out.rounds, out.passes);
    out.failure = line + what;
  };
  while (out.passes < fight_pass_limit) {
    if (!is_combat()) break;
    if (!side_standing(0, party_slots - 1) || !side_standing(party_slots, creature_slots - 1)) break;
    out.rounds = static_cast<int16_t>(party.current_tick - tick0);
    // The turn is about to pass on: nothing of it may be left running.
    const int16_t a = active_combatant;
    const bool passing = !actions_pending() && (a < 0 || !char_is_present(a) || creatures[a].ap <= 0);
    if (passing && (abil_is_locked() || abil_effect_in_progress())) {
      fail("the engine is still held at the end of the turn of creature " + std::to_string(a));
      return out;
    }
    if (a >= 0 && a < party_slots && char_is_player_controlled(a) && !actions_pending() && !abil_is_locked() &&
        creatures[a].anim.type == 0 && !char_is_moving(creatures[a]) && creatures[a].ap > 0 && ui_mode == 0)
      give_order(r, a, orders);
    if (out.rounds >= peace_round && !end_combat_requested) request_end_combat();
    clock.advance(pass_ms);
    // No frames: drawing is not what is tested here and would take most of the time.
    next_frame_time = clock.now() + 1000;
    run_main_loop_pass();
    ++out.passes;
    if (active_combatant != actor) {
      actor = active_combatant;
      actor_passes = 0;
      orders = 0;
    }
    if (active_combatant == actor && ++actor_passes > turn_limit()) {
      const creature_record& c = creatures[actor];
      char state[200];
      std::snprintf(state, sizeof state,
                    " (ap %d, action %d, anim %d ended %d, engine user %d ability %d locked %d stepping %d, ui %d, "
                    "controlled %d, pending %d)",
                    c.ap, c.action, c.anim.type, c.anim.ended, ability_engine.user, ability_engine.abil_num,
                    abil_is_locked() ? 1 : 0, abil_effect_in_progress() ? 1 : 0, ui_mode,
                    char_is_player_controlled(actor) ? 1 : 0, actions_pending() ? 1 : 0);
      fail("creature " + std::to_string(actor) + " stayed the active combatant" + state);
      return out;
    }
    if (is_modal_window_open()) {
      if (no_pc_standing()) break;  // the party fell in that pass: the defeat slides opened
      fail("a screen opened in the fight, ui mode " + std::to_string(ui_mode));
      return out;
    }
  }
  if (std::getenv("DRUVEL_SOAK_VERBOSE")) {
    std::printf("seed %u: %lld passes, %d rounds, mode %d, modal %d (ui %d), party %d, band %d\n", seed, out.passes,
                out.rounds, game_mode, is_modal_window_open() ? 1 : 0, ui_mode,
                side_standing(0, party_slots - 1) ? 1 : 0, side_standing(party_slots, creature_slots - 1) ? 1 : 0);
    std::fflush(stdout);
  }
  if (out.passes >= fight_pass_limit) {
    fail("the fight did not end");
    return out;
  }
  // Let the last effects and falls finish before counting the goods.
  for (int i = 0; i < 2000 && (abil_effect_in_progress() || creatures_or_effects_moving()); ++i) {
    clock.advance(pass_ms);
    next_frame_time = clock.now() + 1000;
    run_main_loop_pass();
  }
  const auto goods_after = goods();
  if (goods_after != goods_before) {
    std::string diff;
    for (int16_t t : {weapon_type, bow_type, trinket_type}) {
      const auto b = goods_before.find(t), a = goods_after.find(t);
      diff += " type " + std::to_string(t) + ": " + std::to_string(b == goods_before.end() ? 0 : b->second) + " -> " +
              std::to_string(a == goods_after.end() ? 0 : a->second);
    }
    fail("items were made or lost:" + diff);
  } else if (party.coins != 500) {
    fail("coins were made or lost");
  }
  return out;
}

class FightSoak : public ::testing::Test {
 protected:
  void SetUp() override { data_.write_script("fighter.txt", fighter_script); }
  void TearDown() override {
    free_all_scripts();
    test_support::reset_world();
  }
  test_support::scratch_data_folder data_;
  fake_clock clock_{20000};
};

// Seeds that once failed, each kept when its fault was mended. 1289 held a charmed party member
// that stopped beside a foe without paying for the step and walked away and back for ever; it
// failed before the court was walled all round, and the behaviour test of that stop keeps the
// fault itself in view. 207665: the party falls within a pass and the game's defeat slides
// open, which is the fight's end and no fault.
TEST_F(FightSoak, FixedSeeds) {
  for (uint32_t seed : {1289u, 207665u}) {
    const fight_result f = play_fight(clock_, seed);
    EXPECT_EQ(f.failure, "") << "seed " << seed;
  }
}

// DRUVEL_SOAK_FIGHTS sets the count (a large run by hand), DRUVEL_SOAK_SEED the first seed.
TEST_F(FightSoak, GeneratedFightsEnd) {
  const char* count_text = std::getenv("DRUVEL_SOAK_FIGHTS");
  const char* seed_text = std::getenv("DRUVEL_SOAK_SEED");
  const long count = count_text ? std::atol(count_text) : 8;
  const uint32_t first = seed_text ? static_cast<uint32_t>(std::atol(seed_text)) : 1000;
  int failures = 0;
  long long passes = 0;
  for (long i = 0; i < count && failures < 10; ++i) {
    const fight_result f = play_fight(clock_, first + static_cast<uint32_t>(i));
    passes += f.passes;
    if (!f.failure.empty()) {
      ++failures;
      ADD_FAILURE() << f.failure;
    }
  }
  std::printf("%ld fights, %lld passes\n", count, passes);
}

}  // namespace
