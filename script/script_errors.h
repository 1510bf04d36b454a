#pragma once
// Error lines of the script engine, shared by the tokenizer, the interpreter, the evaluator and
// the procedures. Every script error names the script and flags it, so it never runs again.
#include <cstdint>

struct script_record;

inline constexpr int16_t log_normal = 0;
inline constexpr int16_t log_red = 1;
inline constexpr int16_t log_blue = 2;
inline constexpr int16_t log_debug = 3;

// "<script name><message><line>." in the given colour; sets the error flag.
void script_error(script_record& record, const char* message, int line, int16_t colour);
// "<script name><message>" with no line number; sets the error flag.
void script_error_no_line(script_record& record, const char* message, int16_t colour);
// Marks the record as failed without a line (the caller logged its own).
void flag_script_error(script_record& record);
