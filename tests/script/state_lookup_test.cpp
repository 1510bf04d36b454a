// Starting a state looks its declaration up in the index built with the tokens; the answer and
// the error it logs are those of walking the declarations in order, for well-formed and broken
// scripts alike.
#include <gtest/gtest.h>

#include <string>

#include "script/interpreter.h"
#include "support/log_lines.h"
#include "support/script_cases.h"
#include "ui/message_log.h"
#include "script/global_tables.h"
#include "world/message_log.h"

namespace {

struct lookup {
  int32_t start;
  std::string log;
  uint8_t flag;
};

lookup find_logged(script_record& r, int16_t n) {
  add_log_line("--", 0);
  const int32_t start = find_script_state(r, n);
  return {start, test_support::newest_log_line(), r.error_flag};
}

TEST(StateLookup, IndexAnswersAsTheWalkThroughDeclarations) {
  const char* scripts[] = {
      "beginzonescript; int x; body;\nbeginstate 0; x = 1; break;\nbeginstate 7; x = 2; break;\nbeginstate 7; break;",
      "beginzonescript; int x; body;\nbeginstate 1; break;\nbeginstate; break;\nbeginstate 4; break;",
      "beginzonescript; int x; body;\nbeginstate 1; break;\nbeginstate 5 x = 1; break;\nbeginstate 6; break;",
      "beginzonescript; beginstate 3; break; int x; body;\nbeginstate 4; break;",
      "beginzonescript; int x; body\nbeginstate 0; break;",
      "beginzonescript; int x;\nbeginstate 0; break;",
  };
  const int16_t numbers[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, -1};
  for (const char* text : scripts)
    for (int16_t n : numbers) {
      construct_global_tables();
      script_record indexed, walked;
      ASSERT_TRUE(test_support::load_script(indexed, script_kind_zone, text)) << text;
      ASSERT_TRUE(test_support::load_script(walked, script_kind_zone, text)) << text;
      walked.state_index_size = walked.tokens.size() + 1;  // no index: the walk answers
      const lookup by_walk = find_logged(walked, n);
      const lookup by_index = find_logged(indexed, n);
      EXPECT_EQ(by_index.start, by_walk.start) << text << " state " << n;
      EXPECT_EQ(by_index.log, by_walk.log) << text << " state " << n;
      EXPECT_EQ(by_index.flag, by_walk.flag) << text << " state " << n;
    }
}

}  // namespace
