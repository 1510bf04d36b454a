// The talk screen: conversations with the demo's villager through keys and clicks, the Record
// button, leaving, the error cases, and the screen drawn on both back ends.
#include "ui/talk_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "kit/keys.h"
#include "render/text.h"
#include "rules/periodic.h"
#include "rules/zones.h"
#include "script/dialogue.h"
#include "world/dialogue_records.h"
#include "script/instances.h"
#include "script/interpreter.h"
#include "script/tokenizer.h"
#include "support/demo_world.h"
#include "support/fake_clock.h"
#include "support/key_presses.h"
#include "support/log_lines.h"
#include "support/map_canvas.h"
#include "support/scratch_folder.h"
#include "support/screen_pictures.h"
#include "support/world_fixtures.h"
#include "ui/events.h"
#include "world/game_window.h"
#include "ui/journal_screen.h"
#include "ui/screen_buttons.h"
#include "world/settings.h"
#include "ui/shop_screen.h"
#include "ui/talk_seam.h"
#include "ui/widgets.h"
#include "ui/windows.h"
#include "world/creatures.h"
#include "world/files.h"
#include "world/party_record.h"
#include "world/utilities.h"
#include "world/message_log.h"

namespace {

using test_support::newest_log_line;

constexpr int16_t villager = 8;  // the Mill Road villager's slot once the zone is entered

void press(int32_t code) { test_support::press_key(code); }

point centre_of(const short_rect& r) { return point{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

void click_at(const short_rect& r) {
  const point p = centre_of(r);
  click_talk_screen(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), -1);
}

// The text of response i on the screen, or "" for none.
std::string response(int i) { return talk_state.current.responses[i].text; }

// Mill Road entered on the demo data, drawn in a window of the 2D back end so that the
// responses get their click areas.
class DemoTalk : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas_ = std::make_unique<test_support::map_canvas>(1024, 768);
    ASSERT_TRUE(canvas_->ready()) << canvas_->error();
    ASSERT_TRUE(test_support::load_demo_world(2));
    ASSERT_TRUE(canvas_->use_demo_data());
    set_rect(window_rect, 0, 0, 1024, 768);
    game_area_rect = window_rect;
    previous_root_ = save_root;
    previous_root_ok_ = save_root_ok;
    save_root = saves_.path();
    save_root_ok = 1;
    create_save_folders();
    enter_zone(0, 0, 0);
    ASSERT_TRUE(char_ok(creatures[villager]));
    init_window_slots();
    set_default_keys(settings);
    party.coins = 37;
  }
  void TearDown() override {
    test_support::unload_demo_world();
    canvas_.reset();
    save_root = previous_root_;
    save_root_ok = previous_root_ok_;
  }
  void open_with_villager(int16_t no_exit = 0) {
    open_talk_screen(ui_mode, creatures[villager].name, villager, -1, 1, no_exit);
  }
  void draw() { draw_talk_screen(163, 91); }

  test_support::fake_clock clock_;
  test_support::scratch_folder saves_;
  std::unique_ptr<test_support::map_canvas> canvas_;
  std::string previous_root_;
  uint8_t previous_root_ok_ = 0;
};

TEST_F(DemoTalk, AWholeConversationWithTheVillagerOpensHerShopAndRecordsIt) {
  open_with_villager();
  ASSERT_EQ(ui_mode, ui_mode_talking);
  EXPECT_TRUE(window_kind_open(talk_window_kind));
  EXPECT_EQ(std::string(talk_state.current.lines[0]).rfind("A woman with a basket", 0), 0u);
  EXPECT_STREQ(talk_state.current.lines[1],
               "\"You've walked a long way. Is it the carts? Everyone asks about the carts.\"");
  EXPECT_EQ(response(0), "What do you know about the carts?");
  EXPECT_EQ(response(2), "Are those eggs for sale?");

  // Nothing is taken before the screen has been drawn once.
  press(kit::key_0 + 3);
  EXPECT_EQ(response(2), "Are those eggs for sale?");
  draw();

  // Key 3 asks about the eggs; the new node fades in over the old one.
  press(kit::key_0 + 3);
  EXPECT_EQ(std::string(talk_state.current.lines[1]).rfind("She lifts the cloth from her basket.", 0), 0u);
  EXPECT_EQ(std::string(talk_state.previous.lines[0]).rfind("A woman", 0), 0u);
  EXPECT_EQ(screen_fade_level, 0);
  EXPECT_EQ(response(0), "Show me what you have.");
  EXPECT_EQ(response(1), "I have things to sell.");
  EXPECT_EQ(response(2), "Maybe later.");

  // The Record button copies the node into the journal once.
  click_at(talk_record_button_rect());
  click_at(talk_record_button_rect());
  ASSERT_EQ(count_journal_entries(), 1);
  ASSERT_TRUE(journal_entries[0]);
  EXPECT_EQ(journal_entries[0]->texts[0], creatures[villager].name);
  EXPECT_EQ(journal_entries[0]->texts[1], "Recorded in Mill Road:");
  EXPECT_EQ(journal_entries[0]->texts[2], talk_state.current.lines[0]);
  EXPECT_EQ(journal_entries[0]->texts[3], talk_state.current.lines[1]);

  // A click on the first response, where it was drawn: her stall opens over the talk.
  draw();
  click_at(talk_state.response_rects[0]);
  ASSERT_EQ(ui_mode, ui_mode_shop);
  EXPECT_TRUE(window_kind_open(shop_window_kind));
  EXPECT_TRUE(window_kind_open(talk_window_kind));
  EXPECT_EQ(shop_return_mode, ui_mode_talking) << "the shop opens with the talk as its return";
  EXPECT_EQ(shop_number, 2);
  EXPECT_EQ(shop_cost_adjustment, 0);
  EXPECT_STREQ(shop_name, "Hedda's Stall");
  EXPECT_EQ(response(0), "OK.");

  // Escape closes the shop and the talk is back in front.
  press(kit::key_escape);
  EXPECT_EQ(ui_mode, ui_mode_talking);
  EXPECT_FALSE(window_kind_open(shop_window_kind));
  EXPECT_EQ(talk_state.current.responses[1].node, answer_end_talk);

  // "OK." ends the conversation.
  draw();
  press(kit::key_0 + 1);
  EXPECT_EQ(ui_mode, ui_mode_idle);
  EXPECT_FALSE(window_kind_open(talk_window_kind));

  // The journal lists the recorded conversation and scrolls through its 200 slots.
  open_journal_screen(ui_mode_idle, journal_view_journal);
  ASSERT_EQ(ui_mode, 26);
  EXPECT_EQ(std::string(journal_state.lines[0]), std::string(creatures[villager].name).substr(0, 29));
  EXPECT_STREQ(journal_state.lines[1], "[Empty]");
  EXPECT_STREQ(journal_state.detail[1], "Recorded in Mill Road:");
  ASSERT_TRUE(click_scroll_bar(journal_scroll_bar, static_cast<int16_t>(journal_scroll_bar.down_arrow.left + 2),
                               static_cast<int16_t>(journal_scroll_bar.down_arrow.top + 2)));
  build_journal_list();
  EXPECT_STREQ(journal_state.lines[0], "[Empty]");
  EXPECT_STREQ(journal_state.detail[1], "Recorded in Mill Road:") << "the selection stays on the entry";
  press(kit::key_escape);
  EXPECT_EQ(ui_mode, ui_mode_idle);
}

TEST_F(DemoTalk, LeavingByKeyOrButtonOnlyWhenACreatureSpeaksWithoutTheNoExitFlag) {
  struct leave_case {
    const char* what;
    int16_t creature;
    int16_t no_exit;
    int32_t key;  // 0: the OK button
    bool leaves;
  } cases[] = {{"Escape", villager, 0, kit::key_escape, true},
               {"Enter", villager, 0, kit::key_enter, true},
               {"OK", villager, 0, 0, true},
               {"Escape, no exit", villager, 1, kit::key_escape, false},
               {"Enter, no exit", villager, 1, kit::key_enter, false},
               {"OK, no exit", villager, 1, 0, false},
               {"Escape, nobody speaks", -1, 0, kit::key_escape, false}};
  for (const leave_case& c : cases) {
    SCOPED_TRACE(c.what);
    open_talk_screen(ui_mode, "Mill Road", c.creature, -1, 1, c.no_exit);
    ASSERT_EQ(ui_mode, ui_mode_talking);
    draw();
    if (c.key != 0)
      press(c.key);
    else
      click_at(ok_button_rect());
    EXPECT_EQ(ui_mode == ui_mode_idle, c.leaves);
    if (ui_mode == ui_mode_talking) {
      // Such a conversation ends by its answers: "What do you know about the carts?" and then
      // "The conversation ends."
      press(kit::key_0 + 1);
      press(kit::key_0 + 1);
    }
    EXPECT_EQ(ui_mode, ui_mode_idle);
  }
}

// The demo's start zone with the interface loaded on a window of the talk screen's own size.
void load_demo_talk_window() {
  ASSERT_TRUE(test_support::load_demo_world(2));
  set_rect(window_rect, 0, 0, 697, 586);
  game_area_rect = window_rect;
  enter_zone(0, 0, 0);
  init_window_slots();
  load_interface_graphics();
  load_font_sheet();
}

TEST_F(DemoTalk, DrawnOnBothBackEndsAlike) {
  canvas_.reset();
  test_support::unload_demo_world();
  const auto shots = test_support::draw_on_both_back_ends("talk_screen", 697, 586, [] {
    load_demo_talk_window();
    party.coins = 37;
    open_talk_screen(ui_mode, creatures[villager].name, villager, -1, 1, 0);
    draw_talk_screen(0, 0);
    press(kit::key_0 + 3);
    screen_fade_level = 60;
    draw_talk_screen(0, 0);
  });
  ASSERT_TRUE(shots.error.empty()) << shots.error;
  EXPECT_LT(shots.mismatches, 697 * 586 / 1000);
  for (int k = 0; k < 2; ++k) {
    EXPECT_GT(test_support::inked_fraction(shots.shots[k], 697, 170, 70, 650, 200, 62, 54, 46), 0.02)
        << "the node's text, back end " << k;
  }
}

// The first row at or below `from` with a pixel of light text between left and right (the
// talk text is drawn in (31, 29, 29)), or -1.
int first_text_row(const std::vector<uint8_t>& rgba, int width, int left, int right, int from, int to) {
  for (int y = from; y < to; ++y)
    for (int x = left; x < right; ++x) {
      const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      if (p[0] > 200 && p[1] > 200 && p[2] > 200) return y;
    }
  return -1;
}

// Pixels of strong red or blue cloth (the roster bars' colours) in the rectangle.
int cloth_pixels(const std::vector<uint8_t>& rgba, int width, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      const bool red = p[0] > 120 && p[1] < 80 && p[2] < 80;
      const bool blue = p[2] > 150 && p[0] < 100 && p[1] < 130;
      if (red || blue) ++n;
    }
  return n;
}

// The roster's red and blue bars share graphic 128 with the window backgrounds; none of their
// cloth may lie behind the conversation's text, from its first line to the Record button.
TEST_F(DemoTalk, NoBarClothLiesBehindTheText) {
  canvas_.reset();
  test_support::unload_demo_world();
  const auto shots = test_support::draw_on_both_back_ends("talk_screen_text", 697, 586, [] {
    load_demo_talk_window();
    open_talk_screen(ui_mode, creatures[villager].name, villager, -1, 1, 0);
    screen_fade_level = 100;
    draw_talk_screen(0, 0);
  });
  ASSERT_TRUE(shots.error.empty()) << shots.error;
  for (int k = 0; k < 2; ++k) {
    const int top = first_text_row(shots.shots[k], 697, 170, 535, 40, 520);
    ASSERT_GE(top, 0) << "no text drawn, back end " << k;
    EXPECT_EQ(cloth_pixels(shots.shots[k], 697, 170, top, 535, 520), 0) << "from row " << top << ", back end " << k;
  }
}

// ---- small conversations of the test's own ------------------------------------------------------

class Talk : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_world();
    game_mode = game_mode_exploring;
    ui_mode = ui_mode_idle;
    party.console_shown = 1;  // short messages go to the log
    init_window_slots();
  }
  void TearDown() override { test_support::reset_world(); }
  static bool read_dialogue(const std::string& nodes) {
    zone_dialogue_script = std::make_unique<script_record>();
    if (!tokenize_script_text(*zone_dialogue_script, script_kind_dialogue, "testdlg.txt", "begintalkscript;\n" + nodes))
      return false;
    zone_dialogue_script->owner = -1;
    return parse_dialogue_script(*zone_dialogue_script);
  }
  static void open_zone_talk(int16_t tag) {
    open_talk_screen(ui_mode, "Test Zone", -1, -1, tag, 0);
    talk_state.ready = 1;  // as after the first frame
  }
};

TEST_F(Talk, OpeningErrors) {
  open_zone_talk(1);
  EXPECT_EQ(newest_log_line(), "Talking Error: Dialogue script broken or absent.");
  EXPECT_EQ(test_support::newest_log_kind(), log_kind_red);
  EXPECT_EQ(ui_mode, ui_mode_idle);

  ASSERT_TRUE(
      read_dialogue("begintalknode; tag = 1; text1 = \"One.\";\n"
                    "begintalknode; tag = 2; condition = 0; text1 = \"Hidden.\";\n"));
  open_zone_talk(9);
  EXPECT_EQ(newest_log_line(), "Error: No dialogue node with given tag.");
  EXPECT_EQ(ui_mode, ui_mode_idle);
  clear_message_log();
  open_zone_talk(2);
  EXPECT_EQ(ui_mode, ui_mode_idle) << "a blocked node opens nothing";
  EXPECT_EQ(newest_log_line(), "");

  // Only while the world interface is idle.
  ui_mode = 26;
  open_zone_talk(1);
  EXPECT_EQ(ui_mode, 26);
  ui_mode = ui_mode_idle;
  open_zone_talk(1);
  EXPECT_EQ(ui_mode, ui_mode_talking);
  EXPECT_STREQ(talk_state.current.lines[0], "One.");
}

// The talk screen reaches the dialogue engine through the talk seam; left unfilled, a good
// dialogue is as good as absent: the screen's own error line, and nothing opens.
TEST_F(Talk, WithoutTheDialogueEngineNoConversationOpens) {
  ASSERT_TRUE(read_dialogue("begintalknode; tag = 1; text1 = \"One.\";\n"));
  talk_seam = talk_seam_table{};
  open_zone_talk(1);
  EXPECT_EQ(newest_log_line(), "Talking Error: Dialogue script broken or absent.");
  EXPECT_EQ(ui_mode, ui_mode_idle);
}

TEST_F(Talk, OnlyNodesOfTheTableWithTheirOwnRecordArePlaced) {
  ASSERT_TRUE(
      read_dialogue("begintalknode; tag = 1; text1 = \"One.\";\n"
                    "begintalknode; tag = 2; text1 = \"Two.\";\n"));
  open_zone_talk(1);
  const dialogue_node_record foreign{};
  const struct {
    int16_t node;
    const dialogue_node_record* record;
  } bad[] = {{-1, dialogue_nodes[0].get()},
             {750, dialogue_nodes[0].get()},
             {751, &foreign},
             {5, nullptr},
             {1, dialogue_nodes[0].get()},
             {1, &foreign}};
  for (const auto& b : bad) {
    clear_message_log();
    place_dialogue_node(b.node, b.record, true);
    EXPECT_EQ(newest_log_line(), "Error: Tried to place nonexistent dialogue node.") << b.node;
    EXPECT_STREQ(talk_state.current.lines[0], "One.") << b.node;
    EXPECT_EQ(talk_state.current_node, 0);
  }
  place_dialogue_node(1, dialogue_nodes[1].get(), true);
  EXPECT_STREQ(talk_state.current.lines[0], "Two.");
}

TEST_F(Talk, ReturningToTheStartClearsTheVisitedMarks) {
  ASSERT_TRUE(
      read_dialogue("begintalknode; tag = 1; nextstate = 1; text1 = \"Start.\";\n"
                    "begintalknode; state = 1; nextstate = 2; question = \"A?\"; text1 = \"A.\";\n"));
  open_zone_talk(1);
  ASSERT_EQ(response(0), "A?");
  click_talk_screen(0, 0, 200);
  EXPECT_STREQ(talk_state.current.lines[0], "A.");
  EXPECT_TRUE(conversation.visited[1]);
  ASSERT_EQ(response(0), "I have another question.");
  click_talk_screen(0, 0, 200);
  EXPECT_STREQ(talk_state.current.lines[0], "Start.");
  EXPECT_EQ(std::count(std::begin(conversation.visited), std::end(conversation.visited), 1), 0);
  EXPECT_EQ(response(0), "A?") << "A is offered again";
  // A response past the list, and a number key of no response, do nothing.
  click_talk_screen(0, 0, 207);
  EXPECT_EQ(ui_mode, ui_mode_talking);
  EXPECT_STREQ(talk_state.current.lines[0], "Start.");
}

TEST_F(Talk, SetSdfAndDepOnSdfKeepTheConversationGoing) {
  ASSERT_TRUE(
      read_dialogue("begintalknode; tag = 1; nextstate = 1; text1 = \"Start.\";\n"
                    "begintalknode; state = 1; question = \"Set\"; action = set_sdf 20 1 5; text1 = \"Set.\";\n"
                    "begintalknode; state = 1; question = \"Dep\"; action = dep_on_sdf 20 1 2; text1 = \"Low.\"; "
                    "text3 = \"High.\";\n"));
  open_zone_talk(1);
  click_talk_screen(0, 0, 200);
  EXPECT_EQ(get_flag(20, 1), 5);
  EXPECT_EQ(ui_mode, ui_mode_talking);
  EXPECT_EQ(response(0), "Dep") << "the talk goes on";
  click_talk_screen(0, 0, 200);
  EXPECT_STREQ(talk_state.current.lines[2], "High.");
  EXPECT_EQ(ui_mode, ui_mode_talking);
}

TEST(TalkPortraits, NumbersMapToTheirGraphics) {
  test_support::reset_world();
  const struct {
    int16_t number, graphic;
  } cases[] = {{1, 395},   {2, 404}, {11, 416}, {92, 412}, {123, 397}, {264, 401},
               {312, 392}, {0, -1},  {6, -1},   {-1, -1},  {313, -1},  {61, 393}};
  for (const auto& c : cases) EXPECT_EQ(talk_portrait_graphic(c.number), c.graphic) << c.number;
  set_flag(100, 11, 1);
  EXPECT_EQ(talk_portrait_graphic(61), 394);
  test_support::reset_world();
}

}  // namespace
