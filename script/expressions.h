#pragma once
// Expressions of the script language: conversion to postfix with operator precedence,
// evaluation on a stack of 16-bit values, the thirteen operators, and the built-in functions
// through which scripts read the game (flags, the party, creatures, objects, the zone) and give
// a few movement orders.
#include <cstdint>
#include <vector>

#include "kit/invariants.h"
#include "script/functions.h"
#include "script/tokenizer.h"
#include "world/geometry.h"

struct script_record;

// Operator indices (token value of kind 32).
enum : int16_t {
  op_add = 0,
  op_sub = 1,
  op_mul = 2,
  op_div = 3,
  op_and = 4,
  op_or = 5,
  op_eq = 6,
  op_gt = 7,
  op_lt = 8,
  op_ge = 9,
  op_le = 10,
  op_ne = 11,
  op_mod = 12,
};
inline constexpr int operator_table_size = 20;
extern const char* const operator_names[operator_table_size];
// Binding strength of an operator (higher binds tighter); 0 for an unused index.
int operator_precedence(int op);

// Evaluates the expression starting at token `start`. On success stores the value and the index
// of the token that ended it (a `;`, or a `)` or `,` at depth 0) and answers true; on an error
// (its own or one raised by a function it called) the script is flagged and the answer is false.
// Each call has its own working areas, so a script run started by a function in the middle of
// an expression (a creature's init state after a spawn) cannot disturb it.
bool eval_script_expression(script_record& record, int32_t start, int16_t& value, int32_t& end);

// The same evaluation done the slow way, turning the tokens from infix to postfix at every call.
// The game never calls it: the tests compare the translated form (below) against it.
bool eval_script_expression_literal(script_record& record, int32_t start, int16_t& value, int32_t& end);

// The postfix list and the operator stack hold at most this many tokens; the value stack
// never holds more than the postfix list.
inline constexpr int expression_area = 100;

// An expression translated once from its tokens: a postfix program whose steps need no
// checks while they run. Translation only reads the tokens, so a fault it finds (too long,
// unmatched parenthesis, a term that can never be evaluated) is kept with the program and
// reported at every evaluation, at the same point and with the same line as before.
struct expression_step {
  uint8_t op;      // expression_code below
  int16_t line;    // the token's line, for the error lines of calls
  int16_t value;   // number, variable slot or function index
  int16_t number;  // the number folded into a variable step
};
struct translated_expression {
  int32_t first = 0;            // first step in the cache's code
  int32_t count = 0;            // steps, the closing fault step included
  int32_t end = -1;             // the token that ended the expression; -1 when translation stopped before it
  const char* fault = nullptr;  // a translation fault, reported before any step runs
  int16_t fault_line = 0;
  // Most expressions are one term or one operator between two terms (`1`, `i + 1`, `x == 3`);
  // those are evaluated straight from here, without walking the steps.
  uint8_t shape = 0;          // 0 steps only, 1 one term, 2 one operator between two terms
  uint8_t op = 0;             // the operator of shape 2
  uint8_t a_is_variable = 0;  // the terms: a variable slot, or else a number
  uint8_t b_is_variable = 0;
  int16_t a = 0, b = 0;
};
// A statement worked out from the tokens by the interpreter (script/interpreter.cpp), so that
// a run does not look for its brackets, semicolons and owners again at every step. Only a
// statement that cannot fail but through its expression gets a plan; any other (a fault the
// interpreter reports, a procedure call) is run token by token as before. Plans are kept dense,
// 32 bytes each, and lead from one to the next by their own indices: a long state's run reads
// little more than its plans, one after another, and the steps of its longer expressions.
struct statement_plan {
  uint8_t kind = 0;
  // The expression of the statement, carried here so a run need not look it up: one term
  // (a), one operator between two terms (a op b), or else `count` steps from `first`.
  uint8_t op = 0;
  uint8_t a_is_variable = 0;
  uint8_t b_is_variable = 0;
  int16_t a = 0, b = 0;
  int16_t variable = 0;  // the assigned variable
  // How many jumps (`}`, `else`, `;`, a `while (1)`) past the statement `next` and `otherwise`
  // take in one go; each counts as a step.
  uint8_t next_jumps = 0, otherwise_jumps = 0;
  int32_t token = 0;  // the statement's first token
  // Where the run goes on past those jumps (for a condition: when true, and when false): the
  // plan there, or -1 - the token where the statement found there has no plan.
  int32_t next = 0, otherwise = 0;
  int32_t first = 0, count = 0;
};
static_assert(sizeof(statement_plan) == 32);
// Where a plan's run goes on without taking the jumps after it, as tokens: the run steps there
// one statement at a time when the step limit could fall among the jumps, or when a call made
// by the statement has tokenized the record afresh.
struct plan_exit {
  int32_t next = 0, otherwise = 0;
};

// The translations of one script record, built with its tokens and never saved. `at` holds,
// per token slot, 1 + the index of the expression starting there, or 0 when none is made yet.
struct expression_cache {
  std::vector<int32_t> at;
  std::vector<translated_expression> expressions;
  std::vector<expression_step> code;
  // The plans: first those that start a statement a run executes, in token order, then the
  // plans of lone jumps, which a run mostly steps over. `exits` holds each plan's plan_exit,
  // `plan_at` per token slot its plan, or -1; all three are empty when the record has no plans.
  std::vector<statement_plan> statements;
  std::vector<plan_exit> exits;
  std::vector<int32_t> plan_at;
  uint32_t generation = 0;  // counts resets, so an evaluation can tell its steps are gone
};

// 1 + the index of the translated expression starting at token `start` (translating it now if
// it is new), or 0 when the record's tokens have no translations.
int32_t translated_expression_at(script_record& record, int32_t start);
// Evaluates translated expression `index` (as translated_expression_at gives it), exactly as
// eval_script_expression would at its start token.
bool run_translated_expression(script_record& record, int32_t index, int16_t& value, int32_t& end);

// Runs the `count` steps from `first` of the record's translated code: the evaluation of an
// expression with no translation fault and no shortcut shape. False when a step or a function
// it called raised an error, or when a call tokenized the record afresh.
bool run_expression_steps(script_record& record, int32_t first, int32_t count, int16_t& value);

// Drops the record's translations and makes room for its current tokens.
void reset_expression_cache(script_record& record);
// Translates the expressions the statement interpreter is certain to start at (assignments,
// conditions, statement calls, procedure and location-function arguments). Others are
// translated on their first evaluation and kept.
void translate_script_expressions(script_record& record);

// What the evaluation of the expression at token `start` would meet, found without evaluating
// it: the fault of its translation, or the first step that could never be evaluated (a bad term,
// a stack that runs short or ends with more than one value), with the message and the line the
// evaluation would log. The functions it calls are not called. Used to read a whole script
// before it runs; the record's translations are kept as an evaluation would keep them.
struct expression_check {
  const char* fault = nullptr;  // null when the expression can be evaluated
  int line = 0;                 // the line the fault would be reported at
  int32_t end = -1;             // the token that ends it (-1 when the translation stopped first)
  // Its value when the expression is one literal number (`12`, `-3`, `me`), for range checks.
  uint8_t is_number = 0;
  int16_t number = 0;
};
expression_check check_script_expression(script_record& record, int32_t start);

// What is known of an expression's value before any run: its value when every term is a
// number, computed step by step as the evaluation computes it (each step cut to 16 bits), and
// the first step whose result an author cannot mean: a division or a remainder by 0 (which
// answers 0), or a step on two known values whose result lies past 16 bits (which the
// evaluation cuts to another number).
struct expression_fold {
  uint8_t constant = 0;
  int16_t value = 0;
  enum : uint8_t { none, by_zero, past_16_bits } slip = none;
  uint8_t slip_op = 0;  // op_div or op_mod for a division by 0, else the operator past 16 bits
  int16_t slip_line = 0;
  int32_t slip_value = 0;  // the result before it is cut, for a step past 16 bits
};
// Folds translated expression `index` (1 + its index, as translated_expression_at gives it).
expression_fold fold_translated_expression(const script_record& record, int32_t index);

// One operator on two 16-bit values, computed in 32 bits and cut back to 16 bits. Division and
// modulo by 0 give 0; && and || give 1 or 0. Inline, with the operator fixed at compile time
// where it is known: the interpreter applies one at nearly every statement.
template <int Op>
inline int16_t apply_operator(int16_t a16, int16_t b16) {
  const int32_t a = a16, b = b16;
  int32_t r;
  if constexpr (Op == op_add)
    r = a + b;
  else if constexpr (Op == op_sub)
    r = a - b;
  else if constexpr (Op == op_mul)
    r = a * b;
  else if constexpr (Op == op_div)
    r = b == 0 ? 0 : a / b;
  else if constexpr (Op == op_mod)
    r = b == 0 ? 0 : a % b;
  else if constexpr (Op == op_and)
    r = a != 0 && b != 0;
  else if constexpr (Op == op_or)
    r = a != 0 || b != 0;
  else if constexpr (Op == op_eq)
    r = a == b;
  else if constexpr (Op == op_gt)
    r = a > b;
  else if constexpr (Op == op_lt)
    r = a < b;
  else if constexpr (Op == op_ge)
    r = a >= b;
  else if constexpr (Op == op_le)
    r = a <= b;
  else
    r = a != b;
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(r)));
}
inline int16_t eval_binary_operator(int op, int16_t a, int16_t b) {
  switch (op) {
    case op_add: return apply_operator<op_add>(a, b);
    case op_sub: return apply_operator<op_sub>(a, b);
    case op_mul: return apply_operator<op_mul>(a, b);
    case op_div: return apply_operator<op_div>(a, b);
    case op_and: return apply_operator<op_and>(a, b);
    case op_or: return apply_operator<op_or>(a, b);
    case op_eq: return apply_operator<op_eq>(a, b);
    case op_gt: return apply_operator<op_gt>(a, b);
    case op_lt: return apply_operator<op_lt>(a, b);
    case op_ge: return apply_operator<op_ge>(a, b);
    case op_le: return apply_operator<op_le>(a, b);
    case op_ne: return apply_operator<op_ne>(a, b);
    case op_mod: return apply_operator<op_mod>(a, b);
    default: return 0;
  }
}

// Step codes of a translated expression. The thirteen operators get a code each, so a step is
// one dispatch; the two fault codes end a program whose stack would run short, or that holds a
// token no evaluation can use, at the point where the evaluation meets it.
namespace expression_code {
enum : uint8_t {
  step_number,
  step_variable,
  step_call0,
  step_call1,
  step_call2,
  step_call3,
  step_bad_expression,
  step_bad_term,
  step_other_operator,  // an operator index outside the thirteen: answers 0, as before
  // step_add + op for op_add ... op_mod, in the operators' order.
  step_add,
  step_sub,
  step_mul,
  step_div,
  step_and,
  step_or,
  step_eq,
  step_gt,
  step_lt,
  step_ge,
  step_le,
  step_ne,
  step_mod,
  // The same with the right-hand term folded in: a number (step_add_number + op) or a
  // variable (step_add_variable + op). `1 + a * 3` runs as: push 1, push a, times 3, add.
  step_add_number,
  step_sub_number,
  step_mul_number,
  step_div_number,
  step_and_number,
  step_or_number,
  step_eq_number,
  step_gt_number,
  step_lt_number,
  step_ge_number,
  step_le_number,
  step_ne_number,
  step_mod_number,
  step_add_variable,
  step_sub_variable,
  step_mul_variable,
  step_div_variable,
  step_and_variable,
  step_or_variable,
  step_eq_variable,
  step_gt_variable,
  step_lt_variable,
  step_ge_variable,
  step_le_variable,
  step_ne_variable,
  step_mod_variable,
  // A variable's value with a number folded in on the right, in one step: `i * 3` pushes
  // i * 3 (step_variable_add_number + op). Made after the shapes below are found.
  step_variable_add_number,
  step_variable_sub_number,
  step_variable_mul_number,
  step_variable_div_number,
  step_variable_and_number,
  step_variable_or_number,
  step_variable_eq_number,
  step_variable_gt_number,
  step_variable_lt_number,
  step_variable_ge_number,
  step_variable_le_number,
  step_variable_ne_number,
  step_variable_mod_number,
};
static_assert(step_mod - step_add == op_mod && step_ne - step_add == op_ne && step_and - step_add == op_and);
static_assert(step_mod_number - step_add_number == op_mod && step_mod_variable - step_add_variable == op_mod);
static_assert(step_variable_mod_number - step_variable_add_number == op_mod);
}  // namespace expression_code

// One step of a translated expression that calls nothing and cannot fail: `top` is the value on
// top, `stack` the values under it (room for expression_area + 1), `sp` their count. False for a
// step it does not take (a call or a fault), which the caller carries out itself. Inline: a run
// applies it at nearly every step of a longer expression. The translator alone keeps the depth
// within the stack; the sanitizer build checks it at every push and pop.
[[gnu::always_inline]] inline bool apply_plain_step(const expression_step& s, int16_t& top, int16_t* stack, int& sp,
                                                    const int16_t* vars) {
  using namespace expression_code;
#define DRUVEL_PUSH(v) (DRUVEL_INVARIANT(sp <= expression_area), stack[sp++] = (v))
#define DRUVEL_POP() (DRUVEL_INVARIANT(sp > 0), stack[--sp])
#define DRUVEL_VARIABLE(i) (DRUVEL_INVARIANT((i) >= 0 && (i) < int_variable_count), vars[i])
#define DRUVEL_STEP_OPERATOR(name, op)                                                         \
  case step_##name: top = apply_operator<op>(DRUVEL_POP(), top); break;                        \
  case step_##name##_number: top = apply_operator<op>(top, s.value); break;                    \
  case step_##name##_variable: top = apply_operator<op>(top, DRUVEL_VARIABLE(s.value)); break; \
  case step_variable_##name##_number:                                                          \
    DRUVEL_PUSH(top);                                                                          \
    top = apply_operator<op>(DRUVEL_VARIABLE(s.value), s.number);                              \
    break;
  // The analyser takes the stack's slots for unset, since it cannot see that the translator
  // never lets a pop run below what was pushed; the invariants above check that in the
  // sanitizer build.
  // NOLINTBEGIN(clang-analyzer-core.CallAndMessage)
  switch (s.op) {
    case step_number: DRUVEL_PUSH(top), top = s.value; break;
    case step_variable: DRUVEL_PUSH(top), top = DRUVEL_VARIABLE(s.value); break;
    case step_other_operator:
      DRUVEL_INVARIANT(sp > 0), sp -= 1, top = 0;
      break;
      DRUVEL_STEP_OPERATOR(add, op_add)
      DRUVEL_STEP_OPERATOR(sub, op_sub)
      DRUVEL_STEP_OPERATOR(mul, op_mul)
      DRUVEL_STEP_OPERATOR(div, op_div)
      DRUVEL_STEP_OPERATOR(and, op_and)
      DRUVEL_STEP_OPERATOR(or, op_or)
      DRUVEL_STEP_OPERATOR(eq, op_eq)
      DRUVEL_STEP_OPERATOR(gt, op_gt)
      DRUVEL_STEP_OPERATOR(lt, op_lt)
      DRUVEL_STEP_OPERATOR(ge, op_ge)
      DRUVEL_STEP_OPERATOR(le, op_le)
      DRUVEL_STEP_OPERATOR(ne, op_ne)
      DRUVEL_STEP_OPERATOR(mod, op_mod)
    default: return false;
  }
#undef DRUVEL_STEP_OPERATOR
#undef DRUVEL_VARIABLE
#undef DRUVEL_POP
#undef DRUVEL_PUSH
  // NOLINTEND(clang-analyzer-core.CallAndMessage)
  return true;
}

// Whether the `count` steps from `code` call nothing and hold no fault: such an expression
// cannot fail, and a run evaluates it in place with apply_plain_step.
inline bool steps_are_plain(const expression_step* code, int32_t count) {
  for (int32_t k = 0; k < count; ++k) {
    const uint8_t op = code[k].op;
    if (op >= expression_code::step_call0 && op <= expression_code::step_bad_term) return false;
  }
  return true;
}
