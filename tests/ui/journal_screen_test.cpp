// The journal screen: what each view lists and shows, the tabs, the selection, deleting an
// entry, and the screen drawn on both back ends.
#include "ui/journal_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "render/draw.h"
#include "render/sprite_cache.h"
#include "render/text.h"
#include "support/map_canvas.h"
#include "support/screen_pictures.h"
#include "support/world_fixtures.h"
#include "world/game_window.h"
#include "ui/screen_buttons.h"
#include "ui/screen_layout.h"
#include "ui/widgets.h"
#include "ui/windows.h"
#include "world/files.h"
#include "world/party_record.h"
#include "world/scroll_bar.h"
#include "world/utilities.h"

namespace {

point centre_of(const short_rect& r) { return point{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

void click_at(const short_rect& r) {
  const point p = centre_of(r);
  click_journal_screen(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), -1);
}

// What the demo's party has learned: two special items (the last one, 59, is never listed),
// quests in several states, two codex entries and two journal entries.
void learn_things() {
  party.special_items[0] = 1;
  party.special_items[3] = 3;
  party.special_items[59] = 1;
  party.quest_states[0] = 2;
  party.quest_states[1] = 1;   // newly given: not current yet
  party.quest_states[2] = 10;  // done
  party.quest_states[3] = 9;
  set_flag(101, 0, 1);
  set_flag(101, 2, 1);
  add_journal_entry({"Osk the Miller", "Recorded in Old Mill:", "\"Rats. Rats as big as dogs.\""});
  add_journal_entry({"A Villager", "Recorded in Mill Road:", "\"Mind the ruts.\""});
}

class Journal : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_world();
    data_folder = std::string(DRUVEL_BINARY_DIR) + "/demo/Druvel 2 Files/";
    game_mode = game_mode_exploring;
    ui_mode = ui_mode_idle;
    init_window_slots();
    layout_play_screen();
    learn_things();
  }
  void TearDown() override {
    test_support::reset_world();
    data_folder.clear();
  }
};

TEST_F(Journal, EachViewListsAndShowsItsOwnThings) {
  struct view_case {
    int16_t view;
    int16_t count;
    const char* first_line;
    const char* second_line;
    int16_t select;  // the list entry selected for the detail
    const char* detail0;
    const char* detail1;
    const char* detail2;
  } cases[] = {
      {journal_view_journal, 200, "Osk the Miller", "A Villager", 1, "A Villager",
       "Recorded in Mill Road:", "\"Mind the ruts.\""},
      {journal_view_special_items, 2, "Mill Cellar Key", "Letter to Druvel (3)", 1, "Letter to Druvel",
       "A sealed letter from Osk to the council of Druvel: the cellar is clear, and the grain is coming.", ""},
      {journal_view_instructions, 31, "Moving Around", "Talking", 1, "Talking",
       "Click on a person to talk. Choose an answer by clicking it or by pressing its number.",
       "The Record button copies what was said into the Journal tab of your journal."},
      {journal_view_quests, 2, "The Missing Carts", "", 0, "The Missing Carts",
       "Find out why the grain carts stopped reaching Druvel.",
       "The grain carts set out from the old mill in the Brook valley. Osk the miller will know why they "
       "stopped: the Mill Road leads to his gate."},
      {journal_view_codex, 2, "The Old Mill", "The Crooked Tower", 1, "The Crooked Tower",
       "A ruined watchtower on the ridge above the Brook valley.",
       "Travellers say a band of thieves has made it their home."},
  };
  for (const view_case& c : cases) {
    SCOPED_TRACE(c.view);
    open_journal_screen(ui_mode_idle, c.view);
    ASSERT_EQ(ui_mode, 26);
    EXPECT_EQ(journal_list_count(), c.count);
    EXPECT_STREQ(journal_state.lines[0], c.first_line);
    if (c.view != journal_view_quests) {
      EXPECT_STREQ(journal_state.lines[1], c.second_line);
    }
    click_at(text_line_rects[c.select]);
    EXPECT_EQ(journal_state.selected, c.select);
    EXPECT_STREQ(journal_state.detail[0], c.detail0);
    EXPECT_STREQ(journal_state.detail[1], c.detail1);
    EXPECT_STREQ(journal_state.detail[2], c.detail2);
    click_journal_screen(0, 0, 100);
    EXPECT_EQ(ui_mode, ui_mode_idle);
    EXPECT_FALSE(window_kind_open(journal_window_kind));
  }
  // Quest 3 in its last stage shows that stage's text (none in the demo library).
  open_journal_screen(ui_mode_idle, journal_view_quests);
  EXPECT_EQ(journal_state.quest_count, 2);
  EXPECT_EQ(journal_state.quests[1], 3);
  // A special item with one piece shows its name alone; the journal's free slots say so.
  click_journal_screen(0, 0, 100);
  open_journal_screen(ui_mode_idle, journal_view_journal);
  EXPECT_STREQ(journal_state.lines[2], "[Empty]");
}

TEST_F(Journal, InstructionTopicsWithPictures) {
  open_journal_screen(ui_mode_idle, journal_view_instructions);
  const struct {
    int16_t topic, graphic;
  } cases[] = {{0, 165}, {1, -1}, {11, 167}, {12, 167}, {13, 167}, {14, -1}, {25, 189}, {30, -1}, {31, -1}};
  for (const auto& c : cases) {
    journal_state.selected = c.topic;
    build_journal_list();
    EXPECT_EQ(journal_state.topic_graphic, c.graphic) << c.topic;
  }
}

TEST_F(Journal, OpeningOnlyWhileIdleExceptTheInstructions) {
  ui_mode = 18;
  open_journal_screen(ui_mode_idle, journal_view_quests);
  EXPECT_EQ(ui_mode, 18);
  open_journal_screen(18, journal_view_instructions);
  EXPECT_EQ(ui_mode, 26);
  click_at(ok_button_rect());
  EXPECT_EQ(ui_mode, 18) << "back to the screen it came from";
  game_mode = game_mode_title;
  ui_mode = ui_mode_idle;
  open_journal_screen(ui_mode_idle, journal_view_journal);
  EXPECT_EQ(ui_mode, ui_mode_idle) << "no journal on the title screen";
}

TEST_F(Journal, TabsSwitchViewsAndASelectionPastTheListShowsNothing) {
  open_journal_screen(ui_mode_idle, journal_view_journal);
  click_at(text_line_rects[1]);
  ASSERT_EQ(journal_state.selected, 1);
  // The Special Items tab: the selection stays at 1, the letter.
  click_at(journal_tab_rect(1));
  EXPECT_EQ(journal_state.view, journal_view_special_items);
  EXPECT_STREQ(journal_state.detail[0], "Letter to Druvel");
  // Current Quests lists quests 0 and 3; Codex two entries. Then pick line 22 of the journal and
  // go back to the special items, which have two: nothing is selected, nothing shown.
  click_at(journal_tab_rect(0));
  click_at(text_line_rects[22]);
  ASSERT_EQ(journal_state.selected, 22);
  click_at(journal_tab_rect(1));
  EXPECT_EQ(journal_state.view, journal_view_special_items);
  for (const auto& d : journal_state.detail) EXPECT_STREQ(d, "");
  // Empty list lines take no click.
  click_at(text_line_rects[5]);
  EXPECT_EQ(journal_state.selected, 22);
  // The tabs put the list back at its top.
  click_at(journal_tab_rect(0));
  set_scroll_bar_pos(journal_scroll_bar, 30);
  build_journal_list();
  EXPECT_STREQ(journal_state.lines[0], "[Empty]");
  click_at(journal_tab_rect(3));
  click_at(journal_tab_rect(0));
  EXPECT_EQ(get_scroll_bar_pos(journal_scroll_bar), 0);
  EXPECT_STREQ(journal_state.lines[0], "Osk the Miller");
}

TEST_F(Journal, DeletingTheSelectedEntryLeavesItsSlotEmpty) {
  open_journal_screen(ui_mode_idle, journal_view_journal);
  click_at(text_line_rects[0]);
  click_at(journal_delete_rect());
  EXPECT_STREQ(journal_state.lines[0], "[Empty]");
  EXPECT_STREQ(journal_state.detail[0], "");
  EXPECT_EQ(count_journal_entries(), 1);
  click_at(journal_delete_rect());  // a free slot: nothing to delete
  EXPECT_EQ(count_journal_entries(), 1);
  // Not in the other views.
  click_at(text_line_rects[1]);
  click_at(journal_tab_rect(3));
  click_at(journal_delete_rect());
  EXPECT_EQ(count_journal_entries(), 1);
}

// The list follows its scroll bar: a click on the bar's down arrow, through the window manager
// as the player clicks, shows the list one line further, and its first line then picks the
// entry it shows.
TEST_F(Journal, AClickOnTheScrollBarMovesTheListItShows) {
  open_journal_screen(ui_mode_idle, journal_view_journal);
  ASSERT_STREQ(journal_state.lines[0], "Osk the Miller");
  const point arrow = centre_of(journal_scroll_bar.down_arrow);
  ASSERT_TRUE(click_windows(static_cast<int16_t>(arrow.x), static_cast<int16_t>(arrow.y), 0));
  ASSERT_EQ(get_scroll_bar_pos(journal_scroll_bar), 1);
  EXPECT_STREQ(journal_state.lines[0], "A Villager");
  EXPECT_STREQ(journal_state.lines[1], "[Empty]");
  click_at(text_line_rects[0]);
  EXPECT_EQ(journal_state.selected, 1);
  EXPECT_STREQ(journal_state.detail[0], "A Villager");
}

// A title of one blank drawn after a longer one: only what the title holds is shown, not the
// rest of the buffer behind it.
TEST(JournalDrawing, ATitleOfOneBlankShowsNothing) {
  test_support::map_canvas canvas(697, 586);
  ASSERT_TRUE(canvas.ready()) << canvas.error();
  ASSERT_TRUE(canvas.use_demo_data());
  set_rect(window_rect, 0, 0, 697, 586);
  game_mode = game_mode_exploring;
  init_window_slots();
  layout_play_screen();
  add_journal_entry({"Hello there, a long title of a journal entry"});
  add_journal_entry({" "});
  open_journal_screen(ui_mode_idle, journal_view_journal);
  click_at(text_line_rects[1]);
  ASSERT_STREQ(journal_state.detail[0], " ");
  canvas.clear();
  draw_journal_screen(0, 0);
  const auto row = canvas.read_all();
  // Nothing bright where the title would be (the text colour is near white).
  int bright = 0;
  for (int y = 74; y < 100; ++y)
    for (int x = 262; x < 670; ++x) {
      const size_t i = (static_cast<size_t>(y) * 697 + x) * 4;
      bright += row[i] > 200 && row[i + 1] > 200;
    }
  EXPECT_EQ(bright, 0);
  close_journal_screen();
  data_folder.clear();
}

// What the journal draws in each tab: its button (the raised face's fills) and its label's
// glyphs, as the drawing tells them.
struct tab_pieces {
  short_rect tab;
  int button_right = -1;
  int label_left = 10000;
};
std::vector<tab_pieces> tabs_drawn;
const kit::picture* glyph_sheet = nullptr;
void watch_tabs(const drawn_piece& p) {
  for (tab_pieces& t : tabs_drawn) {
    if (!rects_overlap(p.dest, t.tab)) continue;
    if (p.pict == glyph_sheet) t.label_left = std::min<int>(t.label_left, p.dest.left);
    if (p.pict == nullptr) t.button_right = std::max<int>(t.button_right, p.dest.right);
  }
}

// Each tab's button stands just left of its label's word, whatever blanks the label opens with.
TEST(JournalDrawing, EachTabsButtonStandsBesideItsLabel) {
  test_support::map_canvas canvas(697, 586);
  ASSERT_TRUE(canvas.ready()) << canvas.error();
  ASSERT_TRUE(canvas.use_demo_play_screen());
  game_mode = game_mode_exploring;
  open_journal_screen(ui_mode_idle, journal_view_quests);
  tabs_drawn.clear();
  for (int16_t t = 0; t < 4; ++t) tabs_drawn.push_back({journal_tab_rect(t)});
  glyph_sheet = font_picture.get();
  set_draw_piece_watcher(watch_tabs);
  draw_journal_screen(0, 0);
  set_draw_piece_watcher(nullptr);
  for (const tab_pieces& t : tabs_drawn) {
    ASSERT_GE(t.button_right, 0);
    EXPECT_GE(t.label_left, t.button_right) << "tab at " << t.tab.left;
    EXPECT_LE(t.label_left - t.button_right, 8) << "tab at " << t.tab.left;
  }
  close_journal_screen();
  data_folder.clear();
}

TEST(JournalDrawing, DrawnOnBothBackEndsAlike) {
  for (int16_t view : {journal_view_journal, journal_view_instructions}) {
    const std::string name = view == journal_view_journal ? "journal_screen" : "journal_screen_instructions";
    const auto shots = test_support::draw_on_both_back_ends(name, 697, 586, [view] {
      set_rect(window_rect, 0, 0, 697, 586);
      game_mode = game_mode_exploring;
      init_window_slots();
      layout_play_screen();
      learn_things();
      open_journal_screen(ui_mode_idle, view);
      click_at(text_line_rects[view == journal_view_instructions ? 0 : 1]);  // topic 0 has a picture
      draw_journal_screen(0, 0);
    });
    ASSERT_TRUE(shots.error.empty()) << shots.error;
    EXPECT_LT(shots.mismatches, 697 * 586 / 1000) << name;
    for (int k = 0; k < 2; ++k) {
      EXPECT_GT(test_support::inked_fraction(shots.shots[k], 697, 40, 74, 226, 112, 62, 54, 46), 0.02)
          << name << ": the list, back end " << k;
      EXPECT_GT(test_support::inked_fraction(shots.shots[k], 697, 262, 74, 670, 140, 62, 54, 46), 0.02)
          << name << ": the detail";
    }
  }
  test_support::reset_world();
  data_folder.clear();
}

}  // namespace
