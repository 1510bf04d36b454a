// The dialogue engine: reading nodes, their actions, the intro greeting, the answers offered and
// the fallbacks when none are.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "script/dialogue.h"
#include "world/dialogue_records.h"
#include "script/instances.h"
#include "script/interpreter.h"
#include "script/tokenizer.h"
#include "support/log_lines.h"
#include "ui/message_log.h"
#include "script/global_tables.h"
#include "world/message_log.h"
#include "world/party_record.h"

using test_support::newest_log_line;

namespace {

// Resets the world and reads `nodes` as the zone's dialogue script.
bool read_dialogue(const std::string& nodes) {
  // Every read starts from fresh tables and an empty log. ReadingErrors checks the newest log line
  // and counts the non-null entries of dialogue_nodes after each case, and these would mix with
  // what the previous case left.
  construct_global_tables();
  clear_message_log();
  zone_dialogue_script = std::make_unique<script_record>();
  if (!tokenize_script_text(*zone_dialogue_script, script_kind_dialogue, "testdlg.txt", "begintalkscript;\n" + nodes))
    return false;
  zone_dialogue_script->owner = -1;
  // False on any reading error, even when the nodes read before it stay in dialogue_nodes and
  // dialogue_script_usable still answers true, as in the first three error cases.
  return parse_dialogue_script(*zone_dialogue_script);
}

// Starts a conversation at the node with the tag, as the talk screen does.
int start_talk(int16_t tag, int16_t personality = -1) {
  // The first node carrying the tag wins: with two tag-4 nodes the lookup answers node 0. A tag
  // with no node gives -1, which no caller here passes.
  const int16_t node = find_dialogue_node(tag);
  // Clearing the whole state drops the visited marks and answers of any earlier talk. Only flags
  // and party records carry over between calls, and the repeat-visit tests rely on exactly that.
  conversation = conversation_state{};
  conversation.start_tag = tag;
  conversation.personality = personality;
  // The entered node is marked visited first, as the tests also do by hand before each
  // enter_dialogue_node. A visited node is no longer offered as an answer.
  conversation.visited[node] = 1;
  enter_dialogue_node(node);
  return node;
}

// Both helpers read 0-based slots: text(0) is the node's text1 and answer(0) the first offered
// answer. An unused slot reads as an empty string.
std::string text(int i) { return conversation.texts[i]; }
std::string answer(int i) { return conversation.answers[i].text; }

TEST(Dialogue, SetTo1ShowsTheFirstVisitTextsOnce) {
  ASSERT_TRUE(read_dialogue(
      "begintalknode; tag = 1; state = -1; nextstate = 1; action = set_to_1 50 3;\n"
      "text1 = \"First visit.\"; text2 = \"Welcome.\"; text3 = \"Back again?\"; text4 = \"Sit down.\";\n"));
  start_talk(1);
  EXPECT_EQ(text(0), "First visit.");
  EXPECT_EQ(text(1), "Welcome.");
  // On the first visit only texts 1 and 2 are shown; an unused text slot keeps the number -1.
  EXPECT_EQ(conversation.text_numbers[2], -1);
  EXPECT_EQ(text(2), "");
  // The first visit finds flag (50, 3) at 0 and leaves it at 1. From then on texts 3 and 4 are
  // shown instead, and slot 0 stays at -1.
  EXPECT_EQ(get_flag(50, 3), 1);
  // Two more visits show the switch lasts: the flag stays 1, so each visit shows the later texts.
  for (int visit = 0; visit < 2; ++visit) {
    start_talk(1);
    EXPECT_EQ(conversation.text_numbers[0], -1);
    EXPECT_EQ(text(2), "Back again?");
    EXPECT_EQ(text(3), "Sit down.");
  }
}

TEST(Dialogue, DepOnSdfAndSetSdf) {
  ASSERT_TRUE(
      read_dialogue("begintalknode; tag = 1; action = dep_on_sdf 20 4 2; text1 = \"Low.\"; text3 = \"High.\";\n"
                    "begintalknode; tag = 2; action = set_sdf 20 4 3; text1 = \"Set.\";\n"));
  // dep_on_sdf 20 4 2 shows text1 while flag (20, 4) equals 2. It shows text3 once node 2's
  // set_sdf has made the flag 3.
  set_flag(20, 4, 2);
  start_talk(1);
  EXPECT_EQ(text(0), "Low.");
  EXPECT_EQ(text(2), "");
  start_talk(2);
  EXPECT_EQ(get_flag(20, 4), 3);
  start_talk(1);
  EXPECT_EQ(text(0), "");
  EXPECT_EQ(text(2), "High.");
}

TEST(Dialogue, IntroGreetsAFirstMeetingThenALaterOne) {
  ASSERT_TRUE(
      read_dialogue("begintalknode; tag = 3; action = intro; text1 = \"Hello, stranger.\"; text5 = \"You again.\";"
                    " text9 = \"Always shown.\";\n"));
  // The meeting is recorded under the current zone, so personality 25 in zone 4 lands in
  // personalities_met[4].
  party.current_zone = 4;
  // The first talk with personality 25 shows the first-meeting text and records the meeting. The
  // second talk finds the bit set and shows text5 instead, while text9 shows both times.
  start_talk(3, 25);
  EXPECT_EQ(text(0), "Hello, stranger.");
  EXPECT_EQ(text(4), "");
  EXPECT_EQ(text(8), "Always shown.");
  EXPECT_EQ(party.personalities_met[4][0], 1u << 5);  // bit 25 % 20
  start_talk(3, 25);
  EXPECT_EQ(text(0), "");
  EXPECT_EQ(text(4), "You again.");
  // Without a personality only the first-meeting texts show.
  start_talk(3, -1);
  EXPECT_EQ(text(0), "Hello, stranger.");
  EXPECT_EQ(text(4), "");
}

TEST(Dialogue, AnswersAreTheUnvisitedQuestionsOfTheNewState) {
  ASSERT_TRUE(read_dialogue(
      "begintalknode; tag = 1; nextstate = 1; text1 = \"What do you want?\";\n"
      "begintalknode; state = 1; nextstate = 1; question = \"Who are you?\"; text1 = \"A _miller_.\";\n"
      "begintalknode; state = 1; question = \"\"; text1 = \"Never offered.\";\n"
      "begintalknode; state = 1; nextstate = 2; question = \"Any work?\"; condition = get_flag(7, 7) == 0;\n"
      "begintalknode; state = 2; question = \"Where is the mill?\"; text1 = \"North.\";\n"));
  // Node 0 moves the talk to state 1. The answers list that state's question nodes in node order
  // and skip node 2, whose question is empty.
  start_talk(1);
  EXPECT_EQ(conversation.current_state, 1);
  EXPECT_EQ(answer(0), "Who are you?");
  EXPECT_EQ(conversation.answers[0].node, 1);
  EXPECT_EQ(answer(1), "Any work?");
  EXPECT_EQ(conversation.answers[1].node, 3);
  // answer_none marks the first unused answer slot, so a list of two ends at index 2.
  EXPECT_EQ(conversation.answers[2].node, answer_none);

  // A condition that evaluates to 0 hides the node.
  set_flag(7, 7, 1);
  start_talk(1);
  EXPECT_EQ(answer(1), "");
  // The flag is cleared again so node 3 is offered in the steps below.
  set_flag(7, 7, 0);

  // Underscores stand for double quotes in the texts.
  conversation.visited[1] = 1;
  // Node 1 is visited now, so its question drops out and node 3's moves up to slot 0.
  enter_dialogue_node(1);
  EXPECT_EQ(text(0), "A \"miller\".");
  EXPECT_EQ(answer(0), "Any work?");

  // State 2 offers its node; with it visited, the conversation falls back to state 1.
  conversation.visited[3] = 1;
  enter_dialogue_node(3);
  EXPECT_EQ(conversation.current_state, 2);
  EXPECT_EQ(answer(0), "Where is the mill?");
  // Now node 4 and both questions of state 1 are visited, so no state has a question left. The
  // state stays 2 and the generic answer is offered.
  conversation.visited[4] = 1;
  enter_dialogue_node(3);
  EXPECT_EQ(conversation.current_state, 2);
  EXPECT_EQ(answer(0), "I have another question.");
}

TEST(Dialogue, ANextStateWithoutAnswersFallsBackToThePreviousState) {
  // 80 characters, longer than an answer's buffer, so the cut shows.
  const std::string long_question(80, 'q');
  ASSERT_TRUE(
      read_dialogue("begintalknode; tag = 1; nextstate = 1; text1 = \"Yes?\";\n"
                    "begintalknode; state = 1; nextstate = 4; question = \"Tell me more.\"; text1 = \"More.\";\n"
                    "begintalknode; state = 1; nextstate = 1; question = \"" +
                    long_question + "\";\n"));
  start_talk(1);
  conversation.visited[1] = 1;
  // Node 1 moves the talk to state 4, which no node has.
  enter_dialogue_node(1);
  // State 4 offers nothing: the conversation goes back to state 1 and what it still offers.
  EXPECT_EQ(conversation.current_state, 1);
  EXPECT_EQ(conversation.answers[0].node, 2);
  EXPECT_EQ(answer(0), long_question.substr(0, dialogue_answer_size - 1));  // cut to its buffer
  EXPECT_EQ(conversation.answers[1].node, answer_none);
}

TEST(Dialogue, FallbacksWhenNothingIsLeftToAsk) {
  ASSERT_TRUE(
      read_dialogue("begintalknode; tag = 1; nextstate = 1; text1 = \"Hm?\";\n"
                    "begintalknode; state = 1; nextstate = 5; question = \"Bye.\"; text1 = \"Farewell.\";\n"
                    "begintalknode; tag = 9; text1 = \"Alone.\";\n"));
  // At the start node with nothing to ask: "OK." ends the conversation.
  start_talk(9);
  EXPECT_EQ(answer(0), "OK.");
  EXPECT_EQ(conversation.answers[0].node, answer_end_talk);

  // Elsewhere: back to the start node, or leave.
  start_talk(1);
  conversation.visited[1] = 1;
  enter_dialogue_node(1);
  EXPECT_EQ(answer(0), "I have another question.");
  // Answer node 0 is the tag-1 start node, so this answer leads back to the conversation's
  // beginning.
  EXPECT_EQ(conversation.answers[0].node, 0);
  EXPECT_EQ(answer(1), "That's all for now. Thanks.");
  EXPECT_EQ(conversation.answers[1].node, answer_end_talk);
}

TEST(Dialogue, EndingActions) {
  ASSERT_TRUE(
      read_dialogue("begintalknode; tag = 1; action = end_talk; text1 = \"Go.\";\n"
                    "begintalknode; state = 1; question = \"Wait!\";\n"));
  // end_talk replaces the offered answers. With no personality the text is "OK." and slot 1
  // carries answer_end_talk; with personality 3 the wording changes. State 1's "Wait!" is never
  // offered.
  start_talk(1, -1);
  EXPECT_EQ(answer(0), "OK.");
  EXPECT_EQ(conversation.answers[0].node, answer_none);
  EXPECT_EQ(conversation.answers[1].node, answer_end_talk);
  start_talk(1, 3);
  EXPECT_EQ(answer(0), "The conversation ends.");
}

TEST(Dialogue, NodeCodeRunsInTheDialogueScript) {
  // The code field ends at break, and the second semicolon closes the field itself. The two
  // statements run in order, so 43 is the newest log line and 42 the one before it.
  ASSERT_TRUE(
      read_dialogue("begintalknode; tag = 1; code = print_num(42); print_num(43); break;;"
                    " text1 = \"Done.\";\n"));
  start_talk(1);
  EXPECT_EQ(newest_log_line(1), "Debug Value: 42");
  EXPECT_EQ(newest_log_line(0), "Debug Value: 43");
  EXPECT_EQ(text(0), "Done.");
}

TEST(Dialogue, TagsBlockingAndLookUps) {
  ASSERT_TRUE(
      read_dialogue("begintalknode; tag = 4; text1 = \"a\";\n"
                    "begintalknode; tag = 4; text1 = \"b\"; condition = 0;\n"
                    "begintalknode; tag = 5; condition = 2 - 1;\n"));
  // Node 1 also has tag 4 but comes later, so the lookup answers 0. Tag 6 matches no node.
  EXPECT_EQ(find_dialogue_node(4), 0);
  EXPECT_EQ(find_dialogue_node(6), -1);
  EXPECT_FALSE(dialogue_node_blocked(0));
  // condition = 0 blocks node 1. Node 2's condition 2 - 1 evaluates to 1, so node 2 is not
  // blocked.
  EXPECT_TRUE(dialogue_node_blocked(1));
  EXPECT_FALSE(dialogue_node_blocked(2));
  // An index outside the three nodes read counts as blocked, whether it is 3, far past the table,
  // or negative.
  EXPECT_TRUE(dialogue_node_blocked(3));
  EXPECT_TRUE(dialogue_node_blocked(750));
  EXPECT_TRUE(dialogue_node_blocked(-1));
  EXPECT_TRUE(dialogue_script_usable());
}

TEST(Dialogue, ReadingErrors) {
  struct error_case {
    const char* nodes;
    const char* line;
    bool usable;  // the nodes read so far stay usable
    int nodes_kept;
  };
  // The node being read when the error struck is still counted among the kept ones. The first case
  // keeps two nodes because its faulty action sits in the second node.
  const error_case cases[] = {
      {"begintalknode; tag = 1;\nbegintalknode; action = 1 2 3 4 5 6;",
       "Dialogue script error: Missing semicolon in line 3.", true, 2},
      {"begintalknode; tag = 1;\nbody;", "Dialogue script error: Improper block definer in line 3.", true, 1},
      {"begintalknode; tag = 1;\n5;", "Dialogue script error:  in line 3.", true, 1},
      {"begintalknode;\ntag 1;", "Dialogue script error: Missing = in line 3.", false, 1},
      {"begintalknode;\ntag = \"x\";", "Dialogue script error: Missing number in line 3.", false, 1},
      {"begintalknode;\ntext1 = 4;", "Dialogue script error: Missing string data in line 3.", false, 1},
      {"begintalknode;\nbegintalkscript;", "Dialogue script error: Extra begintalkscript in line 3.", false, 1},
      {"begintalknode;\ncode = set_flag(1, 1, 1);", "Dialogue script error: Missing matching break in line 3.", false,
       1},
      {"begintalknode;\ncondition = 1", "Dialogue script error: Missing ; in line 3.", false, 1},
  };
  for (const error_case& c : cases) {
    EXPECT_FALSE(read_dialogue(c.nodes)) << c.nodes;
    EXPECT_EQ(newest_log_line(), c.line) << c.nodes;
    EXPECT_EQ(dialogue_script_usable(), c.usable) << c.nodes;
    int kept = 0;
    // Kept nodes are the non-null entries of dialogue_nodes.
    for (const auto& node : dialogue_nodes) kept += node ? 1 : 0;
    EXPECT_EQ(kept, c.nodes_kept) << c.nodes;
  }
}

TEST(Dialogue, BadHeadersMakeTheDialogueUnusable) {
  // With only the header there are no nodes, and the script still reads and stays usable.
  ASSERT_TRUE(read_dialogue(""));  // no nodes at all is fine
  EXPECT_TRUE(dialogue_script_usable());
  // Built by hand so no header is prepended: the text starts with a node instead of
  // begintalkscript.
  construct_global_tables();
  zone_dialogue_script = std::make_unique<script_record>();
  ASSERT_TRUE(tokenize_script_text(*zone_dialogue_script, script_kind_dialogue, "testdlg.txt", "begintalknode;"));
  EXPECT_FALSE(parse_dialogue_script(*zone_dialogue_script));
  EXPECT_EQ(newest_log_line(), "testdlg.txt Error: Dialogue script bad header.");
  // A bad header is logged under the file name, in red, and marks the whole script unusable.
  EXPECT_EQ(test_support::newest_log_kind(), log_kind_red);
  EXPECT_FALSE(dialogue_script_usable());
  // A flagged record is not read again.
  EXPECT_FALSE(parse_dialogue_script(*zone_dialogue_script));
}

}  // namespace
