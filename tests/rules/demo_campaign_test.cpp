// The demo campaign played through its scripts, without the interface's events: a new game, the
// way from the mill race to the mill, Osk's quest, the chest in the mill yard, the fight with the
// cellar rats under dice that always roll their lowest, the letter, and the councillor at Druvel
// Gate whose thanks win the game and open the ending slides.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "rules/ability_engine.h"
#include "rules/attacks.h"
#include "world/char_slots.h"
#include "rules/combat.h"
#include "rules/experience.h"
#include "rules/movement.h"
#include "rules/pathfinding.h"
#include "rules/main_loop.h"
#include "ui/run_loop.h"
#include "rules/targets.h"
#include "rules/zones.h"
#include "render/object_drawing.h"
#include "render/sprite_cache.h"
#include "script/instances.h"
#include "world/text_libraries.h"
#include "script/text_libraries.h"
#include "kit/keys.h"
#include "support/demo_world.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "world/combat_turn.h"
#include "world/coordinates.h"
#include "support/fake_clock.h"
#include "support/scratch_folder.h"
#include "ui/inventory_screen.h"
#include "ui/save_load_screen.h"
#include "world/game_window.h"
#include "ui/story_screens.h"
#include "ui/talk_screen.h"
#include "ui/travel_map.h"
#include "ui/windows.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/files.h"
#include "world/items.h"
#include "world/map_objects.h"
#include "world/notices.h"
#include "world/party_record.h"
#include "world/tile_maps.h"
#include "world/pass_clock.h"
#include "world/settings.h"
#include "rules/save_games.h"
#include "world/utilities.h"
#include "world/zone.h"

namespace {

// The demo's rats quest (quest 0, the missing carts, is every new game's own).
constexpr int rats_quest = 1;

// Zones of the demo.
constexpr int16_t mill_road = 0, old_mill = 1, mill_cellar = 2, millers_race = 3, brook_meadow = 4, druvel_gate = 5;
// The first creature start of a zone lives in slot 8: Osk, the councillor, the first rat.
constexpr int16_t first_start_slot = 8;
constexpr int16_t rat_count = 3;
// The demo's abilities every class starts with.
constexpr int16_t strike = 100, bow_shot = 109, call_wolf = 181, stunning_shout = 127, whirlwind = 79;
// Ability roster slots every class starts with.
constexpr int16_t missile_slot = 1, hound_slot = 3, shout_slot = 4;  // the Duelist's

class DemoCampaign : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test_support::load_demo_world(0));
    previous_root_ = save_root;
    previous_root_ok_ = save_root_ok;
    save_root = saves_.path();
    save_root_ok = 1;
    create_save_folders();
    init_window_slots();
    use_minimum_rolls();
  }
  void TearDown() override {
    use_random_rolls();
    test_support::unload_demo_world();
    save_root = previous_root_;
    save_root_ok = previous_root_ok_;
  }

  // A new game as the slides after character creation start it: a Duelist, the class offered
  // first, unless another class's creature type is given.
  void start_new_game(int16_t type = 1) {
    creatures[0].type = type;
    creatures[0].gender = 0;
    std::snprintf(creatures[0].name, sizeof creatures[0].name, "%s", "Tam");
    open_story_slideshow(15, 170);
    advance_story_slideshow();
  }

  // Main-loop passes of the world, 16 ms apart, until the condition holds (false when it never
  // did within the time).
  template <class F>
  bool run_until(F done, int max_ms = 20000) {
    for (int t = 0; t < max_ms; t += 16) {
      if (done()) return true;
      clock_.advance(16);
      loop_now = clock_.now();
      run_world_tick();
      if (is_combat()) run_combat_pass();
    }
    return done();
  }
  // A zone change a script asked for, carried out by the world tick.
  bool arrive_in(int16_t zone) {
    return run_until([zone] { return party.current_zone == zone && pending_zone < 0; });
  }

  // Talking: the creature's script opens the conversation, as when the party reaches it after
  // a click; answers are chosen by their text.
  void talk_to(int16_t slot) {
    ASSERT_TRUE(run_char_script_state(slot, 110));
    ASSERT_EQ(ui_mode, ui_mode_talking);
    talk_state.ready = 1;  // as after the first frame
  }
  bool answer(const std::string& text) {
    for (int i = 0; i < talk_responses; ++i)
      if (text == talk_state.current.responses[i].text) {
        click_talk_screen(0, 0, static_cast<int16_t>(200 + i));
        return true;
      }
    return false;
  }
  // Escape, or for a conversation no creature holds (the zone's own), its closing answer.
  void leave_talk() {
    click_talk_screen(0, 0, 101);
    if (ui_mode == ui_mode_talking) click_talk_screen(0, 0, 200);
    ASSERT_EQ(ui_mode, ui_mode_idle);
  }
  // Leaving by an exit and picking the zone's square on the travel map.
  void travel_to(int16_t zone) {
    leave_zone_to_travel_map();
    ASSERT_EQ(game_mode, game_mode_travel_map);
    ASSERT_TRUE(zone_on_travel_map(zone)) << "zone " << zone;
    const short_rect square = get_travel_map_rect(zone, 0);
    click_travel_map(static_cast<int16_t>((square.left + square.right) / 2),
                     static_cast<int16_t>((square.top + square.bottom) / 2), -1);
    ASSERT_EQ(party.current_zone, zone);
  }

  // From a new game to the cellar door with Osk's key.
  void play_to_the_cellar() {
    start_new_game();
    ASSERT_EQ(party.current_zone, millers_race);
    travel_to(brook_meadow);
    ASSERT_TRUE(run_zone_script_state(10));  // the mill lane
    ASSERT_TRUE(arrive_in(mill_road));
    ASSERT_TRUE(run_zone_script_state(10));  // the mill gate
    ASSERT_TRUE(arrive_in(old_mill));
    // Through the yard gate: Osk hails the party the first time.
    order_party_move(point{64 * 256, 74 * 256});
    ASSERT_TRUE(run_until([] { return ui_mode == ui_mode_talking; }));
    // Osk himself speaks the hail, so the talk screen shows him and his name.
    EXPECT_EQ(talk_state.speaker_char, first_start_slot);
    EXPECT_STREQ(talk_state.speaker, "Miller Osk");
    talk_state.ready = 1;
    leave_talk();
    // A click on Osk from across the yard: the hero walks up to him, and he talks.
    order_party_move(point{64 * 256, 70 * 256});
    ASSERT_TRUE(run_until([] { return creatures[0].body.position.y / 256 == 70 && !char_is_moving(creatures[0]); }));
    approach_and_act_on_char(0, first_start_slot, action_talk);
    ASSERT_TRUE(run_until([] { return ui_mode == ui_mode_talking; }));
    talk_state.ready = 1;
    ASSERT_TRUE(answer("What troubles?"));
    ASSERT_TRUE(answer("I'll clear your cellar."));
    leave_talk();
    ASSERT_EQ(party.special_items[0], 1);
    ASSERT_TRUE(run_object_script_state(0, 100));  // the cellar door
    ASSERT_TRUE(arrive_in(mill_cellar));
  }

  int rats_standing() const {
    int n = 0;
    for (int16_t s = first_start_slot; s < first_start_slot + rat_count; ++s)
      if (char_ok(creatures[s]) && creatures[s].health > 0) ++n;
    return n;
  }
  int16_t nearest_rat(int16_t from) const {
    int16_t best = -1;
    int32_t best_d = 0;
    for (int16_t s = first_start_slot; s < first_start_slot + rat_count; ++s) {
      if (!char_ok(creatures[s]) || creatures[s].health <= 0) continue;
      const point a = creatures[from].body.position, b = creatures[s].body.position;
      const int32_t d = std::abs(a.x - b.x) + std::abs(a.y - b.y);
      if (best < 0 || d < best_d) best = s, best_d = d;
    }
    return best;
  }

  // A turn as a player takes it, for the main character or the wolf it called: the next
  // ability of the plan that can be used now (for the hero, once the plan is used up, the Bow Shot
  // at the nearest rat, or Strike when the rat is too close to shoot; for the wolf its bite),
  // then the end of the turn once nothing more can be done.
  void take_turn(int16_t actor, std::vector<int16_t>& plan) {
    const int16_t near = nearest_rat(actor);
    const bool adjacent = near >= 0 && who_cell_dist_max_axis(actor, near) <= 1;
    int16_t slot = actor == 0 && !adjacent ? missile_slot : 0;
    while (actor == 0 && !plan.empty()) {
      const int16_t s = plan.front();
      plan.erase(plan.begin());
      if (can_use_abil_slot(0, s, true, false, nullptr, 0)) {
        slot = s;
        break;
      }
    }
    creature_record& c = creatures[actor];
    const int16_t before = c.ap;
    const int16_t ability = c.abilities[slot].ability;
    if (can_use_abil_slot(actor, slot, true, false, nullptr, 0)) {
      prompt_ability_target(actor, slot, ability, -1);
      if (ui_mode == 3) {
        const int16_t rat = nearest_rat(actor);
        if (rat >= 0) {
          abil_set_target_char(rat);
          start_ability_use(actor);
        }
        ui_mode = ui_mode_idle;
      }
    }
    if (c.ap != before || c.anim.type > 0 || abil_effect_in_progress()) return;
    abil_set_lock(false);
    abil_reset();
    end_active_turn();
    end_active_turn();
  }

  // The Peace button once no foe is in view; until then the turns of the party's side pass.
  bool make_peace() {
    return run_until([] {
      if (!is_combat()) return true;
      if (actions_pending() || abil_is_locked()) return false;
      if (!hostile_in_view()) {
        request_end_combat();
      } else if (active_combatant >= 0 && char_is_player_controlled(active_combatant)) {
        end_active_turn();
        end_active_turn();
      }
      return false;
    });
  }

  struct fight_result {
    bool won = false;
    int turns = 0;
    bool summoned = false, stunned = false;
    int16_t lowest_health = 32767;
  };
  // Fights the rats of the cellar with the plan's abilities first; at most 60 s of play. The
  // dice are the seeded generator's meanwhile: under the lowest rolls no blow ever lands (a
  // to-hit roll of 1 is below the least needed, 5), and under the highest every percentage
  // roll fails, so that armour swallows all damage.
  fight_result fight(std::vector<int16_t> plan, uint32_t seed = 1) {
    seed_rolls(seed);
    use_random_rolls();
    fight_result r;
    // The party walks up to the grain store, where the rats see it.
    place_char_at_loc(0, 64 * 256, 40 * 256, 64 * 256, 44 * 256, true);
    start_combat(false);
    bool my_turn = false;
    run_until(
        [&] {
          r.lowest_health = std::min(r.lowest_health, creatures[0].health);
          for (int16_t s = first_start_slot; s < first_start_slot + rat_count; ++s)
            r.stunned = r.stunned || (char_ok(creatures[s]) && creatures[s].statuses[15] > 0);
          for (int16_t s = first_summon_slot; s < creature_slots; ++s)
            r.summoned = r.summoned || (char_ok(creatures[s]) && creatures[s].summoner == 0);
          if (rats_standing() == 0) return true;
          // A tip the game shows once (being poisoned, being stopped by a foe) is read and closed.
          if (ui_mode == ui_mode_choice) handle_key_command(kit::key_escape);
          const int16_t actor = active_combatant;
          const bool mine = is_combat() && actor >= 0 && char_is_player_controlled(actor) && !actions_pending() &&
                            !abil_is_locked() && ui_mode == ui_mode_idle;
          if (mine && actor == 0 && !my_turn) ++r.turns;
          my_turn = mine && actor == 0;
          if (mine) take_turn(actor, plan);
          return false;
        },
        60000);
    r.won = rats_standing() == 0;
    use_minimum_rolls();
    return r;
  }

  test_support::fake_clock clock_{30000};
  test_support::scratch_folder saves_;
  std::string previous_root_;
  uint8_t previous_root_ok_ = 0;
};

TEST_F(DemoCampaign, ANewGameStartsInTheRaceWithTheClassAbilitiesAndTheMeadowOnTheMap) {
  start_new_game();
  ASSERT_EQ(game_mode, game_mode_exploring);
  EXPECT_EQ(party.current_zone, millers_race);
  const creature_record& pc = creatures[0];
  EXPECT_EQ(pc.level, 1);
  // Strike, Bow Shot, Whirlwind, Call Wolf and Stunning Shout, from the Duelist's type.
  const int16_t wanted[6] = {strike, bow_shot, whirlwind, call_wolf, stunning_shout, -1};
  for (int16_t s = 0; s < 6; ++s) EXPECT_EQ(pc.abilities[s].ability, wanted[s]) << "slot " << s;
  // The outfit of a new game is made of the demo's own items.
  for (int16_t type : {80, 35, 197}) {
    bool worn = false;
    for (const item_record& item : pc.items) worn = worn || item.type == type;
    EXPECT_TRUE(worn) << "item type " << type;
  }
  EXPECT_EQ(party.zone_states[brook_meadow], 1) << "the race puts the meadow on the map";
  EXPECT_EQ(party.zone_states[druvel_gate], 0) << "Druvel waits for the letter";
}

// Every class has the bow shot on its missile button, for the day it equips a bow; the ability
// list holds the class's own abilities, the wolf and the shout, lettered from "a" with no empty
// place between them.
TEST_F(DemoCampaign, EveryClassStartsWithTheBowShotTheWolfAndTheShout) {
  for (int16_t type : {1, 6, 11, 16, 22}) {
    SCOPED_TRACE(type);
    TearDown();
    SetUp();
    start_new_game(type);
    const creature_record& pc = creatures[0];
    EXPECT_EQ(pc.abilities[missile_slot].ability, bow_shot);
    std::vector<int16_t> listed;
    bool gap = false;
    for (int16_t i = 0; i < 24; ++i) {
      const int16_t a = pc.abilities[choice_ability_slots[i]].ability;
      if (a < 0)
        gap = true;
      else if (gap)
        ADD_FAILURE() << "an empty place before list entry " << i;
      else
        listed.push_back(a);
    }
    EXPECT_GE(listed.size(), 3u);
    EXPECT_NE(std::find(listed.begin(), listed.end(), call_wolf), listed.end()) << "Call Wolf";
    EXPECT_NE(std::find(listed.begin(), listed.end(), stunning_shout), listed.end()) << "Stunning Shout";
  }
}

// A new game's message box first holds the game's welcome; the mill race's waking words, which
// tell of the broadsword lying by the hero (and a Stalker's bow in the pack), wait for the hero's
// first step instead of being written under the welcome, where nobody would read them.
TEST_F(DemoCampaign, TheWakingWordsWaitForTheFirstStep) {
  for (const int16_t type : {int16_t{1}, int16_t{6}}) {
    SCOPED_TRACE(type);
    TearDown();
    SetUp();
    start_new_game(type);
    ASSERT_EQ(party.current_zone, millers_race);
    EXPECT_FALSE(run_until([] { return std::string(terrain_string).find("broadsword") != std::string::npos; }, 3000))
        << "the waking words came before the hero took a step";
    EXPECT_NE(std::string(terrain_string).find("Welcome to Druvel 2!"), std::string::npos) << terrain_string;
    const point at = creatures[0].body.position;
    order_party_move(point{at.x + 2 * 256, at.y});
    EXPECT_TRUE(run_until([] { return std::string(terrain_string).find("broadsword") != std::string::npos; }, 8000))
        << terrain_string;
    EXPECT_EQ(std::string(terrain_string).find("hunting bow") != std::string::npos, type == 6) << terrain_string;
  }
}

// What each class's words on the character screen name, a new hero of that class meets: its own
// abilities in its list, the Stalker's hunting bow in the pack, and the Duelist's blade lying
// beside the spot where the game starts. The words are read for both sexes, so a promise the
// table keeps is one the text makes; and no class's own ability is another's.
TEST_F(DemoCampaign, EveryClassStartsWithWhatItsWordsPromise) {
  constexpr int16_t hunting_bow = 4, broadsword = 2;
  const struct {
    int16_t type, cls;
    const char* word;     // as the class's words on the character screen name it
    int16_t ability;      // an ability in the hero's list, or -1
    int16_t pack_item;    // an item type in the hero's pack, or -1
    int16_t nearby_item;  // an item type lying within five tiles of the hero, or -1
  } promises[] = {
      {1, 0, "blade", -1, -1, broadsword},
      {1, 0, "Whirlwind", whirlwind, -1, -1},
      {6, 1, "hunting bow", -1, hunting_bow, -1},
      {6, 1, "Venom Arrow", 170, -1, -1},
      {11, 2, "Mending", 130, -1, -1},
      {11, 2, "Spirit Bolt", 101, -1, -1},
      {16, 3, "Firebolt", 62, -1, -1},
      {22, 4, "Spark Grenade", 74, -1, -1},
  };
  std::map<int16_t, std::string> own;  // each class's own ability (slot 2), by number
  for (const auto& p : promises) {
    SCOPED_TRACE(std::string(p.word) + ", creature type " + std::to_string(p.type));
    TearDown();
    SetUp();
    start_new_game(p.type);
    const creature_record& pc = creatures[0];
    for (int16_t g = 0; g < 2; ++g) {
      std::string words;
      for (int16_t k = 1; k <= 2; ++k) {
        char line[512];
        get_text_library_string(line, sizeof line, 1, static_cast<int16_t>(10 * p.cls + 2 * g + 100 + k));
        words += std::string(line) + " ";
      }
      EXPECT_NE(words.find(p.word), std::string::npos) << "the class's words do not name it: " << words;
    }
    if (p.ability >= 0) {
      bool listed = false;
      for (int16_t i = 0; i < 24; ++i) listed = listed || pc.abilities[choice_ability_slots[i]].ability == p.ability;
      EXPECT_TRUE(listed) << "ability " << p.ability << " is not in the hero's list";
      EXPECT_STREQ(abilities[p.ability].name, p.word);
    }
    if (p.pack_item >= 0) {
      bool carried = false;
      for (const item_record& item : pc.items) carried = carried || item.type == p.pack_item;
      EXPECT_TRUE(carried) << item_types[p.pack_item].name << " is not in the hero's pack";
    }
    if (p.nearby_item >= 0) {
      bool lies = false;
      for (const item_record& item : floor_items)
        lies = lies || (item.type == p.nearby_item && item.body.layer == pc.body.layer &&
                        std::abs(item.body.position.x - pc.body.position.x) <= 5 * 256 &&
                        std::abs(item.body.position.y - pc.body.position.y) <= 5 * 256);
      EXPECT_TRUE(lies) << item_types[p.nearby_item].name << " does not lie by the hero";
    }
    const int16_t mine = pc.abilities[2].ability;
    const auto [at, fresh] = own.emplace(mine, std::to_string(p.type));
    EXPECT_TRUE(fresh || at->second == std::to_string(p.type))
        << "creature type " << p.type << "'s own ability " << abilities[mine].name << " is creature type " << at->second
        << "'s too";
  }
  EXPECT_EQ(own.size(), 5u);
}

// A party member in a fight is drawn from the templates after its own, by the weapon it holds
// and whether it shoots; each class and gender must find its own figure there, not the next
// class's.
TEST_F(DemoCampaign, EveryClassKeepsItsOwnFigureInAFight) {
  const int16_t class_types[5] = {1, 6, 11, 16, 22};
  for (int16_t cls = 0; cls < 5; ++cls) {
    const int16_t type = class_types[cls];
    for (int16_t gender : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "type " << type << " gender " << gender);
      TearDown();
      SetUp();
      start_new_game(type);
      creature_record& pc = creatures[0];
      pc.gender = gender;
      pc.role = static_cast<int16_t>(cls + 5 * gender);
      const std::string own = graphic_templates[get_char_template(pc)].name;
      ASSERT_NE(own, "Unused");
      game_mode = game_mode_combat;
      for (int16_t missile : {0, 1}) {
        pc.missile_mode = missile;
        EXPECT_EQ(std::string(graphic_templates[get_char_template(pc)].name), own) << "missile mode " << missile;
      }
      game_mode = game_mode_exploring;
    }
  }
}

TEST_F(DemoCampaign, TheGrainChestInTheMillYardHoldsTwoHealingDraughts) {
  start_new_game();
  enter_zone(old_mill, 0, 1);
  const map_object_record& chest = map_objects[1];
  ASSERT_EQ(chest.type, 2);
  EXPECT_TRUE(object_is_usable(chest)) << "a click on the chest uses it";
  // Through the yard gate, and a click on the chest by the gate: the main character walks up to
  // it and opens it.
  order_party_move(point{64 * 256, 74 * 256});
  ASSERT_TRUE(run_until([] { return creatures[0].body.position.y / 256 == 74 && !char_is_moving(creatures[0]); }));
  approach_and_use_object(0, 1, -1);
  ASSERT_TRUE(run_until([] { return ui_mode == ui_mode_inventory; }));
  ASSERT_EQ(inventory_mode, inventory_container);
  ASSERT_GE(inventory_ground_list[0], 0);
  const item_record& found = floor_items[inventory_ground_list[0]];
  EXPECT_EQ(found.type, 10);
  EXPECT_EQ(found.amount, 2);
  EXPECT_EQ(inventory_ground_list[1], -1) << "nothing else is in it";
}

// One click sends the hero along the demo's ways however far the spot: up the road, across the
// mill yard to the cellar door, from the yard's far end between the barn and the mill to its
// gate, and back out of the yard to the road. A walk beyond a few tiles
// is planned over the zone's waypoints; a zone without them refuses every far click.
TEST_F(DemoCampaign, OneClickWalksTheDemosWaysWhateverTheDistance) {
  struct walk {
    const char* way;
    int16_t zone;
    point from, to;  // tiles
  };
  const walk walks[] = {
      {"up Mill Road", mill_road, {64, 96}, {64, 70}},
      {"down Mill Road", mill_road, {63, 30}, {65, 60}},
      {"from the yard gate to the cellar door", old_mill, {64, 73}, {69, 58}},
      {"from the cellar door out to the road", old_mill, {69, 58}, {63, 88}},
      {"from between the barn and the mill to the gate", old_mill, {61, 51}, {63, 76}},
  };
  start_new_game();
  for (const walk& w : walks) {
    SCOPED_TRACE(w.way);
    enter_zone(w.zone, 0, 0);
    set_flag(10, 1, 2);  // Osk has hailed the party: no talk stops the walk
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) mark_tile_explored(x, y);
    place_char_at_loc(0, w.from.x * 256, w.from.y * 256, w.to.x * 256, w.to.y * 256, false);
    order_party_move(point{w.to.x * 256, w.to.y * 256});
    ASSERT_TRUE(char_is_moving(creatures[0]));
    EXPECT_TRUE(run_until(
        [&w] {
          const point at = creatures[0].body.position;
          return !char_is_moving(creatures[0]) && std::abs(at.x / 256 - w.to.x) <= 1 &&
                 std::abs(at.y / 256 - w.to.y) <= 1;
        },
        60000))
        << "stopped at tile " << creatures[0].body.position.x / 256 << ", " << creatures[0].body.position.y / 256;
  }
}

// The interface writes a stack's count only for types with charges: without them the chest's two
// draughts look like one. Each consumable the demo places or sells is one a charge, comes one at
// a time from a shop and keeps its price.
TEST_F(DemoCampaign, ConsumablesShowTheirCountAndCostWhatTheyDid) {
  struct consumable {
    int16_t type;
    int16_t price;
  };
  for (const consumable& c : {consumable{10, 20}, consumable{11, 30}, consumable{12, 25}}) {
    SCOPED_TRACE(item_types[c.type].name);
    EXPECT_EQ(item_types[c.type].charges, 1);
    item_record one;
    init_item_of_type(one, c.type, 0, -1);
    EXPECT_EQ(one.amount, 1);
    EXPECT_EQ(get_item_value(one), c.price);
  }
  EXPECT_EQ(item_types[13].charges, 0) << "the scarab after them is no consumable";
}

TEST_F(DemoCampaign, TheCellarDoorStaysLockedWithoutOsksKey) {
  start_new_game();
  enter_zone(old_mill, 0, 0);
  ASSERT_TRUE(run_object_script_state(0, 100));
  clock_.advance(100);
  loop_now = clock_.now();
  run_world_tick();
  EXPECT_EQ(party.current_zone, old_mill);
  EXPECT_EQ(pending_zone, -1);
}

// Osk's key opens the cellar door: it is drawn open (its column 3, standing still however long
// the world runs) and no longer blocks, when the party comes back up from the cellar and after
// a save and a load.
TEST_F(DemoCampaign, TheCellarDoorOpenedWithOsksKeyStaysOpen) {
  start_new_game();
  enter_zone(old_mill, 0, 0);
  const map_object_record& door = map_objects[0];
  auto drawn_columns = [&] {
    std::vector<int16_t> columns;
    for (int n = 0; n < 8; ++n) {
      run_until([] { return false; }, 96);
      columns.push_back(get_object_icon_column(door));
    }
    return columns;
  };
  const std::vector<int16_t> shut(8, 0), open(8, 3);
  EXPECT_EQ(drawn_columns(), shut) << "a shut door stands still";
  EXPECT_NE(door.blocks, 0);

  party.special_items[0] = 1;
  ASSERT_TRUE(run_object_script_state(0, 100));
  EXPECT_EQ(door.icon, 3);
  EXPECT_EQ(door.blocks, 0);
  ASSERT_TRUE(arrive_in(mill_cellar));
  ASSERT_TRUE(run_zone_script_state(10));  // up the steps
  ASSERT_TRUE(arrive_in(old_mill));
  EXPECT_EQ(door.type, 1);
  EXPECT_EQ(drawn_columns(), open) << "back from the cellar";
  EXPECT_EQ(door.blocks, 0);

  ASSERT_TRUE(save_game("Door", 2));
  set_object_blockage(map_objects[0], 1);
  map_objects[0].icon = 0;
  ASSERT_TRUE(load_saved_game(2));
  EXPECT_EQ(drawn_columns(), open) << "after a load";
  EXPECT_EQ(door.blocks, 0);
}

// Whatever the order of the first abilities, the lone Duelist beats the three rats in a few
// turns and never falls. The rats rush the party from the foot of the steps and bite: in some
// of the fights the hero is hurt.
TEST_F(DemoCampaign, TheCellarFightIsWonInAFewTurnsWhateverTheOrderAndLiftsTheHeroToLevelTwo) {
  const std::vector<std::vector<int16_t>> orders = {
      {hound_slot, shout_slot, missile_slot}, {shout_slot, hound_slot}, {missile_slot, missile_slot}, {}};
  bool hurt = false;
  for (const std::vector<int16_t>& order : orders) {
    SCOPED_TRACE(testing::Message() << "first " << order.size() << " abilities, starting with slot "
                                    << (order.empty() ? -1 : order[0]));
    TearDown();
    SetUp();
    play_to_the_cellar();
    if (HasFatalFailure()) return;
    const fight_result r = fight(order);
    EXPECT_TRUE(r.won);
    EXPECT_LE(r.turns, 6);
    EXPECT_GT(r.lowest_health, 0) << "the hero never falls";
    hurt = hurt || r.lowest_health < creatures[0].max_health;
    if (order.size() >= 2 && order[0] != missile_slot) {
      EXPECT_TRUE(r.summoned) << "the hound came";
      EXPECT_TRUE(r.stunned) << "the shout stunned a rat";
    }
    // The cellar script sees the nest empty: the quest moves on and the hero reaches level 2.
    ASSERT_TRUE(make_peace());
    ASSERT_TRUE(run_until([] { return get_flag(10, 2) != 0; }, 10000));
    EXPECT_EQ(party.quest_states[rats_quest], 3);
    EXPECT_EQ(creatures[0].level, 2);
    EXPECT_GT(creatures[0].health, 0);
  }
  EXPECT_TRUE(hurt) << "the rats bite";
}

TEST_F(DemoCampaign, TheLetterGoesFromOskToTheCouncillorAndWinsTheGame) {
  // Medals earned in an earlier game are not announced again: none is earned yet.
  for (int n = 0; n < medal_count; ++n) settings.words[sw_first_medal + n] = 0;
  play_to_the_cellar();
  ASSERT_FALSE(HasFatalFailure());
  const fight_result r = fight({hound_slot, shout_slot});
  ASSERT_TRUE(r.won);
  ASSERT_TRUE(make_peace());
  ASSERT_TRUE(run_until([] { return get_flag(10, 2) != 0; }, 10000));
  // The cellar's quiet is what the message box holds, after the Rat Catcher medal's notice.
  EXPECT_NE(std::string(terrain_string).find("The last of the rats lies still."), std::string::npos) << terrain_string;
  EXPECT_NE(get_flag(103, 0), 0) << "the Rat Catcher medal";

  // Up the steps into the yard, and Osk hands over the letter.
  ASSERT_TRUE(run_zone_script_state(10));
  ASSERT_TRUE(arrive_in(old_mill));
  talk_to(first_start_slot);
  ASSERT_TRUE(answer("Your cellar is clear."));
  EXPECT_EQ(party.quest_states[rats_quest], 10) << "the rats quest is done";
  EXPECT_EQ(party.special_items[0], 0) << "the key goes back";
  EXPECT_EQ(party.special_items[3], 1) << "the letter";
  EXPECT_EQ(party.quest_states[2], 2);
  EXPECT_EQ(party.zone_states[druvel_gate], 1) << "Druvel Gate is on the map";
  EXPECT_EQ(party.quest_states[0], 10) << "Osk sends the carts: they are missing no more";
  leave_talk();

  // By the map to Druvel Gate; the councillor hails the party at the gate and takes the letter.
  travel_to(druvel_gate);
  ASSERT_TRUE(run_zone_script_state(10));
  ASSERT_TRUE(run_until([] { return ui_mode == ui_mode_talking; }));
  EXPECT_EQ(talk_state.speaker_char, first_start_slot);
  EXPECT_STREQ(talk_state.speaker, "Councillor Ama Brenn");
  talk_state.ready = 1;
  leave_talk();
  ASSERT_FALSE(HasFatalFailure());
  talk_to(first_start_slot);
  ASSERT_TRUE(answer("I bring a letter from Osk the miller."));
  EXPECT_EQ(party.quest_states[2], 10);
  EXPECT_EQ(party.quest_states[0], 10) << "the missing carts are found";
  EXPECT_NE(get_flag(103, 1), 0) << "the medal for the letter";
  EXPECT_EQ(party.special_items[3], 0);
  EXPECT_EQ(get_flag(sdf_row_campaign, 16), 1);
  ASSERT_TRUE(answer("Farewell, councillor."));
  leave_talk();

  // The next pass of the main loop opens the winning slides.
  loop_active = 1;
  resync_timers();
  run_main_loop_pass();
  EXPECT_EQ(story.id, 20);
  EXPECT_EQ(ui_mode, ui_mode_story_slides);
}

// The ending the demo's flags build: every screen it shows has its picture in the data folder
// and every line its text.
TEST_F(DemoCampaign, EveryScreenOfTheDemosEndingHasItsPictureAndItsLines) {
  start_new_game();
  set_flag(7, 20, 1);
  set_flag(sdf_row_campaign, 16, 1);
  build_ending_screens();
  std::vector<int> shown;
  for (int s = 0; s < 40; ++s)
    if (s == 0 || story.ending[s].lines[0] >= 1) shown.push_back(s);
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 6, 9, 10, 11, 13, 16, 18, 19, 22}));
  ASSERT_TRUE(load_text_library(10));
  for (int s : shown) {
    const ending_screen& e = story.ending[s];
    EXPECT_TRUE(file_exists(graphic_file_path(e.picture))) << "screen " << s << " picture " << e.picture;
    for (int16_t line : e.lines) {
      if (line < 0) continue;
      const std::string* text = find_text_library_string(10, line);
      EXPECT_TRUE(text && !text->empty()) << "screen " << s << " line " << line;
    }
  }
}

}  // namespace
