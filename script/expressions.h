#pragma once
// Expressions of the script language: conversion to postfix with operator precedence,
// evaluation on a stack of 16-bit values, the thirteen operators, and the built-in functions
// through which scripts read the game (flags, the party, creatures, objects, the zone) and give
// a few movement orders.
#include <cstdint>

#include "script/script_world.h"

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

// Function name tables, by token kind: 13 (no parameters, 40 entries), 10 (one, 60),
// 11 (two, 30), 12 (three, 30), and the location functions (kind 13 in a location assignment,
// 30). Empty entries are null.
inline constexpr int function0_count = 40;
inline constexpr int function1_count = 60;
inline constexpr int function2_count = 30;
inline constexpr int function3_count = 30;
inline constexpr int location_function_count = 30;
extern const char* const function0_names[function0_count];
extern const char* const function1_names[function1_count];
extern const char* const function2_names[function2_count];
extern const char* const function3_names[function3_count];
extern const char* const location_function_names[location_function_count];

// Evaluates the expression starting at token `start`. On success stores the value and the index
// of the token that ended it (a `;`, or a `)` or `,` at depth 0) and answers true; on an error
// (its own or one raised by a function it called) the script is flagged and the answer is false.
// Each call has its own working areas, so a script run started by a function in the middle of
// an expression (a creature's init state after a spawn) cannot disturb it.
bool eval_script_expression(script_record& record, int32_t start, int16_t& value, int32_t& end);

// One operator on two 16-bit values, computed in 32 bits and cut back to 16 bits. Division and
// modulo by 0 give 0; && and || give 1 or 0.
int16_t eval_binary_operator(int op, int16_t a, int16_t b);

// The value functions; each answers the value, or -1 after a call error (the script is flagged).
int16_t call_script_function0(script_record& record, int index, int line);
int16_t call_script_function1(script_record& record, int index, int16_t x, int line);
int16_t call_script_function2(script_record& record, int index, int16_t x, int16_t y, int line);
int16_t call_script_function3(script_record& record, int index, int16_t x, int16_t y, int16_t z, int line);
// The location functions; (-1, -1) after an error.
point call_location_function(script_record& record, int index, int16_t x, int line);
