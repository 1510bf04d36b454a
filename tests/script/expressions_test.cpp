#include <gtest/gtest.h>

#include <string>

#include "script/expressions.h"
#include "script/interpreter.h"
#include "support/log_lines.h"
#include "support/script_cases.h"
#include "world/party_record.h"
#include "world/utilities.h"
#include "world/zone.h"

using test_support::int_variable;
using test_support::load_script;
using test_support::newest_log_kind;
using test_support::newest_log_line;
using test_support::run_zone_statements;

namespace {

// Runs "x = <expression>;" in a zone script; the value of x, or a test failure.
int16_t value_of(const std::string& expression) {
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
  const row rows[] = {
      {"1 + 2 * 3", 7},
      {"(1 + 2) * 3", 9},
      {"2 * 3 + 1", 7},
      {"10 - 3 - 2", 9},     // one level groups to the right: 10 - (3 - 2)
      {"8 / 4 / 2", 4},      // 8 / (4 / 2)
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
      {"2 >= 2", 1}, {"2 <= 1", 0}, {"2 < 3", 1}, {"2 != 2", 0}, {"-1 && 5", 1},
      {"b * (b + (b - 1))", 45},
      {"((((b))))", 5},
  };
  for (const row& c : rows) EXPECT_EQ(value_of(c.expression), c.value) << c.expression;
}

TEST(ScriptExpressions, OperatorFunction) {
  EXPECT_EQ(eval_binary_operator(op_sub, -32768, 1), 32767);
  EXPECT_EQ(eval_binary_operator(op_mod, -32768, -1), 0);
  EXPECT_EQ(eval_binary_operator(op_or, 0, -3), 1);
  EXPECT_EQ(eval_binary_operator(19, 4, 5), 0) << "an unused operator index";
}

TEST(ScriptExpressions, BothSidesOfLogicalOperatorsAreEvaluated) {
  use_queued_rolls({3, 4});
  EXPECT_EQ(value_of("0 && get_ran(1, 1, 6)"), 0);
  EXPECT_EQ(value_of("1 || get_ran(1, 1, 6)"), 1);
  EXPECT_EQ(queued_rolls_left(), 0) << "each right-hand side rolled its die";
  use_random_rolls();
}

TEST(ScriptExpressions, PureFunctions) {
  use_queued_rolls({1, 5});
  EXPECT_EQ(value_of("get_ran(2, 1, 6)"), 1 + 5);
  use_random_rolls();
  struct row {
    const char* expression;
    int16_t value;
  };
  const row rows[] = {
      {"tick_difference(9990, 5)", 15},
      {"tick_difference(5, 9990)", 9985},
      {"tick_difference(7, 7)", 0},
      {"trap_lev_to_xp_lev(-3)", 4}, {"trap_lev_to_xp_lev(2)", 4}, {"trap_lev_to_xp_lev(3)", 5},
      {"trap_lev_to_xp_lev(4)", 7}, {"trap_lev_to_xp_lev(9)", 20}, {"trap_lev_to_xp_lev(10)", 22},
      {"trap_lev_to_xp_lev(17)", 29}, {"trap_lev_to_xp_lev(18)", 30}, {"trap_lev_to_xp_lev(500)", 30},
      {"current_unlock_strength", -1},
      {"get_crime_level + 1", 1},
      {"get_ran(0, 1, 6)", 0},
      {"get_ran(1, 4, 4) * 2 + tick_difference(1, 2)", 9},
  };
  for (const row& c : rows) EXPECT_EQ(value_of(c.expression), c.value) << c.expression;
}

TEST(ScriptExpressions, Errors) {
  struct row {
    std::string expression;
    const char* message;
  };
  const row rows[] = {
      {"", "test.txt Error: Empty expression in line 5."},
      {"1 2", "test.txt Error: Bad expression in line 5."},
      {"1 +", "test.txt Error: Bad expression in line 5."},
      {"get_ran(1, 2)", "test.txt Error: Bad expression in line 5."},
      {"(1 + 2", "test.txt Error: Unmatched left parenthesis in line 5."},
      {"\"text\" + 1", "test.txt Error: Bad expression in line 5."},  // the literal waits on the stack
      {"1 \"text\"", "test.txt Error: Bad term in expression in line 5."},
      {"middle_num(1, 2, 3)", "test.txt Error: Function call error (trinary) in line 5."},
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
    EXPECT_EQ(r.error_flag, 1) << c.expression;
    EXPECT_EQ(int_variable(r, "y"), 0) << c.expression << ": the script stopped at the error";
    EXPECT_EQ(int_variable(r, "x"), 4) << c.expression << ": nothing was stored";
  }
}

TEST(ScriptExpressions, AFunctionErrorStopsTheScriptForGood) {
  script_record r;
  EXPECT_FALSE(run_zone_statements(r, "int y;", "y = 1; get_ran(1, 1, 1) + middle_num(1, 2, 3); y = 2;"));
  EXPECT_EQ(int_variable(r, "y"), 1);
  const int16_t next = log_next_line;
  EXPECT_FALSE(exec_zone_script(r));
  EXPECT_EQ(log_next_line, next);
  EXPECT_EQ(int_variable(r, "y"), 1);
}

TEST(ScriptExpressions, OverlongAndDeeplyNestedExpressionsAreRefused) {
  std::string sum = "1";
  for (int i = 0; i < 49; ++i) sum += " + 1";  // 99 postfix entries
  EXPECT_EQ(value_of(sum), 50);

  script_record r;
  EXPECT_FALSE(run_zone_statements(r, "int x;", "x = " + sum + " + 1;"));  // 101 entries
  EXPECT_EQ(newest_log_line(), "test.txt Major Error: Expression TOO LONG in line 5.");

  // Deep nesting must not run the operator stack over.
  const std::string deep = std::string(300, '(') + "1" + std::string(300, ')');
  EXPECT_FALSE(run_zone_statements(r, "int x;", "x = " + deep + ";"));
  EXPECT_EQ(newest_log_line(), "test.txt Major Error: Expression TOO LONG in line 5.");
  EXPECT_EQ(r.error_flag, 1);
}

TEST(ScriptExpressions, EndsAtSemicolonOrAtACommaOrParenthesisOutsideBrackets) {
  script_record r;
  ASSERT_TRUE(load_script(r, script_kind_zone, "1 + get_ran(1, 2, 2) * 3, 4; (5) ) ; "));
  int16_t v = 0;
  int32_t end = 0;
  ASSERT_TRUE(eval_script_expression(r, 0, v, end));
  EXPECT_EQ(v, 7);
  EXPECT_EQ(end, 12) << "the comma is left for the argument reader";
  ASSERT_TRUE(eval_script_expression(r, 13, v, end));
  EXPECT_EQ(v, 4);
  EXPECT_EQ(end, 14);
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
  const std::string text = test_support::zone_script(
      "int d, c, t, z, f, g, s, s0, p1, p2, zc, zn;",
      "d = difficulty; c = coins_amount; t = get_current_tick; z = current_zone;\n"
      "f = get_sdf(3, 4); g = gf(109, 79); s = has_spec_item(7); s0 = has_spec_item(8);\n"
      "p1 = pay_coins(50); p2 = pay_coins(1000); zc = zone_clear(-1); zn = zone_clear(2);");
  ASSERT_TRUE(load_script(r, script_kind_zone, text));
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
  EXPECT_EQ(int_variable(r, "s0"), 0);
  EXPECT_EQ(int_variable(r, "p1"), 1);
  EXPECT_EQ(int_variable(r, "p2"), 0);
  EXPECT_EQ(party.coins, 70);
  EXPECT_EQ(int_variable(r, "zc"), 1);
  EXPECT_EQ(int_variable(r, "zn"), 0);
}

TEST(ScriptFunctions, BadFlagIsReportedWithoutStoppingTheScript) {
  script_record r;
  ASSERT_TRUE(run_zone_statements(r, "int f = 5, g;", "f = get_flag(110, 0); g = 1;"));
  EXPECT_EQ(newest_log_line(), "test.txt Error: Bad SDF in line 5.");
  EXPECT_EQ(int_variable(r, "f"), -1);
  EXPECT_EQ(int_variable(r, "g"), 1);
  EXPECT_EQ(r.error_flag, 0);
}

TEST(ScriptFunctions, NegativePaymentAddsCoinsUpToThePurseLimit) {
  script_record r;
  ASSERT_TRUE(load_script(r, script_kind_zone, test_support::zone_script("int p;", "p = pay_coins(-500);")));
  party.coins = 29800;
  ASSERT_TRUE(run_script_statements(r, find_script_state(r, 0)));
  EXPECT_EQ(int_variable(r, "p"), 1);
  EXPECT_EQ(party.coins, max_party_coins);
}

TEST(ScriptFunctions, TileQueries) {
  script_record r;
  ASSERT_TRUE(load_script(r, script_kind_zone,
                          test_support::zone_script("int t, f, b, o, n;", "t = get_terrain(-1, 5, 6); f = get_floor(1, 5, 6);\n"
                                                                           "b = get_floor_layer(3, 5, 6); o = get_floor_layer(3, 200, 6);\n"
                                                                           "n = get_floor_layer(9, 5, 6);")));
  current_zone_record.maps[0].terrain[5][6] = 321;
  current_zone_record.maps[1].floor[5][6] = 17;
  current_zone_record.maps[0].floor_layer[5][6] = 1 << 3;
  ASSERT_TRUE(run_script_statements(r, find_script_state(r, 0))) << newest_log_line();
  EXPECT_EQ(int_variable(r, "t"), 321);
  EXPECT_EQ(int_variable(r, "f"), 17);
  EXPECT_EQ(int_variable(r, "b"), 1);
  EXPECT_EQ(int_variable(r, "o"), 1) << "a tile off the map counts as covered";
  EXPECT_EQ(int_variable(r, "n"), 0) << "a bit outside 0-7 is never set";

  for (const char* call : {"get_terrain(2, 5, 6)", "get_floor(0, 128, 0)", "get_terrain(0, 0, -1)"}) {
    EXPECT_FALSE(run_zone_statements(r, "int t;", std::string("t = ") + call + ";")) << call;
    EXPECT_EQ(newest_log_line(), "test.txt Error: Function call error (trinary) in line 5.") << call;
  }
}
