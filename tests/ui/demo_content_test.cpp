// The demo's own content as a player meets it: what each item type says of itself and what a shop
// makes of it, the icon each ability shows, the words spoken to a lone hero, and the cellar's way
// up under the mouse.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kit/image.h"
#include "render/draw_list.h"
#include "render/map_drawing.h"
#include "render/sprite_cache.h"
#include "rules/ability_engine.h"
#include "rules/combat.h"
#include "rules/groups.h"
#include "rules/item_descriptions.h"
#include "rules/main_loop.h"
#include "rules/movement.h"
#include "rules/object_script_seam.h"
#include "rules/selection.h"
#include "rules/shop_stock.h"
#include "rules/zones.h"
#include "support/demo_world.h"
#include "support/fake_clock.h"
#include "support/map_canvas.h"
#include "support/mouse_events.h"
#include "support/world_fixtures.h"
#include "ui/dialogs.h"
#include "ui/character_screen.h"
#include "ui/events.h"
#include "ui/hints.h"
#include "ui/inventory_screen.h"
#include "ui/journal_screen.h"
#include "ui/mouse.h"
#include "ui/panels.h"
#include "ui/screen_drawing.h"
#include "ui/screen_layout.h"
#include "ui/story_screens.h"
#include "ui/windows.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/files.h"
#include "world/game_window.h"
#include "world/hint_state.h"
#include "world/items.h"
#include "world/map_body.h"
#include "world/map_objects.h"
#include "world/mouseover.h"
#include "world/notices.h"
#include "world/party_record.h"
#include "world/pass_clock.h"
#include "world/settings.h"
#include "world/text_libraries.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/window_slots.h"
#include "world/zone.h"

namespace {

std::string picture_path(const std::string& name) {
  const std::string folder = std::string(DRUVEL_BINARY_DIR) + "/test_pictures";
  std::filesystem::create_directories(folder);
  return folder + "/" + name + ".png";
}

// ---- items: what they say, what a shop pays ---------------------------------------------------

constexpr int16_t heddas_shop = 2;

bool has_line(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// The hero standing with an empty pack, and the demo's definitions read.
class DemoItems : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test_support::load_demo_world(1));
    set_default_keys(settings);
    init_window_slots();
    layout_play_screen();
    set_rect(window_rect, 0, 0, 1024, 768);
    game_area_rect = window_rect;
    rebuild_party_group();
    creature_record& hero = creatures[0];
    move_map_body_to(hero.body, 4096, 4096);
    for (item_record& item : hero.items) construct_item_record(item);
    hero.stats[0] = hero.stats[1] = hero.stats[2] = hero.stats[3] = 10;
    party.coins = 100;
  }
  void TearDown() override {
    construct_item_record(cursor_item);
    test_support::unload_demo_world();
  }
  // The lines of the item's description, as the mouse resting on it shows them.
  static std::vector<std::string> description(const item_record& item) {
    reset_mouseover(nullptr, 0, 230);
    describe_item(item, true, 0, 0);
    std::vector<std::string> lines;
    for (int i = 0; i <= mouseover_box.last_line && i < mouseover_line_count; ++i)
      if (mouseover_box.lines[i].kind == 0) lines.emplace_back(mouseover_box.lines[i].text);
    return lines;
  }
};

// For every item type of the demo a hero can carry, what its description says, what the sell
// screen offers for it and what happens when it is offered to Hedda agree: "Can be sold in a
// store." and a value only on what she buys, her refusal only for what she does not, and a sale
// paid at the price shown. A stack says how many it holds.
TEST_F(DemoItems, TheDescriptionThePriceAndTheShopAgreeForEveryItemType) {
  int types = 0, sellable = 0;
  for (int16_t t = 0; t < num_item_types; ++t) {
    const item_type_record& type = item_types[t];
    if (std::strcmp(type.name, "Unused") == 0 || type.variety == 14) continue;  // coins are never carried
    SCOPED_TRACE(type.name);
    ++types;
    item_record item;
    init_item_of_type(item, t, 0, -1);
    if (item_is_stackable(item)) item.amount = 3;
    const int16_t price = get_item_sell_price(item);

    const std::vector<std::string> said = description(item);
    if (has_line(said, "Can be sold in a store.")) {
      EXPECT_GT(price, 0) << "the description promises a sale";
    }
    EXPECT_EQ(has_line(said, "Value: "), price > 0);
    if (price > 0) {
      EXPECT_TRUE(has_line(said, "Value: " + std::to_string(get_item_value(item)) + "."));
    }
    if (item_is_stackable(item)) {
      EXPECT_GT(type.charges, 0) << "a stack of a type without charges never shows its count";
      EXPECT_TRUE(has_line(said, "Amount: 3.") || has_line(said, "Charges: 3.")) << "the stack's count";
    }

    // Offered to Hedda on her sell screen.
    creature_record& hero = creatures[0];
    hero.items[20] = item;
    const int32_t coins = party.coins;
    open_inventory_screen(0, 4096, 4096, 0, 1, heddas_shop);
    int16_t stall[shop_stock_entries];
    std::memcpy(stall, party.shop_stock[heddas_shop], sizeof stall);
    ASSERT_EQ(ui_mode, ui_mode_inventory);
    const short_rect& place = item_place_rects[20];
    click_inventory_screen(static_cast<int16_t>((place.left + place.right) / 2),
                           static_cast<int16_t>((place.top + place.bottom) / 2), -1, false);
    if (price < 1) {
      EXPECT_STREQ(inventory_help_line, "You can't sell this item.");
      EXPECT_FALSE(item_is_marked_for_sale(hero.items[20]));
    } else {
      ++sellable;
      EXPECT_STRNE(inventory_help_line, "You can't sell this item.");
      if (ui_mode == ui_mode_text_entry) click_text_entry_dialog(0, 0, 100);  // OK: all of the stack
      EXPECT_TRUE(item_is_marked_for_sale(hero.items[20]));
    }
    ASSERT_EQ(ui_mode, ui_mode_inventory);
    click_inventory_screen(0, 0, 1, true);
    EXPECT_EQ(ui_mode, ui_mode_idle);
    EXPECT_EQ(party.coins, coins + price) << "the sale pays the price shown";
    EXPECT_EQ(hero.items[20].type, price > 0 ? -1 : t);
    // What Hedda buys she sells on; what she refuses leaves her stall as it was.
    bool stocked = false;
    for (int e = 0; e < shop_stock_entries; ++e) {
      const int16_t entry = party.shop_stock[heddas_shop][e];
      stocked = stocked || (entry >= 0 && entry % 1000 == t);
    }
    if (price > 0) {
      EXPECT_TRUE(stocked);
    } else
      EXPECT_EQ(std::memcmp(stall, party.shop_stock[heddas_shop], sizeof stall), 0);
    construct_item_record(hero.items[20]);
  }
  EXPECT_GE(types, 15);
  EXPECT_GE(sellable, 10);
}

// A demo item with an ability of its own (not a weapon's blow) is there to be used: it takes a
// Quick Use slot, and its use star in the pack starts its ability.
TEST_F(DemoItems, EveryItemWithAnAbilityOfItsOwnIsUsedFromThePackOrAQuickUseSlot) {
  int usable = 0;
  for (int16_t t = 0; t < num_item_types; ++t) {
    const item_type_record& type = item_types[t];
    if (std::strcmp(type.name, "Unused") == 0 || type.ability < 0) continue;
    if (type.variety == 3 || type.variety == 18 || type.variety == 19) continue;  // weapons
    SCOPED_TRACE(type.name);
    ++usable;
    item_record item;
    init_item_of_type(item, t, 0, -1);
    ASSERT_GE(item.amount, 1) << "one to use at least";
    bool a_creatures_own = false;
    for (const creature_type_record& c : creature_types)
      for (const creature_abil_entry& a : c.abils) a_creatures_own = a_creatures_own || a.abil_num == type.ability;
    if (!a_creatures_own) {
      EXPECT_EQ(abilities[type.ability].fatigue_cost, 0) << "an item's own ability costs no vitality";
      EXPECT_EQ(abilities[type.ability].base_cooldown, 0) << "nor any rest before the next one";
    }
    EXPECT_TRUE(item_is_stackable(item)) << "more than one of it carried in one place";

    open_inventory_screen(0, 4096, 4096, 0, 0, -1);
    ASSERT_EQ(ui_mode, ui_mode_inventory);
    cursor_item = item;
    creature_record& hero = creatures[0];
    const short_rect& quick = item_place_rects[16];
    click_inventory_screen(static_cast<int16_t>((quick.left + quick.right) / 2),
                           static_cast<int16_t>((quick.top + quick.bottom) / 2), -1, false);
    EXPECT_EQ(hero.items[16].type, t) << inventory_help_line;
    construct_item_record(cursor_item);
    construct_item_record(hero.items[16]);
    click_inventory_screen(0, 0, 1, true);
    ASSERT_EQ(ui_mode, ui_mode_idle);
    open_inventory_screen(0, 4096, 4096, 0, 0, -1);
    hero.items[20] = item;
    const short_rect& star = item_corner_rects[20];
    click_inventory_screen(static_cast<int16_t>((star.left + star.right) / 2),
                           static_cast<int16_t>((star.top + star.bottom) / 2), -1, false);
    EXPECT_NE(ui_mode, ui_mode_inventory) << "the star closes the pack to use the item";
    if (abilities[type.ability].abil_type < 10) {
      EXPECT_TRUE(is_combat()) << "a weapon of war, used while exploring, starts a fight first";
    } else {
      EXPECT_TRUE(abil_is_locked());
      EXPECT_EQ(abil_get_abil_num(), type.ability);
    }
    cancel_action();
    test_support::reset_world();
    ASSERT_NO_FATAL_FAILURE(SetUp());
  }
  EXPECT_GE(usable, 3) << "the draughts and the grenade";
}

// The whole text of a file of the source tree.
std::string source_text(const std::string& relative) {
  std::ifstream in(std::string(DRUVEL_SOURCE_DIR) + "/" + relative);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string lower(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

// Every weapon the README names can be had in the demo: it lies in one of the zones, a shop of
// the demo stocks it, a script gives it or a new game's outfit holds it. Among them is a missile
// weapon, so the missile attack and W, which the README teaches, can be tried.
TEST_F(DemoItems, EveryWeaponTheReadmeNamesCanBeHad) {
  const std::string readme = lower(source_text("README.md"));
  ASSERT_FALSE(readme.empty());
  std::set<int16_t> had = {80, 110, 35, 197};  // the outfit of every new game
  for (int16_t z = 0; z < campaign_header.zone_count; ++z) {
    ASSERT_TRUE(load_campaign_zone(z));
    for (const item_placement& p : current_zone_record.items)
      if (p.type >= 0) had.insert(p.type);
  }
  init_shop_stocks();
  for (int shop = 0; shop < num_shops; ++shop)
    for (int e = 0; e < shop_stock_entries; ++e)
      if (party.shop_stock[shop][e] >= 0) had.insert(static_cast<int16_t>(party.shop_stock[shop][e] % 1000));
  for (const auto& entry : std::filesystem::directory_iterator(std::string(DRUVEL_SOURCE_DIR) + "/data/demo/Scripts")) {
    const std::string text = source_text("data/demo/Scripts/" + entry.path().filename().string());
    for (size_t at = text.find("reward_give("); at != std::string::npos; at = text.find("reward_give(", at + 1))
      had.insert(static_cast<int16_t>(std::atoi(text.c_str() + at + 12)));
  }
  int named = 0;
  bool missile = false;
  for (int16_t t = 0; t < num_item_types; ++t) {
    const item_type_record& type = item_types[t];
    if (std::strcmp(type.name, "Unused") == 0 || (type.variety != 3 && type.variety != 18 && type.variety != 19))
      continue;
    if (readme.find(lower(type.name)) == std::string::npos) continue;
    ++named;
    EXPECT_TRUE(had.count(t) == 1) << "the README names the " << type.name << ", which the demo holds nowhere";
    missile = missile || (type.variety == 19 && had.count(t) == 1);
  }
  EXPECT_GE(named, 2) << "the Hunting Bow and the broadsword at least";
  EXPECT_TRUE(missile) << "no missile weapon the README names can be had: the Missile button and W cannot be tried";
}

// The pack's lesson (hint 0) belongs to Miller's Race, where a new game wakes beside the
// broadsword: the first selection there starts it, and leaving the race ends it, so the pack
// opened to drink a draught in the cellar's fight shows no hint over it.
TEST_F(DemoItems, ThePacksLessonEndsBeforeTheFirstFight) {
  constexpr int16_t millers_race = 3, mill_cellar = 2;
  enter_zone(millers_race, 0, 1);
  ASSERT_EQ(party.current_zone, millers_race);
  clear_selection();
  select_party(0);
  EXPECT_EQ(get_flag(102, 0), 1) << "the first selection starts the lesson";
  object_script_seam.run_zone_state(1);  // the race left behind
  EXPECT_EQ(get_flag(102, 0), 2) << "the lesson outlives the race";
  enter_zone(mill_cellar, 0, 0);
  select_party(0);
  start_combat(false);
  ASSERT_TRUE(is_combat());
  open_inventory_screen(0, creatures[0].body.position.x, creatures[0].body.position.y, 0, 0, -1);
  ASSERT_EQ(ui_mode, ui_mode_inventory);
  assert_hint(0);
  for (const hint_box_record& h : hint_boxes) EXPECT_FALSE(h.shown) << h.text;
  click_inventory_screen(0, 0, 1, true);
}

// Call Wolf is the heroes' own: a creature block copies the one before it, and a monster or a
// villager that kept the heroes' wolf in its ability list would count it as a ranged ability and
// could whistle up wolves of its own.
TEST(DemoAbilities, OnlyTheHeroesClassesCallTheWolf) {
  ASSERT_TRUE(test_support::load_demo_world(0));
  constexpr int16_t call_wolf = 181;
  const std::set<int16_t> classes = {1, 6, 11, 16, 22};
  for (int16_t t = 0; t < num_creature_types; ++t) {
    if (std::strcmp(creature_types[t].name, "Unused") == 0) continue;
    bool calls = false;
    for (const creature_abil_entry& a : creature_types[t].abils) calls = calls || a.abil_num == call_wolf;
    EXPECT_EQ(calls, classes.count(t) == 1) << creature_types[t].name;
  }
  test_support::unload_demo_world();
}

// ---- words: one hero --------------------------------------------------------------------------

// The quoted texts of a field in a script file: each `field... = "text"` on a line.
std::vector<std::string> quoted_fields(const std::string& path, const std::string& field) {
  std::vector<std::string> found;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const size_t at = line.find_first_not_of(' ');
    if (at == std::string::npos || line.compare(at, field.size(), field) != 0) continue;
    const size_t open = line.find('"'), close = line.rfind('"');
    if (open != std::string::npos && close > open) found.push_back(line.substr(open + 1, close - open - 1));
  }
  return found;
}

bool has_word(const std::string& text, const std::string& word) {
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const bool starts = at == 0 || !std::isalpha(static_cast<unsigned char>(text[at - 1]));
    const size_t end = at + word.size();
    const bool ends = end == text.size() || !std::isalpha(static_cast<unsigned char>(text[end]));
    if (starts && ends) return true;
  }
  return false;
}

// The demo's hero travels alone (the opening slides say so): nobody speaks to it as a group, the
// answers it gives speak for one, and the story's defeat speaks of the hero, not of a party.
TEST(DemoWords, ThePeopleOfTheValleySpeakToOneHero) {
  const std::string scripts = std::string(DRUVEL_SOURCE_DIR) + "/data/demo/Scripts/";
  int dialogues = 0;
  for (const auto& entry : std::filesystem::directory_iterator(scripts)) {
    const std::string name = entry.path().filename().string();
    if (name.size() < 7 || name.compare(name.size() - 7, 7, "dlg.txt") != 0) continue;
    SCOPED_TRACE(name);
    ++dialogues;
    for (const std::string& answer : quoted_fields(entry.path().string(), "question"))
      for (const char* word : {"we", "We", "us", "our", "Our", "ours", "ourselves"})
        EXPECT_FALSE(has_word(answer, word)) << "the hero answers for a group: " << answer;
    for (const char* field : {"text1", "text2", "text3", "text4", "text5", "text6", "text7", "text8"})
      for (const std::string& said : quoted_fields(entry.path().string(), field))
        for (const char* word : {"friends", "Friends", "travellers", "Travellers", "names", "yourselves", "all of you"})
          EXPECT_FALSE(has_word(said, word)) << "spoken to a group: " << said;
  }
  EXPECT_GE(dialogues, 6);
  for (const std::string& told : quoted_fields(scripts + "textplot.txt", ""))
    EXPECT_FALSE(has_word(told, "party")) << "the story speaks of a party: " << told;
}

// The notice pages speak of what opened them: the game opens page 0 when a party member falls,
// 1 when one is poisoned or diseased, 2 when a foe stops one walking in a fight and 3 when one's
// vitality runs low. Each has a title and words under it, and says what happened.
TEST(DemoWords, EachNoticePageSpeaksOfTheMomentThatOpensIt) {
  ASSERT_TRUE(test_support::load_demo_world(1));
  const struct {
    int16_t page;
    const char* word;
  } pages[] = {{0, "fall"}, {1, "oison"}, {2, "stop"}, {3, "itality"}};
  for (const auto& c : pages) {
    SCOPED_TRACE(c.page);
    char title[512], first[512], second[512];
    get_text_library_string(title, sizeof title, 9, static_cast<int16_t>(3 * c.page + 100));
    get_text_library_string(first, sizeof first, 9, static_cast<int16_t>(3 * c.page + 101));
    get_text_library_string(second, sizeof second, 9, static_cast<int16_t>(3 * c.page + 102));
    EXPECT_NE(title[0], 0) << "a notice with no title";
    EXPECT_NE(first[0], 0) << "a notice with no words";
    const std::string all = std::string(title) + " " + first + " " + second;
    EXPECT_NE(all.find(c.word), std::string::npos) << "the page speaks of something else: " << all;
  }
  test_support::unload_demo_world();
}

// The game's words speak to one hero in a demo that has no companions: the loading tips, the
// class descriptions, the skills' long descriptions, the instructions and the medals name no
// companions, friends or party at the hero's side.
TEST(DemoWords, TheTipsAndDescriptionsKnowTheHeroTravelsAlone) {
  ASSERT_TRUE(test_support::load_demo_world(0));
  const struct {
    int16_t library, first, last;
    const char* what;
  } texts[] = {{9, 0, 34, "loading tip"},
               {1, 100, 149, "class description"},
               {2, 0, 619, "skill description"},
               {6, 0, 619, "instruction"},
               {3, 0, 59, "medal"}};
  int read = 0;
  for (const auto& t : texts)
    for (int16_t n = t.first; n <= t.last; ++n) {
      char text[512];
      get_text_library_string(text, sizeof text, t.library, n);
      if (text[0] == 0) continue;
      ++read;
      for (const char* word : {"companion", "companions", "friend", "friends", "party", "Party", "allies", "group"})
        EXPECT_FALSE(has_word(text, word)) << t.what << " " << n << " speaks of a group: " << text;
    }
  EXPECT_GE(read, 150);
  test_support::unload_demo_world();
}

// A loading tip is shown to every hero, whatever the class: one that names a class speaks of that
// class, never to the player as if the hero were of it ("Sorcerers are frail. Let the tame wolf
// stand between you and the rats." read by a Duelist).
TEST(DemoWords, ATipThatNamesAClassDoesNotTakeTheHeroForOne) {
  ASSERT_TRUE(test_support::load_demo_world(0));
  for (int16_t n = 0; n <= 34; ++n) {
    char text[512];
    get_text_library_string(text, sizeof text, 9, n);
    bool names_a_class = false;
    for (const char* cls : {"Duelist", "Duelists", "Stalker", "Stalkers", "Shaman", "Shamans", "Sorcerer", "Sorcerers",
                            "Artificer", "Artificers"})
      names_a_class = names_a_class || has_word(text, cls);
    if (!names_a_class) continue;
    for (const char* word : {"you", "You", "your", "Your"})
      EXPECT_FALSE(has_word(text, word)) << "tip " << n << " names a class and speaks to the player: " << text;
  }
  test_support::unload_demo_world();
}

// A loading tip comes up for a hero of any class, picked at random: none names a class, nor an
// ability that some of the heroes' classes have and others lack (a Sorcerer's tip read by a
// Shaman).
TEST(DemoWords, NoLoadingTipSpeaksOfOneClassOnly) {
  ASSERT_TRUE(test_support::load_demo_world(0));
  const int16_t hero_classes[] = {1, 6, 11, 16, 22};
  std::map<int16_t, int> held_by;  // ability: how many of the classes have it
  for (const int16_t c : hero_classes) {
    std::set<int16_t> own;
    for (const creature_abil_entry& a : creature_types[c].abils)
      if (a.abil_num >= 0) own.insert(a.abil_num);
    for (const int16_t a : own) ++held_by[a];
  }
  std::vector<std::string> names = {"Duelist", "Duelists", "Stalker",   "Stalkers",  "Shaman",
                                    "Shamans", "Sorcerer", "Sorcerers", "Artificer", "Artificers"};
  for (const auto& [a, classes] : held_by)
    if (classes < 5) names.emplace_back(abilities[a].name);
  ASSERT_GT(names.size(), 10u) << "every class has every ability";
  for (int16_t n = 0; n <= 34; ++n) {
    char text[512];
    get_text_library_string(text, sizeof text, 9, n);
    for (const std::string& name : names)
      EXPECT_FALSE(has_word(text, name)) << "tip " << n << " speaks of " << name << " alone: " << text;
  }
  test_support::unload_demo_world();
}

// The story's slides keep its time in order: it begins in a hungry autumn, and the ending, read
// screen by screen as the demo's win builds it, names the seasons that follow in their turn,
// and only then what happens years later.
TEST(DemoWords, TheEndingTellsItsSeasonsInTheirTurn) {
  ASSERT_TRUE(test_support::load_demo_world(1));
  char text[512];
  get_text_library_string(text, sizeof text, 10, 1);
  EXPECT_TRUE(has_word(lower(text), "autumn")) << "the opening's season: " << text;
  // The demo's win: the story flags clear but the council's thanks.
  set_flag(7, 20, 1);
  build_ending_screens();
  const std::vector<std::pair<std::string, int>> times = {{"autumn", 0}, {"winter", 1},      {"spring", 2},
                                                          {"summer", 3}, {"years later", 4}, {"years on", 4}};
  int now = 0, lines = 0;
  std::string then = "the opening";
  for (const ending_screen& screen : story.ending)
    for (const int16_t line : screen.lines) {
      if (line < 0) continue;
      ++lines;
      get_text_library_string(text, sizeof text, 10, line);
      const std::string said = lower(text);
      int earliest = 99, latest = -1;
      for (const auto& [word, when] : times)
        if (said.find(word) != std::string::npos) earliest = std::min(earliest, when), latest = std::max(latest, when);
      if (latest < 0) continue;
      EXPECT_GE(earliest, now) << "line " << line << " (" << text << ") goes back before " << then;
      now = std::max(now, latest);
      then = text;
    }
  EXPECT_GE(lines, 10);
  test_support::unload_demo_world();
}

// The opening slides speak to every hero: none names a weapon, which a hero of another class
// does not carry ("Pack your blade" to an archer).
TEST(DemoWords, TheOpeningNamesNoWeaponOfOneClass) {
  ASSERT_TRUE(test_support::load_demo_world(0));
  for (int16_t n = 0; n < 30; ++n) {
    char text[512];
    get_text_library_string(text, sizeof text, 10, n);
    for (const char* weapon : {"blade", "blades", "sword", "swords", "bow", "bows", "arrows", "staff", "staves",
                               "hammer", "axe", "cudgel", "orb", "spells"})
      EXPECT_FALSE(has_word(lower(text), weapon)) << "opening string " << n << ": " << text;
  }
  test_support::unload_demo_world();
}

// Osk sends the letter to tell Druvel the grain is coming: the letter carried says so, and asks
// nobody for help.
TEST(DemoWords, OsksLetterSaysTheGrainIsComing) {
  ASSERT_TRUE(test_support::load_demo_world(0));
  char text[512];
  get_text_library_string(text, sizeof text, 7, 103);
  EXPECT_NE(lower(text).find("grain is coming"), std::string::npos) << text;
  EXPECT_FALSE(has_word(lower(text), "help")) << text;
  test_support::unload_demo_world();
}

// The journal's Journal tab lists all its two hundred pages, "[Empty]" where nothing is
// recorded: the instructions on the journal tell a player so, and how a page is filled.
TEST(DemoWords, TheInstructionsSayWhatAnEmptyJournalPageIs) {
  ASSERT_TRUE(test_support::load_demo_world(0));
  bool told = false;
  for (int16_t n = 0; n < 620 && !told; ++n) {
    char text[512];
    get_text_library_string(text, sizeof text, 6, n);
    const std::string said = text;
    told = said.find("[Empty]") != std::string::npos && said.find("Record") != std::string::npos;
  }
  EXPECT_TRUE(told) << "no instruction names the [Empty] pages and the Record button that fills them";
  test_support::unload_demo_world();
}

// The tooltips of abilities say "Fatigue" for what an ability costs, and the health bars and the
// character screen say "Vitality": every tip or instruction that speaks of what an ability costs
// in vitality gives it the tooltip's name too, so the player can tell they are one thing.
TEST(DemoWords, WhatAnAbilityCostsIsCalledItsFatigue) {
  ASSERT_TRUE(test_support::load_demo_world(0));
  int speak = 0;
  for (const int16_t library : {int16_t{6}, int16_t{9}})
    for (int16_t n = 0; n < 620; ++n) {
      char text[512];
      get_text_library_string(text, sizeof text, library, n);
      const std::string said = lower(text);
      if (said.find("vitality") == std::string::npos || said.find("ability") == std::string::npos ||
          said.find("cost") == std::string::npos)
        continue;
      ++speak;
      EXPECT_NE(std::string(text).find("Fatigue"), std::string::npos)
          << "library " << library << " string " << n << ": " << text;
    }
  EXPECT_GE(speak, 2);
  test_support::unload_demo_world();
}

// The instructions show a picture with topic 0 and with topics 11, 12 and 13: each of those has
// its words, the topics run from 0 with no empty one before the last, and the pictures exist.
TEST(DemoWords, EveryInstructionTopicWithAPictureHasItsWords) {
  ASSERT_TRUE(test_support::load_demo_world(0));
  int16_t last = -1;
  for (int16_t t = 0; t < journal_topics; ++t) {
    char title[512];
    get_text_library_string(title, sizeof title, 6, static_cast<int16_t>(20 * t));
    if (title[0] != 0) last = t;
  }
  for (int16_t t = 0; t <= last; ++t) {
    char title[512], first[512];
    get_text_library_string(title, sizeof title, 6, static_cast<int16_t>(20 * t));
    get_text_library_string(first, sizeof first, 6, static_cast<int16_t>(20 * t + 1));
    EXPECT_NE(title[0], 0) << "topic " << t << " is an empty line in the list";
    EXPECT_NE(first[0], 0) << "topic " << t << " has a title and no words";
  }
  for (const int16_t t : {0, 11, 12, 13}) {
    EXPECT_LE(t, last) << "topic " << t << ", which has a picture, has no words";
    EXPECT_TRUE(std::filesystem::exists(graphic_file_path(t == 0 ? 165 : 167))) << "topic " << t << "'s picture";
  }
  test_support::unload_demo_world();
}

// ---- abilities: an icon of their own --------------------------------------------------------

// A cell of the button-icon sheet (graphic 132), as pixels.
std::vector<uint8_t> icon_pixels(const kit::image_rgba& sheet, int16_t k) {
  std::vector<uint8_t> pixels;
  for (int y = (k / 10) * 47 + 1; y < (k / 10) * 47 + 47; ++y)
    for (int x = (k % 10) * 47 + 1; x < (k % 10) * 47 + 47; ++x)
      for (int ch = 0; ch < 3; ++ch)
        pixels.push_back(x < sheet.width && y < sheet.height
                             ? sheet.pixels[(static_cast<size_t>(y) * sheet.width + x) * 4 + ch]
                             : 0);
  return pixels;
}

// The face colour of an icon cell: a point of its face left of the middle, clear of the bevel and
// of the symbol.
std::array<int, 3> icon_face(const kit::image_rgba& sheet, int16_t k) {
  const size_t at = (static_cast<size_t>((k / 10) * 47 + 1 + 23) * sheet.width + (k % 10) * 47 + 1 + 4) * 4;
  return {sheet.pixels[at], sheet.pixels[at + 1], sheet.pixels[at + 2]};
}

// The ink of an icon's symbol: the pixels of its middle far lighter than its face.
std::vector<bool> icon_ink(const kit::image_rgba& sheet, int16_t k) {
  const std::array<int, 3> face = icon_face(sheet, k);
  std::vector<bool> ink;
  for (int y = (k / 10) * 47 + 6; y < (k / 10) * 47 + 42; ++y)
    for (int x = (k % 10) * 47 + 6; x < (k % 10) * 47 + 42; ++x) {
      const uint8_t* p = &sheet.pixels[(static_cast<size_t>(y) * sheet.width + x) * 4];
      ink.push_back(p[0] + p[1] + p[2] > face[0] + face[1] + face[2] + 150);
    }
  return ink;
}

// The ability list and the Quick Spell buttons show an ability by the icon its number names. Every
// ability of the demo shows a picture of its own: no other ability's, and none of the button
// bar's own buttons, OK or Cancel. Each wears a colour of its own (the README promises it) and a
// symbol of its own, and an ability a skill trains shows the picture the character screen shows
// for that skill.
TEST(DemoAbilities, EachShowsAnIconNoOtherAbilityOrButtonShows) {
  ASSERT_TRUE(test_support::load_demo_world(0));
  kit::image_rgba sheet;
  std::string error;
  ASSERT_TRUE(kit::decode_image_file(graphic_file_path(132), sheet, error)) << error;
  std::map<std::vector<uint8_t>, std::string> shown;
  // The bar's buttons (melee and missile in each of their faces, ability, inventory, journal,
  // instructions, menu, the empty Quick Spell and Quick Use faces and a held item), then OK and
  // Cancel.
  for (int16_t k : {0, 1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15, 20, 21})
    shown.emplace(icon_pixels(sheet, k), "button cell " + std::to_string(k));
  int abilities_seen = 0;
  struct drawn_icon {
    std::string who;
    std::array<int, 3> face;
    std::vector<bool> ink;
  };
  std::vector<drawn_icon> drawn;
  for (int16_t a = 0; a < num_abilities; ++a) {
    if (std::strcmp(abilities[a].name, "Unused") == 0) continue;
    ++abilities_seen;
    const int16_t k = ability_icon(a);
    const std::string who =
        std::string(abilities[a].name) + " (ability " + std::to_string(a) + ", cell " + std::to_string(k) + ")";
    EXPECT_LT((k / 10) * 47 + 47, sheet.height + 1) << who << " lies outside the sheet";
    const auto [at, fresh] = shown.emplace(icon_pixels(sheet, k), who);
    EXPECT_TRUE(fresh) << who << " shows the same picture as " << at->second;
    const int16_t skill = abilities[a].skill_ability_linked_to;
    if (skill >= 0) {
      EXPECT_EQ(k, skill_icon_cell(skill)) << who << " and the skill that trains it look different";
    }
    drawn.push_back({who, icon_face(sheet, k), icon_ink(sheet, k)});
  }
  EXPECT_GE(abilities_seen, 10);
  for (size_t i = 0; i < drawn.size(); ++i)
    for (size_t j = i + 1; j < drawn.size(); ++j) {
      const auto& a = drawn[i];
      const auto& b = drawn[j];
      int apart = 0;
      for (int ch = 0; ch < 3; ++ch) apart += std::abs(a.face[ch] - b.face[ch]);
      EXPECT_GE(apart, 60) << a.who << " and " << b.who << " wear the same colour";
      int both = 0, either = 0;
      for (size_t p = 0; p < a.ink.size(); ++p) both += a.ink[p] && b.ink[p], either += a.ink[p] || b.ink[p];
      EXPECT_LT(both * 10, either * 7) << a.who << " and " << b.who << " show the same symbol";
    }
  test_support::unload_demo_world();
}

// One of the demo's graphic files, decoded; a failure names the file's fault.
bool read_demo_graphic(int16_t n, kit::image_rgba& picture) {
  std::string error;
  const bool read = kit::decode_image_file(graphic_file_path(n), picture, error);
  if (!read) ADD_FAILURE() << "graphic " << n << ": " << error;
  return read;
}

// The character screen shows a class's thirteen skills side by side: each wears a symbol and a
// colour of its own among them, and Archery shows the bow the Bow Shot shows; the three
// specializations below them differ too.
TEST(DemoSkills, EachOfAClasssSkillsShowsAPictureOfItsOwn) {
  ASSERT_TRUE(test_support::load_demo_world(0));
  kit::image_rgba sheet;
  ASSERT_TRUE(read_demo_graphic(132, sheet));
  const auto same_symbol = [&](int16_t a, int16_t b) {
    const std::vector<bool> ia = icon_ink(sheet, a), ib = icon_ink(sheet, b);
    int both = 0, either = 0;
    for (size_t p = 0; p < ia.size(); ++p) both += ia[p] && ib[p], either += ia[p] || ib[p];
    return both * 10 >= either * 7;
  };
  for (int16_t c = 0; c < 5; ++c) {
    std::vector<int16_t> stats;
    for (int16_t s = 10 + 15 * c; s <= 22 + 15 * c; ++s) stats.push_back(s);
    for (size_t i = 0; i < stats.size(); ++i)
      for (size_t j = i + 1; j < stats.size(); ++j) {
        const int16_t a = skill_icon_cell(stats[i]), b = skill_icon_cell(stats[j]);
        char name_a[128], name_b[128];
        get_text_library_string(name_a, sizeof name_a, 1, stats[i]);
        get_text_library_string(name_b, sizeof name_b, 1, stats[j]);
        const std::array<int, 3> fa = icon_face(sheet, a), fb = icon_face(sheet, b);
        int apart = 0;
        for (int ch = 0; ch < 3; ++ch) apart += std::abs(fa[ch] - fb[ch]);
        EXPECT_GE(apart, 60) << name_a << " and " << name_b << " wear the same colour";
        EXPECT_FALSE(same_symbol(a, b)) << name_a << " and " << name_b << " show the same symbol";
      }
  }
  // The three specializations beside them, each its own.
  for (int16_t m = 0; m < 3; ++m)
    for (int16_t n = static_cast<int16_t>(m + 1); n < 3; ++n)
      EXPECT_FALSE(same_symbol(specialization_icon_cell(m), specialization_icon_cell(n)))
          << "specializations " << m << " and " << n << " show the same symbol";
  constexpr int16_t archery = 25, bow_shot = 109;
  EXPECT_TRUE(same_symbol(skill_icon_cell(archery), ability_icon(bow_shot)))
      << "Archery does not show the bow the Bow Shot shows";
  test_support::unload_demo_world();
}

// The large glows (graphic 301, class-1 particle kinds) burst from the title's buttons as the
// pointer reaches them, spinning and growing: each is a twinkle of light, its rays tapering from
// a bright core to points, never an even stick that reads as a splinter of the frame.
TEST(DemoPictures, EveryLargeGlowIsATwinkleOfLight) {
  ASSERT_TRUE(test_support::load_demo_world(0));
  kit::image_rgba sheet;
  ASSERT_TRUE(read_demo_graphic(301, sheet));
  const auto at = [&](int x, int y) { return &sheet.pixels[(static_cast<size_t>(y) * sheet.width + x) * 4]; };
  const auto inked = [&](int x, int y) {
    const uint8_t* p = at(x, y);
    return !(p[0] == 255 && p[1] == 255 && p[2] == 255);  // white is the key
  };
  const auto brightness = [&](int x, int y) { return at(x, y)[0] + at(x, y)[1] + at(x, y)[2]; };
  for (int16_t kind = 0; kind < 40; ++kind) {
    const int cx = 1 + (kind % 10) * 41 + 20, cy = 1 + (kind / 10) * 41 + 20;
    // The right-hand ray's thickness near the core and near its point.
    const auto across = [&](int dx) {
      int n = 0;
      for (int dy = -6; dy <= 6; ++dy) n += inked(cx + dx, cy + dy);
      return n;
    };
    EXPECT_GT(across(2), across(8)) << "kind " << kind << ": its ray does not taper";
    EXPECT_GT(across(8), 0) << "kind " << kind << ": no ray";
    EXPECT_GT(brightness(cx, cy), brightness(cx + 8, cy) + 60) << "kind " << kind << ": no bright core";
  }
  test_support::unload_demo_world();
}

// ---- the places the story tells of -------------------------------------------------------------

// The terrain tiles of a zone's surface named so, as the definitions name them.
std::vector<point> tiles_named(const char* name) {
  std::vector<point> found;
  const zone_map& m = current_zone_record.maps[0];
  for (int x = 0; x < zone_tiles; ++x)
    for (int y = 0; y < zone_tiles; ++y)
      if (m.terrain[x][y] > 0 && std::strcmp(terrain_types[m.terrain[x][y]].name, name) == 0)
        found.push_back(point{x, y});
  return found;
}

int32_t tiles_apart(point a, point b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); }

int32_t nearest(const std::vector<point>& tiles, point to) {
  int32_t best = 1 << 20;
  for (const point& t : tiles) best = std::min(best, tiles_apart(t, to));
  return best;
}

// The Old Mill's yard holds what the story speaks of: the mill, with the cellar door at the foot
// of its wall and its wheel beside it, and the barn where the carts stood; Hedda keeps her stall
// on the Mill Road, right beside her.
TEST(DemoPlaces, TheYardHasItsMillAndBarnAndHeddaHerStall) {
  ASSERT_TRUE(test_support::load_demo_world(0));
  constexpr int16_t mill_road = 0, old_mill = 1;
  ASSERT_TRUE(load_campaign_zone(old_mill));
  const std::vector<point> mill = tiles_named("Mill Wall"), barn = tiles_named("Barn Wall");
  EXPECT_GE(mill.size(), 20u) << "no mill in the yard";
  EXPECT_GE(barn.size(), 20u) << "no barn in the yard";
  int doors = 0;
  for (const object_placement& o : current_zone_record.objects)
    if (o.type == 1) {
      ++doors;
      EXPECT_EQ(nearest(mill, point{o.x / 256, o.y / 256}), 1) << "the cellar door stands away from the mill";
    }
  EXPECT_EQ(doors, 1);
  const std::vector<point> wheel = tiles_named("Water Wheel");
  ASSERT_EQ(wheel.size(), 1u);
  EXPECT_EQ(nearest(mill, wheel[0]), 1) << "the wheel stands away from the mill";

  ASSERT_TRUE(load_campaign_zone(mill_road));
  const std::vector<point> stall = tiles_named("Market Stall");
  int heddas = 0;
  for (const creature_start_record& c : current_zone_record.creatures)
    if (std::strcmp(c.script, "villager") == 0) {
      ++heddas;
      EXPECT_LE(nearest(stall, point{c.x / 256, c.y / 256}), 1) << "Hedda has no stall beside her";
    }
  EXPECT_EQ(heddas, 1);
  test_support::unload_demo_world();
}

// Osk says the rats lie in wait at the foot of the cellar steps: they start there, round the
// place where the party comes down, not across the cellar.
TEST(DemoPlaces, TheRatsWaitAtTheFootOfTheCellarSteps) {
  ASSERT_TRUE(test_support::load_demo_world(0));
  constexpr int16_t mill_cellar = 2;
  ASSERT_TRUE(load_campaign_zone(mill_cellar));
  const std::vector<point> steps = tiles_named("Cellar Steps");
  ASSERT_FALSE(steps.empty());
  const point arrival = current_zone_record.entry_points[0];
  EXPECT_LE(nearest(steps, arrival), 3) << "the party comes down far from the steps";
  int rats = 0;
  for (const creature_start_record& c : current_zone_record.creatures) {
    if (c.type < 0) continue;
    ++rats;
    const point at{c.x / 256, c.y / 256};
    EXPECT_LE(nearest(steps, at), 6) << "a rat waits across the cellar, at " << at.x << ", " << at.y;
    EXPECT_LE(tiles_apart(at, arrival), 4) << "a rat waits away from where the party comes down";
  }
  EXPECT_EQ(rats, 3);
  test_support::unload_demo_world();
}

// ---- the cellar's way up --------------------------------------------------------------------

constexpr int16_t old_mill = 1, mill_cellar = 2;
constexpr int16_t cellar_steps_terrain = 12;

// The hero alone in the Mill Cellar, as a new game's hero comes down the steps, drawn in a
// 1280 x 800 window.
class CellarSteps : public ::testing::Test {
 protected:
  static constexpr int width = 1280, height = 800;
  void SetUp() override {
    test_support::reset_world();
    canvas_ = std::make_unique<test_support::map_canvas>(width, height);
    ASSERT_TRUE(canvas_->ready()) << canvas_->error();
    ASSERT_TRUE(canvas_->use_demo_play_screen());
    set_mouse_point_source(test_support::read_fake_mouse);
    game_mode = game_mode_exploring;
    ui_mode = ui_mode_idle;
    loop_now = clock_.now();
    test_support::place_creature(0, 0, 0, 0, 1);
    enter_zone(mill_cellar, 0, 0);
    ASSERT_EQ(party.current_zone, mill_cellar);
    select_party(0);
  }
  void TearDown() override {
    set_mouse_point_source(nullptr);
    canvas_.reset();
    test_support::reset_world();
  }
  // The frame as the game draws it, the view on the given tile and the hero's sight brought up
  // to date.
  std::vector<uint8_t> draw_frame(point view_tile) {
    canvas_->centre_on_tile(view_tile.x, view_tile.y);
    update_visible_tiles();
    build_draw_list();
    canvas_->clear();
    draw_screen();
    return canvas_->read_all();
  }
  std::unique_ptr<test_support::map_canvas> canvas_;
  test_support::fake_clock clock_;
};

// The steps rise from row 30 of the cellar, and their picture stands over the tiles behind
// them: a player clicks the picture, not its foot, and from wherever the hero stands. Every
// part of the steps' picture, clicked from the foot of the steps, from the middle of the cellar
// and from its far corner, sends the hero out by the steps' rectangle to the yard; and the map
// names the way.
TEST_F(CellarSteps, AClickAnywhereOnTheStepsLeadsUpToTheYardFromAnywhere) {
  const zone_map& m = current_zone_record.maps[0];
  std::vector<point> steps;
  for (int x = 0; x < 128; ++x)
    for (int y = 0; y < 128; ++y)
      if (m.terrain[x][y] == cellar_steps_terrain) steps.push_back(point{x, y});
  ASSERT_FALSE(steps.empty()) << "the cellar has no steps";

  bool named = false;
  for (int k = 0; k < zone_map_places; ++k)
    for (const point& t : steps)
      named = named || (m.place_locs[k].x == t.x && m.place_locs[k].y == t.y && m.place_names[k][0] != 0);
  EXPECT_TRUE(named) << "no place on the map names the steps";

  // Where the steps are drawn: the frame with and without them, the view on the steps.
  const point view{62, 32};
  const std::vector<uint8_t> with_steps = draw_frame(view);
  canvas_->save_png(picture_path("cellar_steps"));
  for (const point& t : steps) set_terrain(0, t.x, t.y, 0);
  const std::vector<uint8_t> without_steps = draw_frame(view);
  for (const point& t : steps) set_terrain(0, t.x, t.y, cellar_steps_terrain);
  // A step's picture stands on its tile: 128 pixels wide, 208 high from the tile's lowest corner.
  const auto on_a_step = [&steps](int sx, int sy) {
    for (const point& t : steps) {
      const point c = world_to_screen(t.x * 256 + 128, t.y * 256 + 128);
      if (sx >= c.x - 64 && sx < c.x + 64 && sy >= c.y + 40 - 208 && sy < c.y + 40) return true;
    }
    return false;
  };
  std::vector<point> clicks;
  for (int sy = 0; sy < height; sy += 10)
    for (int sx = 0; sx < width; sx += 10) {
      const size_t at = (static_cast<size_t>(sy) * width + sx) * 4;
      if (on_a_step(sx, sy) && std::memcmp(&with_steps[at], &without_steps[at], 3) != 0)
        clicks.push_back(point{sx, sy});
    }
  ASSERT_GT(clicks.size(), 200u);

  const point stands[] = {{62, 34}, {64, 48}, {40, 60}};
  for (const point& stand : stands) {
    SCOPED_TRACE("the hero at tile " + std::to_string(stand.x) + ", " + std::to_string(stand.y));
    int led_out = 0;
    std::string missed;
    for (const point& s : clicks) {
      const point from{stand.x * 256 + 64, stand.y * 256 + 64};
      place_char_at_loc(0, from.x, from.y, from.x, from.y - 256, false);
      pending_zone = -1;
      canvas_->centre_on_tile(view.x, view.y);
      update_visible_tiles();
      build_draw_list();
      test_support::fake_mouse = s;
      handle_window_event(test_support::button_event(3, 1));
      handle_window_event(test_support::button_event(2, 1));
      for (int step = 0; step < 2000 && pending_zone < 0 && char_is_moving(creatures[0]); ++step)
        test_support::run_movement_steps(clock_, 1);
      if (pending_zone == old_mill) {
        ++led_out;
      } else if (missed.size() < 300) {
        const point w = screen_to_world(s.x, s.y);
        missed += " (" + std::to_string(s.x) + ", " + std::to_string(s.y) + ") on tile " + std::to_string(w.x / 256) +
                  ", " + std::to_string(w.y / 256) + ";";
      }
    }
    EXPECT_EQ(led_out, static_cast<int>(clicks.size())) << "clicks on the steps that led nowhere:" << missed;
  }
}

}  // namespace

namespace {

// Whether the screen rectangle lies under a panel that takes clicks (the roster, the map panel,
// the button bar; the message log passes its clicks on to the map).
std::string panel_over(const short_rect& r) {
  for (int16_t i = 0; i < first_modal_window_slot; ++i)
    if (window_slot_kind[i] >= 0 && window_slot_kind[i] != 16 && window_slot_visible[i] > 0 &&
        rects_overlap(r, window_slot_rect[i]))
      return "window kind " + std::to_string(window_slot_kind[i]);
  return "";
}

// On the smallest screen the game accepts, the view on the hero shows the way on: the cellar
// door across the Old Mill's yard as the hero comes in by the yard gate, and the steps up out of
// the cellar from just below them, neither under the minimap nor any other panel.
TEST(ShortScreen, TheCellarDoorAndTheStepsUpStandClearOfThePanels) {
  test_support::reset_world();
  test_support::map_canvas canvas(1024, 600);
  ASSERT_TRUE(canvas.ready()) << canvas.error();
  ASSERT_TRUE(canvas.use_demo_play_screen());
  test_support::fake_clock clock;
  loop_now = clock.now();
  game_mode = game_mode_exploring;
  ui_mode = ui_mode_idle;
  test_support::place_creature(0, 0, 0, 0, 1);
  // The map panel where a new game puts it: at the top right.
  party.map_panel[0] = 1, party.map_panel[1] = 1024 - 299, party.map_panel[2] = 0;
  enter_zone(old_mill, 0, 0);
  select_party(0);
  set_view_center(creatures[0].body.position.x, creatures[0].body.position.y);
  update_visible_tiles();
  build_draw_list();
  layout_hud_windows();
  bool door_found = false;
  for (const map_object_record& o : map_objects)
    if (o.type >= 0 && o.body.tile.x == 70 && o.body.tile.y == 56) {
      door_found = true;
      // The door itself: the lower part of its picture's box, above which it is clear air.
      short_rect door = o.body.screen_box;
      door.top = static_cast<int16_t>(door.bottom - rect_height(door) * 3 / 5);
      EXPECT_EQ(panel_over(door), "") << "the cellar door lies under " << panel_over(door);
    }
  EXPECT_TRUE(door_found) << "no cellar door in the yard";

  // In the cellar, the hero two steps below the stairs, where the rats wait.
  enter_zone(mill_cellar, 0, 0);
  select_party(0);
  move_map_body_to(creatures[0].body, 64 * 256 + 128, 32 * 256 + 128);
  set_view_center(creatures[0].body.position.x, creatures[0].body.position.y);
  update_visible_tiles();
  build_draw_list();
  layout_hud_windows();
  const zone_map& m = current_zone_record.maps[0];
  int steps = 0;
  for (int x = 0; x < 128; ++x)
    for (int y = 0; y < 128; ++y) {
      if (m.terrain[x][y] != cellar_steps_terrain) continue;
      ++steps;
      // The step on its tile (its picture rises into clear air above).
      const point c = world_to_screen(x * 256 + 128, y * 256 + 128);
      const short_rect step = corners(c.x - 60, c.y - 40, c.x + 60, c.y + 40);
      EXPECT_EQ(panel_over(step), "") << "the step at (" << x << ", " << y << ") lies under " << panel_over(step);
    }
  EXPECT_GT(steps, 0);
  test_support::reset_world();
}

}  // namespace
