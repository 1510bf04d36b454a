// One combat pass with 40 combatants (the party of 8 and 32 monsters on an open zone): the
// pass that only finds the turn still running, the pass that hands the turn on, and the pass
// that also builds a new round's order.
#include <benchmark/benchmark.h>

#include "rules/combat.h"
#include "world/combat_turn.h"
#include "world/creatures.h"
#include "script/global_tables.h"
#include "world/map_body.h"
#include "world/party_record.h"
#include "world/utilities.h"

namespace {

constexpr int monsters = 32;

void build_fight() {
  construct_global_tables();
  for (int16_t s = 0; s < party_slots + monsters; ++s) {
    const int16_t slot = s < party_slots ? s : static_cast<int16_t>(s - party_slots + 8);
    creature_record& c = creatures[slot];
    reset_char(c);
    c.slot = slot;
    c.type = 0;
    c.body.layer = party.current_layer;
    init_char_from_type(c, true);
    if (slot < party_slots) c.presence = 2;
    c.attitude = slot < party_slots ? 0 : 10;
    c.health = c.max_health = 100;
    c.level = 1;
    c.stats[1] = static_cast<int16_t>(200 + 13 * s);
    c.speed_level = static_cast<int16_t>(s % 3);
    c.target = 0;
    place_map_body(c.body, static_cast<int16_t>((20 + s % 8) * 256), static_cast<int16_t>((20 + s / 8) * 256), 128, 128,
                   0, 0);
  }
  game_mode = game_mode_exploring;
  start_combat(false);
}

// The active party member still has action points: the pass only checks what is pending.
void BM_CombatPassWaiting(benchmark::State& state) {
  build_fight();
  while (active_combatant < 0 || active_combatant >= party_slots) run_combat_pass();
  for (auto _ : state) run_combat_pass();
}
BENCHMARK(BM_CombatPassWaiting);

// The active creature has spent its points: the pass hands the turn to the next one.
void BM_CombatPassNextActor(benchmark::State& state) {
  build_fight();
  for (auto _ : state) {
    state.PauseTiming();
    if (active_combatant >= 0) creatures[active_combatant].ap = 0;
    if (combat_order_pos >= combat_order_size - 1) combat_order_pos = 0;
    state.ResumeTiming();
    run_combat_pass();
  }
}
BENCHMARK(BM_CombatPassNextActor);

// The order is used up: the pass starts a new round for all 40 and takes its first actor.
void BM_CombatPassNewRound(benchmark::State& state) {
  build_fight();
  for (auto _ : state) {
    state.PauseTiming();
    if (active_combatant >= 0) creatures[active_combatant].ap = 0;
    combat_order_pos = combat_order_size;
    state.ResumeTiming();
    run_combat_pass();
  }
}
BENCHMARK(BM_CombatPassNewRound);

}  // namespace
