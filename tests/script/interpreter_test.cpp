#include "script/interpreter.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "rules/groups.h"
#include "support/log_lines.h"
#include "support/script_cases.h"
#include "world/message_log.h"
#include "world/creatures.h"
#include "world/map_objects.h"
#include "world/party_record.h"
#include "world/utilities.h"

using test_support::int_variable;
using test_support::load_script;
using test_support::newest_log_kind;
using test_support::newest_log_line;
using test_support::run_zone_statements;
using test_support::zone_script;

namespace {

// Declarations shared by most tests: three ints that start at zero, which the expectations for
// untouched variables rely on.
constexpr const char* xyz = "int x, y, z;";

}  // namespace

// The rows cover several rules: any non-zero condition counts as true (-5 included), an else binds
// to the nearest if, and empty statements are skipped.
TEST(ScriptStatements, IfElseChains) {
  struct row {
    const char* statements;
    int x, y;
  };
  const row rows[] = {
      {"if (0) x = 1; else x = 2;", 2, 0},
      {"if (1) x = 1; else x = 2;", 1, 0},
      {"if (-5) { x = 7; }", 7, 0},
      {"if (0) { x = 7; } y = 3;", 0, 3},
      {"if (1) { x = 1; } else if (1) { x = 2; } else { x = 3; } y = 9;", 1, 9},
      {"if (0) { x = 1; } else if (1) { x = 2; } else { x = 3; } y = 9;", 2, 9},
      {"if (0) { x = 1; } else if (0) { x = 2; } else { x = 3; } y = 9;", 3, 9},
      {"if (1) if (0) x = 1; else x = 2; y = 4;", 2, 4},
      {";; x = 5;;", 5, 0},
  };
  for (const row& c : rows) {
    script_record r;
    // The newest log line is attached so that a failing row shows the interpreter's own complaint.
    EXPECT_TRUE(run_zone_statements(r, xyz, c.statements)) << c.statements << " | " << newest_log_line();
    EXPECT_EQ(int_variable(r, "x"), c.x) << c.statements;
    EXPECT_EQ(int_variable(r, "y"), c.y) << c.statements;
  }
}

TEST(ScriptStatements, WhileLoops) {
  script_record r;
  // x climbs from 1 to 10 and y adds each even value: 2+4+6+8+10 = 30.
  ASSERT_TRUE(run_zone_statements(r, xyz, "while (x < 10) { x = x + 1; if (x % 2 == 0) { y = y + x; } } z = 1;"));
  EXPECT_EQ(int_variable(r, "x"), 10);
  EXPECT_EQ(int_variable(r, "y"), 2 + 4 + 6 + 8 + 10);
  EXPECT_EQ(int_variable(r, "z"), 1);

  // The record is reused, and x reading 0 shows that each call starts again from freshly declared
  // variables.
  ASSERT_TRUE(run_zone_statements(r, xyz, "while (0) { x = 1; } y = 2;"));
  EXPECT_EQ(int_variable(r, "x"), 0);
  EXPECT_EQ(int_variable(r, "y"), 2);

  // A while body must be a braced block; a bare statement is refused.
  EXPECT_FALSE(run_zone_statements(r, xyz, "while (1) x = 1;"));
  EXPECT_EQ(newest_log_line(), "test.txt Error: While loop without left bracket in line 5.");
}

TEST(ScriptStatements, StepLimitStopsTheScriptForGood) {
  script_record r;
  EXPECT_FALSE(run_zone_statements(r, xyz, "while (1) { x = x + 1; }"));
  // Reaching the limit writes two lines: newest_log_line(1) is the one before the newest, and both
  // have kind 1.
  EXPECT_EQ(newest_log_line(1), "test.txt Error: Too many nodes used in line 5.");
  EXPECT_EQ(newest_log_kind(1), 1);
  EXPECT_EQ(newest_log_line(), "  Your script is doing too much, hot-shot!");
  EXPECT_EQ(newest_log_kind(), 1);
  // while, assignment and } take three steps a round: 30001 steps give 10000 rounds.
  EXPECT_EQ(int_variable(r, "x"), 10000);
  // The flag stays set after the limit and blocks later runs.
  EXPECT_EQ(r.error_flag, 1);
  // Noting the log position first proves the second call writes nothing.
  const int16_t before = log_next_line;
  EXPECT_FALSE(exec_zone_script(r));
  EXPECT_EQ(log_next_line, before) << "a flagged script runs no more and says nothing";
}

TEST(ScriptStatements, StepLimitFallsOnTheSameTokenWithOrWithoutPlans) {
  // A planned run takes the jumps after a statement (`;`, `else`, `}`) in one go; near the limit
  // it must still stop on the very token, with the same values, as a run token by token.
  const char* const loops[] = {
      "while (1) { x = x + 1;\n;\n;\n;\n;\n;\n;\n;\n;\n;\n;\n}",
      "while (1) {\nif (x < 0) {\ny = y + 1;\n}\nelse {\nx = x + 1;\n}\n}",
      "while (x < 30000) {\nx = x + get_ran(1, 1, 1);\n;\n}",
      "while (1) {\nif (x % 3 == 0)\nx = x + 1;\nelse\ny = y * 2 + x;\n;\n;\n}",
  };
  // Each loop runs twice: token by token (planned == 0) and with plans; the step-limit line and
  // both variables must agree.
  for (const char* loop : loops) {
    std::string lines[2];
    int16_t x[2] = {}, y[2] = {};
    for (int planned = 0; planned < 2; ++planned) {
      script_record r;
      ASSERT_TRUE(load_script(r, script_kind_zone, zone_script(xyz, loop))) << loop;
      // Clearing the statement plans makes the interpreter fall back to reading tokens one by one.
      if (planned == 0) r.expressions.statements.clear();
      // zone_script puts the statements in state 0, so this runs them directly, skipping the entry
      // checks.
      EXPECT_FALSE(run_script_statements(r, find_script_state(r, 0))) << loop;
      lines[planned] = newest_log_line(1);
      x[planned] = int_variable(r, "x"), y[planned] = int_variable(r, "y");
    }
    // The step-limit message carries the line number, so equal lines show the stop fell at the
    // same place.
    EXPECT_EQ(lines[1], lines[0]) << loop;
    EXPECT_EQ(x[1], x[0]) << loop;
    EXPECT_EQ(y[1], y[0]) << loop;
  }
  // Thirteen steps a round (while, assignment, ten `;`, `}`): the 30002nd step would be the
  // ninth `;` of round 2308, on line 14.
  script_record r;
  ASSERT_TRUE(load_script(r, script_kind_zone, zone_script(xyz, loops[0])));
  EXPECT_FALSE(run_script_statements(r, find_script_state(r, 0)));
  EXPECT_EQ(newest_log_line(1), "test.txt Error: Too many nodes used in line 14.");
  // 2307 full rounds use 29991 steps. Round 2308 spends 29992 on while and 29993 on the
  // assignment, so x reaches 2308 before the ninth `;` at step 30002.
  EXPECT_EQ(int_variable(r, "x"), 2308);
}

namespace {

// Random statements: assignments of terms, pairs and longer expressions, calls, nested if,
// else and while, empty statements, procedure calls, and now and then a stray token.
class statement_soup {
 public:
  // The generator is seeded, so each seed yields the same sequence of scripts on every run.
  explicit statement_soup(uint32_t seed) : random_(seed) {}

  // Emits 1 to 4 statements, one per line, so an error in any of them reports a distinct line.
  // depth bounds the nesting: blocks and while bodies recurse with depth - 1.
  std::string statements(int depth) {
    std::string out;
    const int count = 1 + pick(4);
    for (int i = 0; i < count; ++i) out += statement(depth) + "\n";
    return out;
  }

 private:
  // Returns a value in 0..n-1 taken from the generator's raw output.
  int pick(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }
  std::string term() {
    // 32767 and 1000 let sums and products go past the 16-bit range the variables hold. With / and
    // %, 0 gives divisions by zero, which both runs must handle alike.
    const char* const terms[] = {"a", "b", "c", "0", "1", "3", "-7", "1000", "32767"};
    return terms[pick(9)];
  }
  std::string op() {
    const char* const ops[] = {"+", "-", "*", "/", "%", "&&", "||", "==", "!=", "<", ">", "<=", ">="};
    return ops[pick(13)];
  }
  std::string expression() {
    switch (pick(6)) {
      case 0: return term();
      case 1:
      case 2: return term() + " " + op() + " " + term();
      case 3: return term() + " " + op() + " " + term() + " " + op() + " " + term();
      // Mixes a parenthesised pair with a function call, so the planned path must evaluate calls
      // inside larger expressions.
      case 4: return "(" + term() + " " + op() + " " + term() + ") " + op() + " get_ran(1, 1, 6)";
      default: return "trap_lev_to_xp_lev(" + term() + ") " + op() + " " + term();
    }
  }
  // When depth allows, two times in three it gives a braced list of statements; otherwise it gives
  // a single statement at depth 0.
  std::string block(int depth) { return depth > 0 && pick(3) != 0 ? "{ " + statements(depth - 1) + "}" : statement(0); }
  std::string statement(int depth) {
    const char* const variables[] = {"a", "b", "c"};
    // At depth 0 only cases 0 to 7 can be picked, so flat statements hold no if or while. Cases 4
    // to 7 land on the default assignment.
    switch (pick(depth > 0 ? 12 : 8)) {
      case 0: return ";";
      case 1: return "print_num(" + expression() + ");";
      // One time in 40 a stray `}` comes first, producing an unmatched right bracket.
      case 2: return std::string(pick(40) == 0 ? "} " : "") + "get_ran(1, 1, 6);";
      // One time in 30 the semicolon is dropped, producing a missing-semicolon error.
      case 3: return "a = " + expression() + (pick(30) == 0 ? "" : ";");
      default: return std::string(variables[pick(3)]) + " = " + expression() + ";";
      case 8:
      case 9: {
        std::string s = "if (" + expression() + ") " + block(depth);
        if (pick(2) == 0) s += " else " + block(depth);
        return s;
      }
      // Only reachable with depth > 0. The condition can stay true, so some rounds end at the step
      // limit.
      case 10: return "while (" + expression() + ") { " + statements(depth - 1) + "}";
      // An else-if chain whose two conditions are drawn independently.
      case 11: return "if (" + expression() + ") " + block(depth) + " else if (" + expression() + ") " + block(depth);
    }
  }

  std::mt19937 random_;
};

}  // namespace

TEST(ScriptStatements, PlannedRunsAnswerAsTheTokenByTokenRun) {
  // The interpreter follows plans worked out once from the tokens; without them it reads the
  // statements token by token. Both must end the same way: values, answer, step limit, error
  // lines and flag.
  use_minimum_rolls();
  // The seed is fixed, so a failure reproduces with the same 600 scripts.
  statement_soup soup(1414);
  for (int round = 0; round < 600; ++round) {
    // a, b and c start at 2, -3 and 0, and sit at int_values 0, 1 and 2 in declaration order.
    const std::string text = zone_script("int a = 2, b = -3, c;", soup.statements(3));
    struct outcome {
      bool ran = false;
      int16_t values[3] = {};
      uint8_t flag = 0;
      uint32_t errors = 0;
      int16_t log_lines = 0;
      std::string last, before_last;
    } results[2];
    for (int planned = 0; planned < 2; ++planned) {
      script_record r;
      // A text that fails to load leaves both outcomes at their defaults, so that round compares
      // equal.
      if (!load_script(r, script_kind_zone, text)) break;
      if (planned == 0) r.expressions.statements.clear();
      outcome& o = results[planned];
      // Besides the return value, the record and the log are sampled, since an error can leave the
      // run going with only the flag and log changed.
      o.ran = run_script_statements(r, find_script_state(r, 0));
      for (int v = 0; v < 3; ++v) o.values[v] = r.int_values[v];
      o.flag = r.error_flag;
      o.errors = r.error_count;
      o.log_lines = log_next_line;
      o.last = newest_log_line();
      o.before_last = newest_log_line(1);
    }
    const outcome &literal = results[0], &planned = results[1];
    // ASSERT stops at the first round whose answer differs, printing its text.
    ASSERT_EQ(planned.ran, literal.ran) << text;
    for (int v = 0; v < 3; ++v) EXPECT_EQ(planned.values[v], literal.values[v]) << text << " variable " << v;
    EXPECT_EQ(planned.flag, literal.flag) << text;
    EXPECT_EQ(planned.errors, literal.errors) << text;
    EXPECT_EQ(planned.log_lines, literal.log_lines) << text;
    EXPECT_EQ(planned.last, literal.last) << text;
    EXPECT_EQ(planned.before_last, literal.before_last) << text;
  }
  use_random_rolls();
}

TEST(ScriptStatements, StateSearch) {
  script_record r;
  ASSERT_TRUE(load_script(r, script_kind_zone,
                          "beginzonescript; int x; body;\n"
                          "beginstate 3; x = 1; break;\n"
                          "beginstate start_state; x = 2; break;\n"
                          "beginstate 3; x = 3; break;"));
  // Two states are numbered 3; the search returns the earlier one, a token index above 0.
  const int32_t s3 = find_script_state(r, 3);
  ASSERT_GT(s3, 0);
  ASSERT_TRUE(run_script_statements(r, s3));
  EXPECT_EQ(int_variable(r, "x"), 1) << "the first state of a number wins";
  // start_state resolves to state 2 here.
  ASSERT_TRUE(run_script_statements(r, find_script_state(r, 2)));
  EXPECT_EQ(int_variable(r, "x"), 2);
  // A missing number gives -1 with no log line and no flag.
  EXPECT_EQ(find_script_state(r, 9), -1);
  EXPECT_EQ(r.error_flag, 0) << "a missing state is for the caller to report";

  // The run entry point is what reports a missing state and sets the flag.
  set_owner_script_state(r, 9);
  EXPECT_FALSE(exec_zone_script(r));
  EXPECT_EQ(newest_log_line(), "test.txt Error: State not found - 9");
  EXPECT_EQ(newest_log_kind(), 1);
  EXPECT_EQ(r.error_flag, 1);
}

// Each script loads without complaint. The header, body and state checks happen when
// exec_zone_script runs it, and each logs a kind-1 line and sets the flag.
TEST(ScriptStatements, WholeScriptErrors) {
  struct row {
    int16_t kind;
    const char* text;
    const char* message;
  };
  const row rows[] = {
      {script_kind_zone, "beginzonescript; beginstate 0; break;", "test.txt Error: No body declared."},
      {script_kind_zone, "beginzonescript; body beginstate 0; break;", "test.txt Error: Missing semicolon in line 1."},
      {script_kind_zone, "beginzonescript; body;\nbeginstate; break;",
       "test.txt Error: State with no number in line 2."},
      {script_kind_zone, "begincreaturescript; body; beginstate 0; break;", "test.txt Error: Zone file bad header."},
      {script_kind_zone, "beginzonescript body; beginstate 0; break;", "test.txt Error: Zone file bad header."},
      {script_kind_creature, "beginzonescript; body; beginstate 0; break;",
       "test.txt Error: Tried to run invalid zone script."},
  };
  for (const row& c : rows) {
    script_record r;
    ASSERT_TRUE(load_script(r, c.kind, c.text)) << c.text;
    set_owner_script_state(r, 0);
    EXPECT_FALSE(exec_zone_script(r)) << c.text;
    EXPECT_EQ(newest_log_line(), c.message) << c.text;
    EXPECT_EQ(newest_log_kind(), 1) << c.text;
    EXPECT_EQ(r.error_flag, 1) << c.text;
  }
}

TEST(ScriptStatements, EntryPointsCheckKindAndHeader) {
  script_record r;
  // The last argument, 12, makes creature 12 the owner.
  ASSERT_TRUE(
      load_script(r, script_kind_creature, "begincreaturescript; int x; body; beginstate 4; x = 8; break;", 12));
  // An owner that is no usable creature runs nothing and says nothing.
  set_owner_script_state(r, 4);
  EXPECT_FALSE(exec_char_script(r));
  EXPECT_EQ(log_next_line, 0);
  // With type 0, creature 12 becomes a usable owner and the state runs.
  creatures[12].type = 0;
  EXPECT_TRUE(exec_char_script(r));
  EXPECT_EQ(int_variable(r, "x"), 8);
  // The state that ran is stored back on the creature.
  EXPECT_EQ(creatures[12].script_state, 4);

  ASSERT_TRUE(load_script(r, script_kind_object, "beginobjectscript; int x; body; beginstate 2; x = 3; break;", 599));
  // An object owner needs type 1 here, and its script_state chooses the state to run.
  map_objects[599].type = 1;
  map_objects[599].script_state = 2;
  EXPECT_TRUE(exec_object_script(r));
  EXPECT_EQ(int_variable(r, "x"), 3);

  // The type is set again after reloading, before each run. The creature and new-creature entry
  // points log different header messages.
  ASSERT_TRUE(load_script(r, script_kind_creature, "beginzonescript; body; beginstate 0; break;", 12));
  creatures[12].type = 0;
  EXPECT_FALSE(exec_char_script(r));
  EXPECT_EQ(newest_log_line(), "test.txt Error: Creature file bad header.");
  ASSERT_TRUE(load_script(r, script_kind_creature, "beginzonescript; body; beginstate 0; break;", 12));
  creatures[12].type = 0;
  EXPECT_FALSE(exec_new_char_script(r));
  EXPECT_EQ(newest_log_line(), "test.txt Error: Creature script bad header.");
  // A zone-kind record is refused by the object entry point; this message has no final period,
  // unlike the zone one.
  ASSERT_TRUE(load_script(r, script_kind_zone, "beginobjectscript; body; beginstate 0; break;", 12));
  EXPECT_FALSE(exec_object_script(r));
  EXPECT_EQ(newest_log_line(), "test.txt Error: Tried to run invalid object script");

  // A record that failed to tokenize has no tokens: its first run reports it as invalid.
  EXPECT_FALSE(load_script(r, script_kind_zone, "beginzonescript; body; #"));
  EXPECT_FALSE(exec_zone_script(r));
  EXPECT_EQ(newest_log_line(), "test.txt Error: Tried to run invalid zone script.");
}

// colour is the kind of the newest log line: 1 for a missing semicolon and an unmatched right
// bracket here, 0 for the other errors.
TEST(ScriptStatements, StatementErrors) {
  struct row {
    const char* statements;
    const char* message;
    int16_t colour;
  };
  const row rows[] = {
      {"x = 1;\nbeginstate 1; x = 2;", "test.txt Error: State not ended properly in line 6.", 0},
      {"x = 1);", "test.txt Error: Missing semicolon in line 5.", 1},
      {"x = 1", "test.txt Error: Bad term in expression in line 6.", 0},  // the break is a term
      {"x 1;", "test.txt Error: Missing = in line 5.", 0},
      {"if x) x = 1;", "test.txt Error: Missing ( in line 5.", 0},
      {"if (x x = 1;", "test.txt Error: Bad term in expression in line 5.", 0},
      {"x = (1;", "test.txt Error: Unmatched left parenthesis in line 5.", 0},
      {"if (x; x = 1;", "test.txt Error: Missing ) in line 5.", 0},
      {"if (x) { x = 1;", "test.txt Error: Unmatched left bracket in line 5.", 0},
      {"5;", "test.txt Error: Improper command in line 5.", 0},
      {"int;", "test.txt Error: Improper command in line 5.", 0},
      {"s;", "test.txt Error: Missing semicolon in line 5.", 1},
      {"l = 5;", "test.txt Error: Wrong function type in line 5.", 0},
      {"l = my_loc 5;", "test.txt Error: Missing left parenthesis in line 5.", 0},
      {"l = difficulty(3);", "test.txt Error: Location-returning function error in line 5.", 0},
      {"print_num 5;", "test.txt Error: Missing ( in line 5.", 0},
      {"print_num(5) x = 1;", "test.txt Error: Missing semicolon in line 5.", 1},
      {"print_num(5, 6);", "test.txt Error: Wrong number/type of procedure parameters in line 5.", 0},
      {"print_num(\"text\");", "test.txt Error: Wrong number/type of procedure parameters in line 5.", 0},
      {"print_num(1, 2, 3, 4, 5, 6);", "test.txt Error: Wrong number/type of procedure parameters in line 5.", 0},
      {"print_num(s x);", "test.txt Error: Missing ) in line 5.", 0},
      {"x = 1; }", "test.txt Error: Unmatched right bracket in line 5.", 1},
  };
  for (const row& c : rows) {
    script_record r;
    // x is an int, s a string holding "a", l a location.
    EXPECT_FALSE(run_zone_statements(r, "int x; string s = \"a\"; location l;", c.statements)) << c.statements;
    EXPECT_EQ(newest_log_line(), c.message) << c.statements;
    EXPECT_EQ(newest_log_kind(), c.colour) << c.statements;
    EXPECT_EQ(r.error_flag, 1) << c.statements;
  }
}

TEST(ScriptStatements, UnownedRightBracketIsReportedAndTheRunGoesOn) {
  script_record r;
  // The stray `}` is logged and flagged, yet z = 3 still runs; only the final answer is false.
  EXPECT_FALSE(run_zone_statements(r, xyz, "x = 1; } z = 3;"));
  EXPECT_EQ(newest_log_line(), "test.txt Error: Unmatched right bracket in line 5.");
  EXPECT_EQ(int_variable(r, "z"), 3);
  EXPECT_EQ(r.error_flag, 1);
}

TEST(ScriptStatements, SetStateEndsTheRun) {
  script_record r;
  // set_state(5) ends the run at once, so x = 2 never runs, and the owner's state becomes 5.
  ASSERT_TRUE(run_zone_statements(r, xyz, "x = 1; set_state(5); x = 2;"));
  EXPECT_EQ(int_variable(r, "x"), 1);
  EXPECT_EQ(get_owner_script_state(r), 5);

  // Below 2: a red line, no error flag, and the state keeps running.
  ASSERT_TRUE(run_zone_statements(r, xyz, "set_state(1); x = 2;"));
  EXPECT_EQ(newest_log_line(), "Error: Can't use set_state with value below 2.");
  EXPECT_EQ(newest_log_kind(), 1);
  EXPECT_EQ(int_variable(r, "x"), 2);
  // The owner's state stays 0 after the refused call.
  EXPECT_EQ(get_owner_script_state(r), 0);
  EXPECT_EQ(r.error_flag, 0);
}

TEST(ScriptStatements, ProcedureArgumentsOfEveryKind) {
  script_record r;
  // x * 3 = 6, (1 + 1) = 2 and get_ran(1, 4, 4) = 4. The fourth number printed is 0 when three
  // arguments are given. The line has kind 3.
  ASSERT_TRUE(run_zone_statements(r, "int x = 2;", "print_nums(x * 3, (1 + 1), get_ran(1, 4, 4));"));
  EXPECT_EQ(newest_log_line(), "Debug Nums: 6 2 4 0");
  EXPECT_EQ(newest_log_kind(), 3);
}

TEST(ScriptStatements, ProcedureArgumentKindsAreCheckedAgainstTheTable) {
  // A string position takes a literal or a string variable (with or without a text); a number
  // position only an expression; a location position only a location variable.
  struct row {
    const char* call;
    bool accepted;
  };
  const row rows[] = {
      {"print_str(s);", true},
      {"print_str(empty);", true},
      {"print_str(\"text\");", true},
      {"print_str(\"text\", 1);", false},
      {"print_str(1);", false},
      {"print_str(l);", false},
      {"print_str();", false},
      {"print_loc(l);", true},
      {"print_loc(1);", false},
      {"print_loc(s);", false},
      {"print_num(x + 1);", true},
      {"print_num(l);", false},
      {"print_num(s);", false},
      {"print_named_str(0, s);", true},
      {"print_named_str(s, -1);", false},
      {"begin_shop_mode(\"a\", s, 1, 2, 3);", true},
      {"begin_shop_mode(\"a\", s, 1, 2);", false},
      {"end();", true},
      {"end(1);", false},
  };
  for (const row& c : rows) {
    script_record r;
    // empty is a string variable with no text, which a string position still accepts.
    const bool ran = run_zone_statements(r, "int x; location l; string s = \"a\"; string empty;", c.call);
    // The test judges acceptance by the flag, and checks the answer and message only for refused
    // calls.
    EXPECT_EQ(r.error_flag == 0, c.accepted) << c.call << ": " << newest_log_line();
    if (!c.accepted) {
      EXPECT_FALSE(ran) << c.call;
      EXPECT_EQ(newest_log_line(), "test.txt Error: Wrong number/type of procedure parameters in line 5.") << c.call;
    }
  }
}

TEST(ScriptProcedures, CreatureGroups) {
  script_record r;
  ASSERT_TRUE(
      load_script(r, script_kind_creature,
                  "begincreaturescript; body; beginstate 0;\n"
                  "clear_group(); add_char_to_group(20, 3); add_char_to_group(-1, 3); add_char_to_group(20, 3);\n"
                  "remove_char_from_group(20, 3); add_range_to_group(-10, 21, 4); add_char_to_group(20, 45);\n"
                  "break;",
                  21));
  // Creatures 0, 20 and 21 are set up as present, so the range -10..21 picks exactly these, in
  // order.
  for (int16_t n : {int16_t{0}, int16_t{20}, int16_t{21}}) {
    creatures[n].type = 0;
    creatures[n].presence = 2;
  }
  // Group 12 is seeded so the run's effect on it can be seen.
  party.creature_groups[12][0] = 20;
  party.console_shown = 1;  // short messages go to the log
  ASSERT_TRUE(run_script_statements(r, find_script_state(r, 0))) << newest_log_line();
  EXPECT_EQ(r.error_flag, 0);
  const int16_t* g3 = party.creature_groups[3];
  EXPECT_EQ(std::vector<int16_t>(g3, g3 + 3), (std::vector<int16_t>{-1, 21, 20}));
  const int16_t* g4 = party.creature_groups[4];
  EXPECT_EQ(std::vector<int16_t>(g4, g4 + 4), (std::vector<int16_t>{0, 20, 21, -1}));
  EXPECT_EQ(party.creature_groups[0][0], 0) << "clear_group puts the party back in group 0";
  EXPECT_EQ(party.creature_groups[12][0], -1);
  // Group 45 is out of range; the call is logged with this message rather than flagged.
  EXPECT_EQ(newest_log_line(), "Creature assigned to group out of range.");

  // The owner of a zone script is no creature, and 230 names none.
  for (const char* call : {"add_char_to_group(-1, 2);", "remove_char_from_group(230, 2);"}) {
    script_record z;
    // No declarations are needed; the calls alone fail.
    EXPECT_FALSE(run_zone_statements(z, "", call)) << call;
    EXPECT_EQ(newest_log_line(), "test.txt Error: Procedure call error in line 5.") << call;
    EXPECT_EQ(z.error_flag, 1) << call;
  }
}

TEST(ScriptStatements, AFailedLocationFunctionStoresNoneAndStopsTheScript) {
  // my_loc belongs to creature scripts, and creature 250 does not exist: each call stores the
  // point "none", (-1, -1), before the error stops the script.
  for (const char* call : {"l = my_loc(0);", "l = character_loc(250);"}) {
    script_record r;
    // l starts at (3, 4), so the (-1, -1) afterwards must come from the failed call.
    ASSERT_TRUE(load_script(r, script_kind_zone, zone_script("location l = 3 4;", call))) << call;
    set_owner_script_state(r, 0);
    EXPECT_FALSE(exec_zone_script(r)) << call;
    EXPECT_EQ(newest_log_line(), "test.txt Error: Location-returning function error in line 5.") << call;
    EXPECT_EQ(r.location_values[0].x, -1) << call;
    EXPECT_EQ(r.location_values[0].y, -1) << call;
    EXPECT_EQ(r.error_flag, 1) << call;
  }
}

TEST(ScriptBrackets, Queries) {
  script_record r;
  ASSERT_TRUE(load_script(r, script_kind_zone, "int x; while (x) { if (x) { x = 1; } else { x = 2; } }"));
  // tokens: 0 int 1 x 2 ; 3 while 4 ( 5 x 6 ) 7 { 8 if 9 ( 10 x 11 ) 12 { 13 x 14 = 15 1 16 ; 17 }
  //         18 else 19 { 20 x 21 = 22 2 23 ; 24 } 25 }
  EXPECT_EQ(find_matching_bracket(r, 4), 6);
  EXPECT_EQ(find_matching_bracket(r, 6), 4);
  // A brace matches across the nested if and else blocks: 7 pairs with 25.
  EXPECT_EQ(find_matching_bracket(r, 7), 25);
  EXPECT_EQ(find_matching_bracket(r, 25), 7);
  // Token 5 is no bracket, so the answer is -1.
  EXPECT_EQ(find_matching_bracket(r, 5), -1);
  EXPECT_EQ(find_statement_end(r, 13), 16);
  // From the if at 8, the statement ends at 17, the closing brace of its own block, not the end of
  // the else.
  EXPECT_EQ(find_statement_end(r, 8), 17);
  EXPECT_EQ(find_bracket_owner(r, 17), 8);
  EXPECT_EQ(find_bracket_owner(r, 24), 18);
  // The owner of a block's `}` is the if, else or while that opens it: 17 belongs to 8, 24 to 18,
  // 25 to 3.
  EXPECT_EQ(find_bracket_owner(r, 25), 3);
  // Asking about a non-bracket logs internal error 1.
  EXPECT_EQ(find_bracket_owner(r, 5), -1);
  EXPECT_EQ(newest_log_line(), "test.txt Error: Internal error 1 in line 1.");

  // Blocks that no conditional owns.
  ASSERT_TRUE(load_script(r, script_kind_zone, "int x; x = 1; { x = 2; }\nprint_num(1) { }"));
  // 0 int 1 x 2 ; 3 x 4 = 5 1 6 ; 7 { 8 x 9 = 10 2 11 ; 12 } 13 print_num 14 ( 15 1 16 ) 17 { 18 }
  EXPECT_EQ(find_bracket_owner(r, 12), -1);
  EXPECT_EQ(newest_log_line(), "test.txt Error: Internal error 2 in line 1.");
  // A block after a procedure call logs a user-facing kind-1 error instead.
  EXPECT_EQ(find_bracket_owner(r, 18), -1);
  EXPECT_EQ(newest_log_line(), "test.txt Error: Right bracket without matching conditional in line 2.");
  EXPECT_EQ(newest_log_kind(), 1);
}

TEST(ScriptBrackets, LookUpsBuiltWithTheTokensAnswerAsTheScansDo) {
  // Every bracket and statement-end query on the tokenizer's look-ups must give what the plain
  // searches give, unmatched and crossed brackets included.
  const char* texts[] = {
      "int x; while (x) { if (x) { x = 1; } else { x = 2; } }",
      "( ( ) ) ) ( { } } { { ; ( ; } ) ;",
      "} ) x ; { ( ; ) } { ( ( ;",
      "if (1) x = 1; else { x = 2; { } } ; { ;",
      "",
  };
  for (const char* text : texts) {
    script_record indexed;
    ASSERT_TRUE(load_script(indexed, script_kind_zone, std::string("int x;\n") + text)) << text;
    // The look-up holds one entry per token.
    ASSERT_EQ(indexed.bracket_partners.size(), indexed.tokens.size()) << text;
    script_record plain;
    ASSERT_TRUE(load_script(plain, script_kind_zone, std::string("int x;\n") + text)) << text;
    // Clearing both look-ups forces the plain searches, which serve as the reference.
    plain.bracket_partners.clear();
    plain.statement_stops.clear();
    const int32_t n = static_cast<int32_t>(plain.tokens.size());
    // Running from -1 to n covers out-of-range indices on both sides.
    for (int32_t i = -1; i <= n; ++i) {
      EXPECT_EQ(find_matching_bracket(indexed, i), find_matching_bracket(plain, i)) << text << " at " << i;
      EXPECT_EQ(find_statement_end(indexed, i), find_statement_end(plain, i)) << text << " at " << i;
    }
  }
}

TEST(ScriptBrackets, BigScriptsRunWithoutStalling) {
  // Each of these took the searches over the whole script at every step: tens of seconds a run.
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  // The cases are: 150000 nested ifs; a long skipped block; surplus closing brackets; and a long
  // else. Each ends in an error, from the step limit or the extra right brackets.
  const std::string cases[] = {
      repeat("if (1) { ", 150000) + "x = 1;" + repeat("} ", 150000),
      "while (1) { if (0) { " + repeat("x = 1; ", 150000) + "} }",
      "if (0) { " + repeat("x = 1; ", 150000) + "} " + repeat("} ", 30000),
      "while (1) { if (1) { } else { " + repeat("x = 1; ", 150000) + "} }",
  };
  // Measured against reading the same script, which is linear in its length, so that a slow or
  // loaded machine slows both alike: a run within a small multiple of the reading is linear too,
  // where the old searches took thousands of times as long.
  const auto seconds_of = [](auto&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  for (const std::string& statements : cases) {
    script_record read;
    const double reading = seconds_of([&] { load_script(read, script_kind_zone, zone_script("int x;", statements)); });
    script_record r;
    const double running = seconds_of([&] { EXPECT_FALSE(run_zone_statements(r, "int x;", statements)); });
    // 50 ms of slack keeps tiny timings from failing on noise.
    EXPECT_LT(running, 30 * reading + 0.05) << statements.substr(0, 40);
    EXPECT_EQ(r.error_flag, 1);
  }
}

TEST(ScriptRecordFile, LayoutIsPinnedFieldByField) {
  script_record r;
  ASSERT_TRUE(load_script(r, script_kind_creature,
                          "int a = -2, b = 300; location here = 5 6; string s = \"text\"; \"lit\"", 17));
  // A location outside the 16-bit range checks that point fields are written as 32 bits.
  r.error_flag = 1;
  r.location_values[0] = point{-70000, 70000};
  std::array<uint8_t, script_file::size> block{};
  serialise_script_record(r, block.data());

  // Offsets traced from the block: name 0..19; 20 int names of 20 bytes from 36 to 436; 20
  // two-byte ints to 476; 10 location names to 676; 10 eight-byte points to 756; 20 string names
  // to 1156.
  EXPECT_STREQ(reinterpret_cast<const char*>(&block[0]), "test.txt");
  EXPECT_EQ(block[20], 2);  // kind, little-endian
  EXPECT_EQ(block[21], 0);
  for (int i : {22, 23, 24, 25, 26, 27, 33}) EXPECT_EQ(block[i], 0) << "padding and token pointer at " << i;
  EXPECT_EQ(block[32], 1);  // error flag
  // The owner, 17, is stored at byte 34.
  EXPECT_EQ(block[34], 17);
  EXPECT_STREQ(reinterpret_cast<const char*>(&block[36]), "a");
  EXPECT_STREQ(reinterpret_cast<const char*>(&block[56]), "b");
  EXPECT_EQ(block[436], 0xFE);  // -2
  EXPECT_EQ(block[437], 0xFF);
  EXPECT_EQ(block[438], 0x2C);  // 300
  EXPECT_EQ(block[439], 0x01);
  EXPECT_STREQ(reinterpret_cast<const char*>(&block[476]), "here");
  const uint8_t x[4] = {0x90, 0xEE, 0xFE, 0xFF};  // -70000
  const uint8_t y[4] = {0x70, 0x11, 0x01, 0x00};  // 70000
  EXPECT_EQ(std::memcmp(&block[676], x, 4), 0);
  EXPECT_EQ(std::memcmp(&block[680], y, 4), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(&block[756]), "s");
  // Everything from 1156 to the end stays zero.
  for (int i = 1156; i < script_file::size; ++i) ASSERT_EQ(block[i], 0) << "pointer field at " << i;

  script_record back;
  ASSERT_TRUE(deserialise_script_record(block.data(), back));
  EXPECT_STREQ(back.name, "test.txt");
  EXPECT_EQ(back.kind, script_kind_creature);
  EXPECT_EQ(back.owner, 17);
  EXPECT_EQ(back.error_flag, 1);
  EXPECT_EQ(back.int_values[0], -2);
  EXPECT_EQ(back.int_values[1], 300);
  EXPECT_EQ(back.location_values[0].x, -70000);
  EXPECT_EQ(back.location_values[0].y, 70000);
  EXPECT_STREQ(back.string_names[0], "s");
  // Tokens and literals are not part of the block and come back empty.
  EXPECT_TRUE(back.tokens.empty());
  EXPECT_TRUE(back.literals.empty());
  EXPECT_FALSE(back.string_texts[0].has_value()) << "string texts are not restored from a save";
}

TEST(ScriptRecordFile, BadBlocksAreRefusedOrMended) {
  std::array<uint8_t, script_file::size> block{};
  // An absent record is written with kind 0xFFFF, which deserialise refuses, leaving the kind at
  // none.
  serialise_absent_script_record(block.data());
  EXPECT_EQ(block[20], 0xFF);
  EXPECT_EQ(block[21], 0xFF);
  script_record r;
  EXPECT_FALSE(deserialise_script_record(block.data(), r));
  EXPECT_EQ(r.kind, script_kind_none);

  block.fill(0x41);  // no NUL anywhere, kind 0x4141
  EXPECT_FALSE(deserialise_script_record(block.data(), r));
  // Kind 3 is accepted even with no terminators. Each 20-byte name then comes back cut to 19
  // characters, which shows a terminator is forced inside the field.
  block[20] = 3, block[21] = 0;
  ASSERT_TRUE(deserialise_script_record(block.data(), r));
  EXPECT_EQ(std::strlen(r.name), 19u);
  EXPECT_EQ(std::strlen(r.int_names[19]), 19u);
  EXPECT_EQ(std::strlen(r.string_names[19]), 19u);

  // A loaded record is tokenized again from its file and keeps its saved values.
  block.fill(0);
  script_record saved;
  ASSERT_TRUE(load_script(saved, script_kind_zone, "int a = 1;", 3));
  saved.int_values[0] = 41;
  serialise_script_record(saved, block.data());
  ASSERT_TRUE(deserialise_script_record(block.data(), r));
  // Tokenizing the new text keeps a at its saved 41, while b, new to the record, takes its
  // initializer, 5.
  ASSERT_TRUE(tokenize_script_text(r, r.kind, r.name, "int a = 1; int b = 5;"));
  EXPECT_EQ(int_variable(r, "a"), 41);
  EXPECT_EQ(int_variable(r, "b"), 5);
}
