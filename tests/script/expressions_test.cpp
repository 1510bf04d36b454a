/*
 * Checks the script expression evaluator and the built-in functions it calls, mostly by running
 * tiny zone, creature or object scripts and reading their int variables back. value_of and
 * test_support::run_zone_statements wrap one statement in a zone script. Tests that need
 * creatures, objects or party values first load the script, then set the world up, since
 * load_script resets it, and then call run_script_statements by hand. The world, the message log
 * and the roll source are shared globals that outlast each test. Two randomized tests compare the
 * translated evaluation with the token-by-token one, and the constant folder with real runs.
 */
#include "script/expressions.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "rules/groups.h"
#include "world/dialogue_records.h"
#include "script/interpreter.h"
#include "support/fake_clock.h"
#include "support/log_lines.h"
#include "support/script_cases.h"
#include "world/char_slots.h"
#include "world/creatures.h"
#include "world/map_body.h"
#include "world/map_objects.h"
#include "world/party_record.h"
#include "world/utilities.h"
#include "world/zone.h"
#include "world/message_log.h"

using test_support::int_variable;
using test_support::load_script;
using test_support::newest_log_kind;
using test_support::newest_log_line;
using test_support::run_zone_statements;

namespace {

// Runs "x = <expression>;" in a zone script; the value of x, or a test failure.
int16_t value_of(const std::string& expression) {
  // x holds the result; a = 0 and b = 5 serve rows that use variables. For example, b * (b + (b -
  // 1)) is 5 * (5 + 4) = 45.
  script_record r;
  const bool ran = run_zone_statements(r, "int x, a = 0, b = 5;", "x = " + expression + ";");
  EXPECT_TRUE(ran) << expression << ": " << newest_log_line();
  return int_variable(r, "x");
}

}  // namespace

TEST(ScriptExpressions, PrecedenceGroupingAndArithmetic) {
  struct row {
    const char* expression;
    int16_t value;
  };
  // One level groups to the right, so 2 - 1 + 1 is 2 - (1 + 1) = 0. Division truncates toward
  // zero: -7 / 2 is -3 and -7 % 2 is -1. Results wrap at 16 bits: 200 * 200 = 40000 becomes 40000
  // - 65536 = -25536, and 32767 + 1 becomes -32768. Dividing or taking a remainder by 0 gives 0.
  // Logical operators answer 0 or 1, so -1 && 5 is 1.
  const row rows[] = {
      {"1 + 2 * 3", 7},
      {"(1 + 2) * 3", 9},
      {"2 * 3 + 1", 7},
      {"10 - 3 - 2", 9},  // one level groups to the right: 10 - (3 - 2)
      {"8 / 4 / 2", 4},   // 8 / (4 / 2)
      {"2 - 1 + 1", 0},
      {"7 % 0", 0},
      {"7 / 0", 0},
      {"-7 % 2", -1},
      {"-7 / 2", -3},
      {"32767 + 1", -32768},
      {"200 * 200", -25536},
      {"-32768 / -1", -32768},
      {"1 || 0 && 0", 1},
      {"0 && 1 || 1", 1},
      {"3 > 2 == 1", 1},
      {"2 >= 2", 1},
      {"2 <= 1", 0},
      {"2 < 3", 1},
      {"2 != 2", 0},
      {"-1 && 5", 1},
      {"b * (b + (b - 1))", 45},
      {"((((b))))", 5},
  };
  for (const row& c : rows) EXPECT_EQ(value_of(c.expression), c.value) << c.expression;
}

TEST(ScriptExpressions, OperatorFunction) {
  // The operator function wraps the same way: -32768 - 1 gives 32767, -32768 % -1 gives 0, and ||
  // turns the nonzero -3 into 1.
  EXPECT_EQ(eval_binary_operator(op_sub, -32768, 1), 32767);
  EXPECT_EQ(eval_binary_operator(op_mod, -32768, -1), 0);
  EXPECT_EQ(eval_binary_operator(op_or, 0, -3), 1);
  EXPECT_EQ(eval_binary_operator(19, 4, 5), 0) << "an unused operator index";
}

TEST(ScriptExpressions, BothSidesOfLogicalOperatorsAreEvaluated) {
  // Two dice are queued, one per right-hand side. Had && or || skipped its right side once the
  // left decided, a roll would be left over.
  use_queued_rolls({3, 4});
  EXPECT_EQ(value_of("0 && get_ran(1, 1, 6)"), 0);
  EXPECT_EQ(value_of("1 || get_ran(1, 1, 6)"), 1);
  EXPECT_EQ(queued_rolls_left(), 0) << "each right-hand side rolled its die";
  // Back to random rolls so later tests do not draw from the queue.
  use_random_rolls();
}

TEST(ScriptExpressions, PureFunctions) {
  use_queued_rolls({1, 5});
  // Two dice of 1 to 6 take the queued 1 and 5 and sum to 6.
  EXPECT_EQ(value_of("get_ran(2, 1, 6)"), 1 + 5);
  use_random_rolls();
  struct row {
    const char* expression;
    int16_t value;
  };
  // tick_difference counts forward from the first tick to the second on a 10000-tick cycle: 9990
  // to 5 is 10 + 5 = 15, and 5 to 9990 is 9985. trap_lev_to_xp_lev answers 4 for any level up to 2
  // and stays at 30 from 18 up. get_ran with 0 or a negative count of dice gives 0, and 100 dice
  // still work. The last row is 4 * 2 + 1 = 9.
  const row rows[] = {
      {"tick_difference(9990, 5)", 15}, {"tick_difference(5, 9990)", 9985},
      {"tick_difference(7, 7)", 0},     {"trap_lev_to_xp_lev(-3)", 4},
      {"trap_lev_to_xp_lev(2)", 4},     {"trap_lev_to_xp_lev(3)", 5},
      {"trap_lev_to_xp_lev(4)", 7},     {"trap_lev_to_xp_lev(9)", 20},
      {"trap_lev_to_xp_lev(10)", 22},   {"trap_lev_to_xp_lev(17)", 29},
      {"trap_lev_to_xp_lev(18)", 30},   {"trap_lev_to_xp_lev(500)", 30},
      {"current_unlock_strength", -1},  {"get_crime_level + 1", 1},
      {"get_ran(0, 1, 6)", 0},          {"get_ran(100, 1, 1)", 100},
      {"get_ran(-3, 1, 6)", 0},         {"get_ran(1, 4, 4) * 2 + tick_difference(1, 2)", 9},
  };
  for (const row& c : rows) EXPECT_EQ(value_of(c.expression), c.value) << c.expression;
}

TEST(ScriptExpressions, Errors) {
  struct row {
    std::string expression;
    const char* message;
  };
  // get_ran with 101 or 32767 dice is a call error, not a clamp. my_number and get_memory_cell
  // need a creature or object owner, and get_target a creature; a zone script has neither.
  const row rows[] = {
      {"", "test.txt Error: Empty expression in line 5."},
      {"1 2", "test.txt Error: Bad expression in line 5."},
      {"1 +", "test.txt Error: Bad expression in line 5."},
      {"get_ran(1, 2)", "test.txt Error: Bad expression in line 5."},
      {"(1 + 2", "test.txt Error: Unmatched left parenthesis in line 5."},
      {"\"text\" + 1", "test.txt Error: Bad expression in line 5."},  // the literal waits on the stack
      {"1 \"text\"", "test.txt Error: Bad term in expression in line 5."},
      {"middle_num(1, 2, 3)", "test.txt Error: Function call error (trinary) in line 5."},
      {"get_ran(101, 1, 6)", "test.txt Error: Function call error (trinary) in line 5."},
      {"get_ran(32767, 1, 1)", "test.txt Error: Function call error (trinary) in line 5."},
      {"last_num(1, 2, 3)", "test.txt Error: Function call error (trinary) in line 5."},
      {"my_number", "test.txt Error: Creature/object-only function in line 5."},
      {"get_memory_cell(0)", "test.txt Error: Creature/object-only function in line 5."},
      {"get_target", "test.txt Error: Creature-only function in line 5."},
  };
  for (const row& c : rows) {
    script_record r;
    EXPECT_FALSE(run_zone_statements(r, "int x = 4, y;", "x = " + c.expression + "; y = 1;")) << c.expression;
    EXPECT_EQ(newest_log_line(), c.message) << c.expression;
    EXPECT_EQ(newest_log_kind(), 0) << c.expression;
    // The error flag is set on the record itself, which keeps later runs of it from executing, as
    // the next test shows.
    EXPECT_EQ(r.error_flag, 1) << c.expression;
    EXPECT_EQ(int_variable(r, "y"), 0) << c.expression << ": the script stopped at the error";
    EXPECT_EQ(int_variable(r, "x"), 4) << c.expression << ": nothing was stored";
  }
}

TEST(ScriptExpressions, AFunctionErrorStopsTheScriptForGood) {
  script_record r;
  // y = 1 runs, the middle statement fails on middle_num, and y = 2 never runs.
  EXPECT_FALSE(run_zone_statements(r, "int y;", "y = 1; get_ran(1, 1, 1) + middle_num(1, 2, 3); y = 2;"));
  EXPECT_EQ(int_variable(r, "y"), 1);
  // A second run of the flagged record adds no log line and changes nothing.
  const int16_t next = log_next_line;
  EXPECT_FALSE(exec_zone_script(r));
  EXPECT_EQ(log_next_line, next);
  EXPECT_EQ(int_variable(r, "y"), 1);
}

TEST(ScriptExpressions, OverlongAndDeeplyNestedExpressionsAreRefused) {
  std::string sum = "1";
  // 50 ones and 49 pluses make 99 entries, which still fit.
  for (int i = 0; i < 49; ++i) sum += " + 1";  // 99 postfix entries
  EXPECT_EQ(value_of(sum), 50);

  script_record r;
  // One more term and one more operator make 101 entries, which do not fit.
  EXPECT_FALSE(run_zone_statements(r, "int x;", "x = " + sum + " + 1;"));  // 101 entries
  EXPECT_EQ(newest_log_line(), "test.txt Major Error: Expression TOO LONG in line 5.");

  // Deep nesting must not run the operator stack over.
  const std::string deep = std::string(300, '(') + "1" + std::string(300, ')');
  EXPECT_FALSE(run_zone_statements(r, "int x;", "x = " + deep + ";"));
  EXPECT_EQ(newest_log_line(), "test.txt Major Error: Expression TOO LONG in line 5.");
  EXPECT_EQ(r.error_flag, 1);
}

TEST(ScriptExpressions, AnExpressionSpansAtMostAThousandTokens) {
  // Parentheses and commas add nothing to the postfix list; without a bound on the tokens an
  // expression may span, a loop over one long line would rescan it at every step.
  std::string pairs;
  // 500 empty pairs are 1000 tokens with no postfix entry; the 1 after them makes 1001.
  for (int i = 0; i < 500; ++i) pairs += "()";
  script_record r;
  EXPECT_FALSE(run_zone_statements(r, "int x;", "x = " + pairs + "1;"));
  EXPECT_EQ(newest_log_line(), "test.txt Major Error: Expression TOO LONG in line 5.");
  EXPECT_EQ(r.error_flag, 1);
  // Likewise an opening parenthesis, a 1 and 2000 commas give few entries but too many tokens.
  EXPECT_FALSE(run_zone_statements(r, "int x;", "x = (1" + std::string(2000, ',') + ");"));
  EXPECT_EQ(newest_log_line(), "test.txt Major Error: Expression TOO LONG in line 5.");

  // A dense real expression: 19 doubly grouped calls, 94 postfix entries over 246 tokens.
  std::string sum = "((get_ran(1, 1, 1)))";
  for (int i = 1; i < 19; ++i) sum += " + ((get_ran(1, 1, 1)))";
  EXPECT_EQ(value_of(sum), 19);
  // The first 900 tokens of the pairs, plus the 7, stay under the thousand-token bound.
  EXPECT_EQ(value_of(pairs.substr(0, 900) + "7"), 7) << "450 empty pairs are still one expression";
}

TEST(ScriptExpressions, EndsAtSemicolonOrAtACommaOrParenthesisOutsideBrackets) {
  script_record r;
  // Token indices: 0 to 11 are 1 + get_ran ( 1 , 2 , 2 ) * 3, 12 is the comma and 13 the 4. 14 is
  // a ;, 15 to 17 are ( 5 ), 18 is the unmatched ) and 19 the last ;.
  ASSERT_TRUE(load_script(r, script_kind_zone, "1 + get_ran(1, 2, 2) * 3, 4; (5) ) ; "));
  int16_t v = 0;
  int32_t end = 0;
  // get_ran(1, 2, 2) is always 2, so the value is 1 + 2 * 3 = 7. end is the index of the token
  // that stopped the expression, not one past it.
  ASSERT_TRUE(eval_script_expression(r, 0, v, end));
  EXPECT_EQ(v, 7);
  EXPECT_EQ(end, 12) << "the comma is left for the argument reader";
  ASSERT_TRUE(eval_script_expression(r, 13, v, end));
  EXPECT_EQ(v, 4);
  EXPECT_EQ(end, 14);
  // The ) at 18 has no partner inside the expression, so it ends the expression as a comma would.
  ASSERT_TRUE(eval_script_expression(r, 15, v, end));
  EXPECT_EQ(v, 5);
  EXPECT_EQ(end, 18);

  ASSERT_TRUE(load_script(r, script_kind_zone, "1 +\n2"));
  EXPECT_FALSE(eval_script_expression(r, 0, v, end));
  EXPECT_EQ(newest_log_line(), "test.txt Error: Unexpected end of file in line 2.");
}

TEST(ScriptFunctions, PartyAndFlags) {
  script_record r;
  auto run = [&](const std::string& statements) {
    // The world is set up after load_script's reset, so the script runs by hand.
    EXPECT_TRUE(run_script_statements(r, find_script_state(r, 0))) << statements << ": " << newest_log_line();
  };
  const std::string text =
      test_support::zone_script("int d, c, t, z, f, g, s, s0, p1, p2, zc, zn;",
                                "d = difficulty; c = coins_amount; t = get_current_tick; z = current_zone;\n"
                                "f = get_sdf(3, 4); g = gf(109, 79); s = has_spec_item(7); s0 = has_spec_item(8);\n"
                                "p1 = pay_coins(50); p2 = pay_coins(1000); zc = zone_clear(-1); zn = zone_clear(2);");
  ASSERT_TRUE(load_script(r, script_kind_zone, text));
  // Zone 4's state is set while zone 2's is left as reset. Special item 8 holds a negative count.
  party.difficulty = 2;
  party.coins = 120;
  party.current_tick = 9876;
  party.current_zone = 4;
  party.special_items[7] = 3;
  party.special_items[8] = -2;
  party.zone_states[4] = 3;
  ASSERT_TRUE(set_flag(3, 4, 200));
  ASSERT_TRUE(set_flag(109, 79, 1));
  run(text);
  EXPECT_EQ(int_variable(r, "d"), 2);
  EXPECT_EQ(int_variable(r, "c"), 120);
  EXPECT_EQ(int_variable(r, "t"), 9876);
  EXPECT_EQ(int_variable(r, "z"), 4);
  EXPECT_EQ(int_variable(r, "f"), 200);
  EXPECT_EQ(int_variable(r, "g"), 1);
  EXPECT_EQ(int_variable(r, "s"), 3);
  // A negative special-item count reads as 0.
  EXPECT_EQ(int_variable(r, "s0"), 0);
  // pay_coins(50) takes 120 down to 70 and answers 1. pay_coins(1000) cannot be met, so it answers
  // 0 and leaves the 70.
  EXPECT_EQ(int_variable(r, "p1"), 1);
  EXPECT_EQ(int_variable(r, "p2"), 0);
  EXPECT_EQ(party.coins, 70);
  EXPECT_EQ(int_variable(r, "zc"), 1);
  EXPECT_EQ(int_variable(r, "zn"), 0);
}

TEST(ScriptFunctions, BadFlagIsReportedWithoutStoppingTheScript) {
  script_record r;
  // Flag row 110 is one past the 109 that worked above. The call logs Bad SDF and answers -1, but
  // the error flag stays 0 and g = 1 still runs.
  ASSERT_TRUE(run_zone_statements(r, "int f = 5, g;", "f = get_flag(110, 0); g = 1;"));
  EXPECT_EQ(newest_log_line(), "test.txt Error: Bad SDF in line 5.");
  EXPECT_EQ(int_variable(r, "f"), -1);
  EXPECT_EQ(int_variable(r, "g"), 1);
  EXPECT_EQ(r.error_flag, 0);
}

TEST(ScriptFunctions, NegativePaymentAddsCoinsUpToThePurseLimit) {
  script_record r;
  ASSERT_TRUE(load_script(r, script_kind_zone, test_support::zone_script("int p;", "p = pay_coins(-500);")));
  // Paying -500 would raise 29800 to 30300. The purse stops at max_party_coins, and the call still
  // answers 1.
  party.coins = 29800;
  ASSERT_TRUE(run_script_statements(r, find_script_state(r, 0)));
  EXPECT_EQ(int_variable(r, "p"), 1);
  EXPECT_EQ(party.coins, max_party_coins);
}

TEST(ScriptFunctions, TileQueries) {
  script_record r;
  ASSERT_TRUE(load_script(r, script_kind_zone,
                          test_support::zone_script("int t, f, b, o, n;",
                                                    "t = get_terrain(-1, 5, 6); f = get_floor(1, 5, 6);\n"
                                                    "b = get_floor_layer(3, 5, 6); o = get_floor_layer(3, 200, 6);\n"
                                                    "n = get_floor_layer(9, 5, 6);")));
  // With -1 as the layer, get_terrain reads map 0 here.
  current_zone_record.maps[0].terrain[5][6] = 321;
  current_zone_record.maps[1].floor[5][6] = 17;
  // Bit 3 of the floor layer is set, so get_floor_layer(3, 5, 6) answers 1.
  current_zone_record.maps[0].floor_layer[5][6] = 1 << 3;
  ASSERT_TRUE(run_script_statements(r, find_script_state(r, 0))) << newest_log_line();
  EXPECT_EQ(int_variable(r, "t"), 321);
  EXPECT_EQ(int_variable(r, "f"), 17);
  EXPECT_EQ(int_variable(r, "b"), 1);
  EXPECT_EQ(int_variable(r, "o"), 1) << "a tile off the map counts as covered";
  EXPECT_EQ(int_variable(r, "n"), 0) << "a bit outside 0-7 is never set";

  // These are call errors: a layer of 2, an x of 128, a negative y. get_floor_layer, by contrast,
  // answered 1 for an x of 200.
  for (const char* call : {"get_terrain(2, 5, 6)", "get_floor(0, 128, 0)", "get_terrain(0, 0, -1)"}) {
    EXPECT_FALSE(run_zone_statements(r, "int t;", std::string("t = ") + call + ";")) << call;
    EXPECT_EQ(newest_log_line(), "test.txt Error: Function call error (trinary) in line 5.") << call;
  }
}

namespace {

// Puts a usable zone creature in slot n standing on tile (x, y) of the current layer.
void place_creature(int n, int x, int y) {
  // Positions are in 256ths of a tile, so tile (10, 12) is (2560, 3072). Type 0 and health 10 make
  // the slot a usable creature, and the current layer makes it present.
  creature_record& c = creatures[n];
  c.type = 0;
  c.health = 10;
  move_map_body_to(c.body, x * 256, y * 256);
  c.body.layer = static_cast<int16_t>(current_zone_layer());
}

}  // namespace

TEST(ScriptFunctions, CreatureQueriesAndTheOwner) {
  script_record r;
  const std::string text = test_support::zone_script(
      "int a, a2, lv, hp, st, lx, ly, mine, mx, ctype, d, see, far, cell, typ; location here, other;",
      "a = get_attitude(me); a2 = get_attitude(3); lv = get_level(-1); hp = get_health(3); st = get_stat(-1, "
      "3);\n"
      "lx = char_loc_x(3); ly = my_loc_y; mine = my_number; mx = get_char_status(me, 29); ctype = "
      "creature_type(-1);\n"
      "d = dist_to_char(3); see = can_see_char(3); far = can_see_char(4); cell = get_memory_cell(9);\n"
      "here = my_loc(0); other = character_loc(3); typ = char_ok(9) + char_ok(-1) * 10 + char_ok(230) * "
      "100;");
  // The zone header "beginzonescript" is 15 characters. It is swapped for the creature header, so
  // the same body runs as creature 9's script.
  ASSERT_TRUE(load_script(r, script_kind_creature, std::string(text).replace(0, 15, "begincreaturescript"), 9));
  place_creature(9, 10, 12);
  place_creature(3, 13, 16);
  place_creature(4, 40, 12);
  creatures[9].attitude = 11;
  creatures[9].level = 6;
  creatures[9].stats[3] = 14;
  creatures[9].statuses[29] = 5;
  creatures[9].memory_cells[9] = -4;
  creatures[9].type = 7;
  creatures[3].attitude = 2;
  creatures[3].presence = 2;  // a party slot must be in the party to count as usable
  creatures[3].health = 33;
  ASSERT_TRUE(run_script_statements(r, find_script_state(r, 0))) << newest_log_line();
  // me and -1 both name the owner, creature 9, while 3 names another slot.
  EXPECT_EQ(int_variable(r, "a"), 11);
  EXPECT_EQ(int_variable(r, "a2"), 2);
  EXPECT_EQ(int_variable(r, "lv"), 6);
  EXPECT_EQ(int_variable(r, "hp"), 33);
  // Compared with the engine's own get_stat on creature 9 rather than with the raw stored 14.
  EXPECT_EQ(int_variable(r, "st"), get_stat(creatures[9], 3));
  EXPECT_EQ(int_variable(r, "lx"), 13);
  EXPECT_EQ(int_variable(r, "ly"), 12);
  EXPECT_EQ(int_variable(r, "mine"), 9);
  EXPECT_EQ(int_variable(r, "mx"), 5);
  EXPECT_EQ(int_variable(r, "ctype"), 7);
  EXPECT_EQ(int_variable(r, "d"), 5);  // (3, 4) tiles apart
  EXPECT_EQ(int_variable(r, "see"), 1);
  EXPECT_EQ(int_variable(r, "far"), 0) << "30 tiles away is beyond sight's 8";
  EXPECT_EQ(int_variable(r, "cell"), -4);
  // here and other are the first and second location variables. They hold the owner's tile (10,
  // 12) and creature 3's tile (13, 16).
  EXPECT_EQ(r.location_values[0].x, 10);
  EXPECT_EQ(r.location_values[0].y, 12);
  EXPECT_EQ(r.location_values[1].x, 13);
  EXPECT_EQ(r.location_values[1].y, 16);
  EXPECT_EQ(int_variable(r, "typ"), 1) << "char_ok answers 0 for -1 and for 230";
}

TEST(ScriptFunctions, SightBetweenCreaturesNeedsTheRightOneToBePresent) {
  // can_see_char(x): x must be present; char_can_see_char(x, y): y, the one looking, must be.
  struct row {
    const char* call;
    int layer_of_30, layer_of_40;  // the owner 9 looks from layer 0, the current one
    int16_t value;
  };
  const row rows[] = {
      {"char_can_see_char(30, 40)", 0, 0, 1}, {"char_can_see_char(30, 40)", 1, 0, 1},  // x need not be present
      {"char_can_see_char(30, 40)", 0, 1, 0},                                          // the one looking is not present
      {"can_see_char(30)", 0, 0, 1},          {"can_see_char(30)", 1, 0, 0},
  };
  for (const row& c : rows) {
    script_record r;
    ASSERT_TRUE(
        load_script(r, script_kind_creature,
                    std::string("begincreaturescript; int v = 7; body; beginstate 0; v = ") + c.call + "; break;", 9));
    // The owner is at x 10, with 30 and 40 two and four tiles east, so distance never decides;
    // only the layers do.
    place_creature(9, 10, 10);
    place_creature(30, 12, 10);
    place_creature(40, 14, 10);
    creatures[30].body.layer = static_cast<int16_t>(c.layer_of_30);
    creatures[40].body.layer = static_cast<int16_t>(c.layer_of_40);
    ASSERT_TRUE(run_script_statements(r, find_script_state(r, 0))) << c.call << ": " << newest_log_line();
    EXPECT_EQ(int_variable(r, "v"), c.value) << c.call << " layers " << c.layer_of_30 << " " << c.layer_of_40;
  }
}

TEST(ScriptFunctions, CreatureGroups) {
  script_record r;
  // In these calls a number of 1000 or more names a group, so 1005 is group 5.
  ASSERT_TRUE(load_script(r, script_kind_creature,
                          "begincreaturescript; int mg, w, w2, n, nb, rg, ig, ig2, see, far, csc, bad; body;\n"
                          "beginstate 0;\n"
                          "mg = my_group; w = what_group_in(30); w2 = what_group_in(31); n = num_chars_in_group(5);\n"
                          "nb = num_chars_in_group(50); rg = random_group_member(5); ig = char_in_group(-1, 7);\n"
                          "ig2 = char_in_group(31, 5); see = can_see_char(1005); far = can_see_char(1006);\n"
                          "csc = char_can_see_char(1005, 9); bad = can_see_char(1040);\n"
                          "break;",
                          9));
  test_support::roll_source_guard rolls;
  place_creature(9, 10, 10);
  place_creature(30, 12, 10);
  place_creature(31, 40, 40);
  place_creature(32, 11, 10);
  // Creature 9 joins groups 4 and 7, and my_group answers 4. Group 5 ends up with 32 and 30, and
  // group 6 with 31 alone.
  add_char_to_group(9, 4);
  add_char_to_group(9, 7);
  add_char_to_group(32, 5);
  add_char_to_group(30, 5);
  add_char_to_group(31, 6);
  creatures[32].type = -1;  // died while in group 5
  use_queued_rolls({0});    // slot 0 of group 5: the dead one may still be drawn
  ASSERT_TRUE(run_script_statements(r, find_script_state(r, 0))) << newest_log_line();
  EXPECT_EQ(int_variable(r, "mg"), 4);
  EXPECT_EQ(int_variable(r, "w"), 5);
  EXPECT_EQ(int_variable(r, "w2"), 6);
  // num_chars_in_group(5) counts only 30, since 32 is dead; group 50 counts 0.
  EXPECT_EQ(int_variable(r, "n"), 1);
  EXPECT_EQ(int_variable(r, "nb"), 0);
  EXPECT_EQ(int_variable(r, "rg"), 32);
  // char_in_group(-1, 7) asks about the owner, who joined group 7. Creature 31 is in group 6, not
  // 5.
  EXPECT_EQ(int_variable(r, "ig"), 1);
  EXPECT_EQ(int_variable(r, "ig2"), 0);
  EXPECT_EQ(int_variable(r, "see"), 1) << "member 30 stands 2 tiles away";
  EXPECT_EQ(int_variable(r, "far"), 0) << "the only member of group 6 is 30 tiles away";
  EXPECT_EQ(int_variable(r, "csc"), 1);
  EXPECT_EQ(int_variable(r, "bad"), 0) << "group 40 does not exist";

  // A group whose member is on the other layer: can_see_char needs the member present,
  // char_can_see_char only the one looking.
  creatures[30].body.layer = 1;
  ASSERT_TRUE(run_script_statements(r, find_script_state(r, 0))) << newest_log_line();
  EXPECT_EQ(int_variable(r, "see"), 0);
  EXPECT_EQ(int_variable(r, "csc"), 1);

  // Slot 230, group 40 and character -2 are out of range, and each is a call error that stops the
  // script.
  for (const char* call : {"what_group_in(230)", "char_in_group(9, 40)", "char_in_group(-2, 1)"}) {
    script_record bad;
    ASSERT_TRUE(
        load_script(bad, script_kind_zone, test_support::zone_script("int v;", std::string("v = ") + call + ";")));
    set_owner_script_state(bad, 0);
    EXPECT_FALSE(exec_zone_script(bad)) << call;
    EXPECT_NE(newest_log_line().find("Function call error"), std::string::npos) << call << ": " << newest_log_line();
  }
}

TEST(ScriptFunctions, AZoneScriptsOwnerIsNeverReadAsACreature) {
  // The zone script of zone 5 has the owner 5; creature 5 exists, but -1 must not reach it.
  for (const char* call : {"get_attitude(-1)", "get_stat(-1, 0)", "get_char_status(-1, 0)", "get_level(me)",
                           "creature_type(-1)", "dist_to_zone_loc(-1, 0, 0)"}) {
    script_record r;
    ASSERT_TRUE(load_script(r, script_kind_zone,
                            test_support::zone_script("int v = 77;", std::string("v = ") + call + ";"), 5));
    // Creature 5 is given attitude 3, so a call that read it would have a value to return. Instead
    // each call fails and v keeps 77.
    place_creature(5, 1, 1);
    creatures[5].attitude = 3;
    set_owner_script_state(r, 0);
    EXPECT_FALSE(exec_zone_script(r)) << call;
    EXPECT_EQ(int_variable(r, "v"), 77) << call;
    EXPECT_EQ(r.error_flag, 1) << call;
    EXPECT_NE(newest_log_line().find("Function call error"), std::string::npos) << call << ": " << newest_log_line();
  }
}

TEST(ScriptFunctions, CreatureTypeOfADeadCreature) {
  script_record r;
  // Slot 20 is never placed, so it counts as a dead creature. A message about it is logged first,
  // then the call error.
  ASSERT_TRUE(load_script(r, script_kind_zone, test_support::zone_script("int v;", "v = creature_type(20);")));
  set_owner_script_state(r, 0);
  EXPECT_FALSE(exec_zone_script(r));
  EXPECT_EQ(newest_log_line(1), "Error: Called for creature type of dead creature.");
  EXPECT_EQ(newest_log_line(), "test.txt Error: Function call error (unary) in line 5.");
}

TEST(ScriptFunctions, ObjectOwner) {
  script_record r;
  ASSERT_TRUE(
      load_script(r, script_kind_object,
                  "beginobjectscript; int t, td, m, n; body; beginstate 0;\n"
                  "t = object_type(-1); td = get_obj_tool_difficulty(me); m = my_current_message; n = my_number;\n"
                  "break;",
                  42));
  // -1 and me both name object 42 here, and my_number answers its slot.
  map_objects[42].type = 12;
  map_objects[42].tool_difficulty = 9;
  map_objects[42].pending_script_message = 6;
  ASSERT_TRUE(run_script_statements(r, find_script_state(r, 0))) << newest_log_line();
  EXPECT_EQ(int_variable(r, "t"), 12);
  EXPECT_EQ(int_variable(r, "td"), 9);
  EXPECT_EQ(int_variable(r, "m"), 6);
  EXPECT_EQ(int_variable(r, "n"), 42);

  ASSERT_TRUE(
      load_script(r, script_kind_object, "beginobjectscript; int t; body; beginstate 0; t = get_target; break;", 42));
  EXPECT_FALSE(run_script_statements(r, find_script_state(r, 0)));
  EXPECT_EQ(newest_log_line(), "test.txt Error: Creature-only function in line 1.");
}

TEST(ScriptFunctions, PartyAndNavQueries) {
  script_record r;
  ASSERT_TRUE(load_script(r, script_kind_zone,
                          test_support::zone_script("int near, far, dn, rp, sw;",
                                                    "near = party_near_nav(2, 5); far = party_near_nav(2, 2);\n"
                                                    "dn = dist_to_nav_point(0, 2); rp = random_party_member;\n"
                                                    "sw = swap_item_to_item(30, 31);")));
  // Member 0 stands at (10, 10) and nav point 2 at (10, 14), 4 tiles apart: within 5, but not
  // within 2.
  place_creature(0, 10, 10);
  creatures[0].presence = 2;
  creatures[0].items[25].type = 30;
  current_zone_map().named_locs[2] = point{10, 14};
  // Minimum rolls make random_party_member draw slot 0, the only present member.
  use_minimum_rolls();
  ASSERT_TRUE(run_script_statements(r, find_script_state(r, 0))) << newest_log_line();
  use_random_rolls();
  EXPECT_EQ(int_variable(r, "near"), 1);
  EXPECT_EQ(int_variable(r, "far"), 0);
  EXPECT_EQ(int_variable(r, "dn"), 4);
  EXPECT_EQ(int_variable(r, "rp"), 0);
  EXPECT_EQ(int_variable(r, "sw"), 1);
  // Slot 25's item of type 30 became 31.
  EXPECT_EQ(creatures[0].items[25].type, 31);
}

TEST(ScriptFunctions, SwappingAnEmptyItemTypeMakesNoItems) {
  // Type -1 marks an empty item slot: asking to swap it must not fill empty slots, least of all
  // in party slots that hold no member.
  for (const char* call : {"swap_item_to_item(-1, 31)", "swap_item_to_item(-5, 31)"}) {
    script_record r;
    ASSERT_TRUE(
        load_script(r, script_kind_zone, test_support::zone_script("int sw = 9;", std::string("sw = ") + call + ";")));
    place_creature(0, 10, 10);
    creatures[0].presence = 2;
    ASSERT_TRUE(run_script_statements(r, find_script_state(r, 0))) << call << ": " << newest_log_line();
    EXPECT_EQ(int_variable(r, "sw"), 0) << call;
    // Every item of every party slot must still be empty afterwards.
    for (int n = 0; n < party_slots; ++n)
      for (const item_record& item : creatures[n].items) ASSERT_EQ(item.type, -1) << call << " in party slot " << n;
  }
}

TEST(ScriptFunctions, DistancesToTheParty) {
  script_record r;
  ASSERT_TRUE(load_script(r, script_kind_creature,
                          "begincreaturescript; int gap, nav; body; beginstate 0;\n"
                          "gap = dist_to_party; nav = party_dist_to_nav(2); break;",
                          9));
  place_creature(9, 10, 10);
  current_zone_map().named_locs[2] = point{40, 24};
  // With no party member present, the calls answer fixed distances of 32000 and 30000 in 256ths,
  // which are 125 and 117 tiles.
  ASSERT_TRUE(run_script_statements(r, find_script_state(r, 0))) << newest_log_line();
  EXPECT_EQ(int_variable(r, "gap"), 32000 / 256) << "no party: the gap of nobody";
  EXPECT_EQ(int_variable(r, "nav"), 30000 / 256) << "no party: the distance of nobody";

  // A party member standing 20 tiles east whose box reaches 2 tiles back toward the owner: the
  // gap is measured between the boxes, not between the positions.
  place_creature(0, 30, 10);
  creatures[0].presence = 2;
  // The box's near edge lies at tile x 28, so the gap is 28 - 10 = 18 tiles rather than the 20
  // between positions.
  creatures[0].body.box = int_rect{10 * 256, 28 * 256, 11 * 256, 31 * 256};
  ASSERT_TRUE(run_script_statements(r, find_script_state(r, 0))) << newest_log_line();
  EXPECT_EQ(int_variable(r, "gap"), 18);
  // From the party member's position to the nav tile's centre, by the approximate distance.
  EXPECT_EQ(int_variable(r, "nav"), dist_approx(30 * 256, 10 * 256, 40 * 256 + 128, 24 * 256 + 128) / 256);
}

TEST(ScriptFunctions, CurrentPersonalityBelongsToDialogueScripts) {
  script_record r;
  // A dialogue script, evaluated straight from token 0, reads the conversation's personality.
  ASSERT_TRUE(load_script(r, script_kind_dialogue, "current_personality;"));
  conversation.personality = 12;
  int16_t v = 0;
  int32_t end = 0;
  ASSERT_TRUE(eval_script_expression(r, 0, v, end)) << newest_log_line();
  EXPECT_EQ(v, 12);

  // run_zone_statements reloads r as a zone script, where the same call is an error.
  EXPECT_FALSE(run_zone_statements(r, "int p;", "p = current_personality;"));
  EXPECT_EQ(newest_log_line(), "test.txt Error: Function call error (no parameters) in line 5.");
}

TEST(ScriptFunctions, RandomPartyMemberIsBoundedWhenTheDiceKeepMissing) {
  script_record r;
  ASSERT_TRUE(load_script(r, script_kind_zone, test_support::zone_script("int a, b;", "a = random_party_member;")));
  use_minimum_rolls();  // always slot 0, which is empty
  // Slot 5 is the only present member, so the draw must end there even though the rolls keep
  // giving 0.
  place_creature(5, 1, 1);
  creatures[5].presence = 2;
  ASSERT_TRUE(run_script_statements(r, find_script_state(r, 0))) << newest_log_line();
  use_random_rolls();
  EXPECT_EQ(int_variable(r, "a"), 5);
}

TEST(ScriptFunctions, DistToZoneLocOfAGroupCountsItsLastStandingMember) {
  script_record r;
  ASSERT_TRUE(load_script(r, script_kind_zone,
                          test_support::zone_script("int g, e, after;",
                                                    "g = dist_to_zone_loc(1005, 10, 10);\n"
                                                    "e = dist_to_zone_loc(1006, 10, 10); after = 1;")));
  // Seen from (10, 10), member 30 is 2 tiles away, 31 is 10, and the dead 32 would be 30.
  place_creature(30, 12, 10);
  place_creature(31, 20, 10);
  place_creature(32, 40, 10);
  add_char_to_group(30, 5);
  add_char_to_group(31, 5);
  add_char_to_group(32, 5);
  creatures[32].type = -1;  // fell after joining: no longer a standing member
  ASSERT_TRUE(run_script_statements(r, find_script_state(r, 0))) << newest_log_line();
  EXPECT_EQ(int_variable(r, "g"), 10) << "member 31 is the last one standing";
  EXPECT_EQ(int_variable(r, "e"), 10000) << "a group with nobody standing is far from everywhere";
  EXPECT_EQ(int_variable(r, "after"), 1);
  EXPECT_EQ(r.error_flag, 0);

  EXPECT_FALSE(run_zone_statements(r, "int v;", "v = dist_to_zone_loc(1040, 10, 10);"));
  EXPECT_EQ(newest_log_line(), "test.txt Error: Function call error (trinary) in line 5.") << "group 40 does not exist";
}

TEST(ScriptFunctions, SwappingToATypeOutsideTheTableIsACallError) {
  // 600 lies past the item table and -1 is the empty type. Both fail as binary calls and leave sw
  // and the item alone.
  for (const char* call : {"swap_item_to_item(30, 600)", "swap_item_to_item(30, -1)"}) {
    script_record r;
    ASSERT_TRUE(
        load_script(r, script_kind_zone, test_support::zone_script("int sw = 9;", std::string("sw = ") + call + ";")));
    place_creature(0, 10, 10);
    creatures[0].presence = 2;
    creatures[0].items[25].type = 30;
    set_owner_script_state(r, 0);
    EXPECT_FALSE(exec_zone_script(r)) << call;
    EXPECT_EQ(newest_log_line(), "test.txt Error: Function call error (binary) in line 5.") << call;
    EXPECT_EQ(int_variable(r, "sw"), 9) << call;
    EXPECT_EQ(creatures[0].items[25].type, 30) << call << ": the item is kept";
  }
}

TEST(ScriptFunctions, FriendsAndEnemiesNearbyOfAnOwnerWithoutACreature) {
  // A zone script's owner is a zone number and an object script's an object slot: neither has a
  // creature to count around, so both counts are 0 and the script runs on.
  const struct {
    int16_t kind;
    const char* header;
  } kinds[] = {{script_kind_zone, "beginzonescript"}, {script_kind_object, "beginobjectscript"}};
  for (const auto& k : kinds) {
    script_record r;
    ASSERT_TRUE(load_script(r, k.kind,
                            std::string(k.header) + "; int f = 9, e = 9, after; body; beginstate 0;\n"
                                                    "f = friends_nearby(8); e = enemies_nearby(8); after = 1; break;",
                            5));
    // Object 5 is given a type so the object owner exists. For the zone script, 5 is only a zone
    // number.
    map_objects[5].type = 1;
    ASSERT_TRUE(run_script_statements(r, find_script_state(r, 0))) << k.header << ": " << newest_log_line();
    EXPECT_EQ(int_variable(r, "f"), 0) << k.header;
    EXPECT_EQ(int_variable(r, "e"), 0) << k.header;
    EXPECT_EQ(int_variable(r, "after"), 1) << k.header;
    EXPECT_EQ(r.error_flag, 0) << k.header;
  }
}

TEST(ScriptExpressions, TranslatedExpressionsAnswerAsTheTokenByTokenEvaluation) {
  // Random token soup, well-formed or not, evaluated from every token: the translated form
  // must give the same answer, value, end, error line and flag as turning infix to postfix at
  // each evaluation did.
  const char* const pieces[] = {"1",
                                "0",
                                "7",
                                "-3",
                                "32767",
                                "a",
                                "b",
                                "+",
                                "-",
                                "*",
                                "/",
                                "%",
                                "&&",
                                "||",
                                "==",
                                ">",
                                "<",
                                ">=",
                                "<=",
                                "!=",
                                "(",
                                ")",
                                ",",
                                ";",
                                "\"text\"",
                                "get_ran",
                                "tick_difference",
                                "trap_lev_to_xp_lev",
                                "middle_num",
                                "get_crime_level",
                                "my_number",
                                "\n"};
  constexpr int piece_count = sizeof pieces / sizeof pieces[0];
  // A fixed seed keeps the 1500 rounds the same on every run, so a failure reproduces.
  std::mt19937 random(99);
  // Minimum rolls give get_ran the same value in both evaluations.
  use_minimum_rolls();
  for (int round = 0; round < 1500; ++round) {
    // a = 3 and b = -2 give the variable pieces values.
    std::string text = "beginzonescript; int a = 3, b = -2; body; beginstate 0;\n";
    const int length = 1 + static_cast<int>(random() % 24);
    for (int i = 0; i < length; ++i) text += std::string(pieces[random() % piece_count]) + " ";
    text += "; break;";
    script_record translated, literal;
    // Soup the loader rejects is skipped; once one copy loads, the other must load too.
    if (!load_script(translated, script_kind_zone, text)) continue;
    ASSERT_TRUE(load_script(literal, script_kind_zone, text));
    // Evaluation starts from every token after state 0 begins, so most starting points fall
    // mid-expression or on punctuation.
    const int32_t first = find_script_state(literal, 0);
    ASSERT_GE(first, 0);
    for (int32_t start = first; start < static_cast<int32_t>(literal.tokens.size()); ++start) {
      // Both evaluations start from the same sentinel values, so outputs left untouched on failure
      // also match.
      int16_t v1 = 111, v2 = 111;
      int32_t e1 = -7, e2 = -7;
      // The log line is read after each call. Each comparison thus sees the message that
      // evaluation wrote, or the older line if it wrote none.
      const bool ok2 = eval_script_expression_literal(literal, start, v2, e2);
      const std::string line2 = newest_log_line();
      const bool ok1 = eval_script_expression(translated, start, v1, e1);
      const std::string line1 = newest_log_line();
      ASSERT_EQ(ok1, ok2) << text << " from token " << start;
      EXPECT_EQ(v1, v2) << text << " from token " << start;
      EXPECT_EQ(e1, e2) << text << " from token " << start;
      EXPECT_EQ(line1, line2) << text << " from token " << start;
      EXPECT_EQ(translated.error_count, literal.error_count) << text << " from token " << start;
      EXPECT_EQ(translated.error_flag, literal.error_flag) << text << " from token " << start;
    }
  }
  use_random_rolls();
}

// What is known before a run: an expression of numbers and operators alone folds to the value
// its run computes (each step cut to 16 bits, one level grouping to the right), and the first
// step an author cannot mean is named: a division or remainder by 0, a step past 16 bits.
TEST(ScriptExpressions, WhatIsKnownBeforeARunIsFoldedAsTheRunComputesIt) {
  struct row {
    const char* expression;
    bool constant;
    uint8_t slip;
    uint8_t slip_op;
    int32_t slip_value;
  };
  // a * 200 * 200 groups as a * (200 * 200), so the constant part alone reaches 40000 and is named
  // even though a is unknown. a / 0 likewise names the division while the whole stays not
  // constant.
  const row rows[] = {
      {"1 + 2 * 3", true, expression_fold::none, 0, 0},
      {"10 - 3 - 2", true, expression_fold::none, 0, 0},
      {"-7 % 2", true, expression_fold::none, 0, 0},
      {"7 / 0", true, expression_fold::by_zero, op_div, 0},
      {"(1 + 2) % 0", true, expression_fold::by_zero, op_mod, 0},
      {"a / 0", false, expression_fold::by_zero, op_div, 0},
      {"a * 3 % 0", false, expression_fold::by_zero, op_mod, 0},
      {"get_ran(1, 1, 6) / 0", false, expression_fold::by_zero, op_div, 0},
      {"250 * 200", true, expression_fold::past_16_bits, op_mul, 50000},
      {"5 - 6 + 32767", true, expression_fold::past_16_bits, op_add, 32773},  // 5 - (6 + 32767)
      {"-32768 - 1", true, expression_fold::past_16_bits, op_sub, -32769},
      {"a * 200 * 200", false, expression_fold::past_16_bits, op_mul, 40000},
      {"a + 1", false, expression_fold::none, 0, 0},
      {"get_ran(1, 1, 6)", false, expression_fold::none, 0, 0},
  };
  for (const row& c : rows) {
    script_record r;
    const std::string text =
        std::string("beginzonescript; int x, a = 3; body; beginstate 0;\n x = ") + c.expression + ";\nbreak;";
    ASSERT_TRUE(load_script(r, script_kind_zone, text)) << c.expression;
    const int32_t start = find_script_state(r, 0) + 2;  // past x and =
    const expression_fold f = fold_translated_expression(r, translated_expression_at(r, start));
    EXPECT_EQ(f.constant != 0, c.constant) << c.expression;
    EXPECT_EQ(f.slip, c.slip) << c.expression;
    // With nothing named, slip_op, slip_line and slip_value are not checked.
    if (c.slip == expression_fold::none) continue;
    EXPECT_EQ(f.slip_op, c.slip_op) << c.expression;
    // The expression sits on the text's second line.
    EXPECT_EQ(f.slip_line, 2) << c.expression;
    // Only for overflows is slip_value checked. It holds the result before the 16-bit cut, as 250
    // * 200 = 50000.
    if (c.slip == expression_fold::past_16_bits) {
      EXPECT_EQ(f.slip_value, c.slip_value) << c.expression;
    }
  }
  // Random expressions of numbers and operators: whatever folds, folds to the value of the run.
  const char* const pieces[] = {"0", "1",  "7",  "-3", "200", "32767", "+",  "-", "*", "/",
                                "%", "&&", "||", "==", ">",   "<=",    "!=", "(", ")"};
  // The pieces are only numbers and operators, so many expressions fold; a fixed seed keeps the
  // rounds the same.
  std::mt19937 random(58);
  int folded = 0;
  for (int round = 0; round < 1500; ++round) {
    std::string expression;
    const int length = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) expression += std::string(pieces[random() % std::size(pieces)]) + " ";
    script_record r;
    if (!load_script(r, script_kind_zone,
                     "beginzonescript; int x; body; beginstate 0;\n x = " + expression + ";\nbreak;"))
      continue;
    const int32_t start = find_script_state(r, 0) + 2;
    const expression_fold f = fold_translated_expression(r, translated_expression_at(r, start));
    int16_t value = 0;
    int32_t end = 0;
    // Expressions that do not fold, or whose run fails, have nothing to compare and are skipped.
    if (!f.constant || !eval_script_expression(r, start, value, end)) continue;
    EXPECT_EQ(f.value, value) << expression;
    ++folded;
  }
  // At least 100 of the 1500 rounds must have folded, so the comparison ran on real cases.
  EXPECT_GT(folded, 100);
}

// The sanitizer build stops at a step that would leave the stack or read past the variables;
// only a translator at fault could write such steps, so the other builds check nothing there.
TEST(ScriptExpressionInvariants, AStepOffTheStackOrTheVariablesStopsTheSanitizerBuild) {
#if !defined(DRUVEL_CHECK_INVARIANTS)
  GTEST_SKIP() << "only the sanitizer build checks the interpreter's invariants";
#else
  using namespace expression_code;
  // depth is the starting sp, the count of values stored below top.
  struct step_case {
    const char* name;
    expression_step step;
    int depth;  // values under the top before the step
    const char* message;
  };
  // With sp at 0 the add has nothing to pop, and with sp past expression_area there is no room to
  // push. Variable indices int_variable_count and -1 fall outside vars.
  const step_case cases[] = {
      {"an operator with nothing under the top", {step_add, 1, 0, 0}, 0, "invariant failed: sp > 0"},
      {"a push onto a full stack",
       {step_number, 1, 7, 0},
       expression_area + 1,
       "invariant failed: sp <= expression_area"},
      {"a variable past the table",
       {step_variable, 1, int_variable_count, 0},
       0,
       "invariant failed: .*int_variable_count"},
      {"a negative variable", {step_add_variable, 1, -1, 0}, 0, "invariant failed: .*int_variable_count"},
  };
  for (const step_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case runs as a death test so the stop can be observed. The message is matched as a
    // regular expression, hence the .* in the variable cases.
    EXPECT_DEATH(
        {
          int16_t stack[expression_area + 1] = {};
          int16_t vars[int_variable_count] = {};
          int16_t top = 0;
          int sp = c.depth;
          apply_plain_step(c.step, top, stack, sp, vars);
        },
        c.message);
  }
  // Within its bounds the same step runs.
  int16_t stack[expression_area + 1] = {};
  int16_t vars[int_variable_count] = {};
  int16_t top = 3;
  int sp = 1;
  stack[0] = 4;
  EXPECT_TRUE(apply_plain_step(expression_step{step_add, 1, 0, 0}, top, stack, sp, vars));
  EXPECT_EQ(top, 7);
  EXPECT_EQ(sp, 0);
#endif
}
