#pragma once
// Small helpers shared by the readers that walk a token array statement by statement (the
// definition files, dialogue scripts): they report errors with the line of the token at fault.
#include <cstdint>

#include "script/interpreter.h"

// The token at i, or an end token past the array.
inline const script_token& token_at(const script_record& record, int32_t i) {
  static const script_token end{};
  return i >= 0 && static_cast<size_t>(i) < record.tokens.size() ? record.tokens[i] : end;
}

// The line of token i; an error found at the end of the list names the last token's line.
inline int token_line_at(const script_record& record, int32_t i) {
  for (int32_t j = i; j >= 0; --j)
    if (token_at(record, j).kind != tok_end) return token_at(record, j).line;
  return 0;
}
