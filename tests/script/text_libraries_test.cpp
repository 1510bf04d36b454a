// Text libraries: the library table, its errors, loading once, and the string look-up.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "world/text_libraries.h"
#include "script/text_libraries.h"
#include "support/data_folder.h"
#include "support/log_lines.h"
#include "ui/message_log.h"
#include "script/global_tables.h"
#include "world/message_log.h"
#include "world/text_library_seam.h"

using test_support::newest_log_kind;
using test_support::newest_log_line;

namespace {

class TextLibraries : public ::testing::Test {
 protected:
  void SetUp() override {
    construct_global_tables();
    clear_message_log();
  }
  // Writes library 7's file with the given entries after the header.
  void write_library(const std::string& entries) {
    folder_.write_script("textspecitems.txt", "begintextlibrary;\n" + entries);
  }
  test_support::scratch_data_folder folder_;
};

TEST_F(TextLibraries, EntriesFillTheTableAndEmptyLiteralsStayEmpty) {
  // An empty literal leaves its entry empty, so a later entry for it is no duplicate.
  write_library(
      "0 = \"Brass Key\";\n5 = \"\";\n6 = \"\";\n6 = \"Tin Cup\";\n619 = \"Last\";\n100 = \"A worn key, _old_ and "
      "green.\";\n");
  ASSERT_TRUE(load_text_library(7));
  ASSERT_NE(find_text_library_string(7, 0), nullptr);
  EXPECT_EQ(*find_text_library_string(7, 0), "Brass Key");
  EXPECT_EQ(find_text_library_string(7, 5), nullptr);
  EXPECT_EQ(*find_text_library_string(7, 6), "Tin Cup");
  EXPECT_EQ(find_text_library_string(7, 7), nullptr);
  EXPECT_EQ(*find_text_library_string(7, 619), "Last");

  char buf[64];
  get_text_library_string(buf, sizeof buf, 7, 100);
  EXPECT_STREQ(buf, "A worn key, \"old\" and green.");
  get_text_library_string(buf, 8, 7, 100);  // cut to the buffer
  EXPECT_STREQ(buf, "A worn ");
  get_text_library_string(buf, sizeof buf, 7, 620);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(newest_log_line(), "Error: Text string out of range.");
  EXPECT_EQ(newest_log_kind(), log_kind_red);
}

TEST_F(TextLibraries, AnyBadEntryFailsTheWholeLibrary) {
  struct bad_case {
    const char* entries;
    const char* line;
  };
  const bad_case cases[] = {
      {"1 = \"a\";\n1 = \"b\";", "Text library error: Duplicate string in line 3."},
      {"620 = \"a\";", "Text library error: String # out of range in line 2."},
      {"-1 = \"a\";", "Text library error: String # out of range in line 2."},
      {"3 \"a\";\n4 = \"b\";", "Text library error: Missing '=' in line 2."},
      {"3 = 4;\n5 = 6;", "Text library error: Missing string in line 2."},
      {"3 = \"a\"\n4 = \"b\";", "Text library error: Missing semicolon in line 3."},
      {"3 = \"a\";\n4 = ", "Text library error: Unexpected EOF in line 3."},
  };
  for (const bad_case& c : cases) {
    SetUp();
    write_library(c.entries);
    EXPECT_FALSE(load_text_library(7)) << c.entries;
    EXPECT_EQ(newest_log_line(), c.line) << c.entries;
    EXPECT_EQ(newest_log_kind(), log_kind_normal);
    EXPECT_EQ(text_libraries[7], nullptr);
  }
  SetUp();
  folder_.write_script("textspecitems.txt", "beginzonescript;\n1 = \"a\";");
  EXPECT_FALSE(load_text_library(7));
  EXPECT_EQ(newest_log_line(), "textspecitems.txt Error: Text library script bad header.");
  EXPECT_EQ(newest_log_kind(), log_kind_red);
}

TEST_F(TextLibraries, NumbersWithoutFilesFailAndAreReportedOnce) {
  EXPECT_FALSE(load_text_library(12));
  EXPECT_EQ(newest_log_line(), "Script name empty or too long.");
  const int16_t written = log_next_line;
  EXPECT_FALSE(load_text_library(12));
  EXPECT_FALSE(load_text_library(12));
  EXPECT_EQ(log_next_line, written);

  // A missing file: one line, however often its strings are asked for.
  char buf[32];
  get_text_library_string(buf, sizeof buf, 3, 4);
  get_text_library_string(buf, sizeof buf, 3, 4);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(newest_log_line(), "Failed to load script text.");
  EXPECT_EQ(log_next_line, written + 1);

  EXPECT_FALSE(load_text_library(40));
  EXPECT_EQ(newest_log_line(), "Error: Tried to load text library out of range.");
  EXPECT_EQ(newest_log_kind(), log_kind_red);

  // A new run (the start-of-run construction) tries again.
  construct_global_tables();
  clear_message_log();
  EXPECT_FALSE(load_text_library(12));
  EXPECT_EQ(newest_log_line(), "Script name empty or too long.");
}

TEST_F(TextLibraries, LoadedOnceAndFreedWithTheScripts) {
  write_library("2 = \"Silver Bell\";");
  ASSERT_TRUE(load_text_library(7));
  write_library("2 = \"Changed\";");
  EXPECT_EQ(*find_text_library_string(7, 2), "Silver Bell");
  free_text_libraries();
  EXPECT_EQ(*find_text_library_string(7, 2), "Changed");
}

TEST_F(TextLibraries, OverlongStringsAreReportedAndCut) {
  // The tokenizer keeps literals within 510 characters; a library made in memory can hold more.
  text_libraries[7] = std::make_unique<text_library>();
  text_libraries[7]->strings[9] = std::string(520, 'x') + "_";
  char buf[600];
  get_text_library_string(buf, sizeof buf, 7, 9);
  EXPECT_EQ(std::string(buf), std::string(255, 'x'));
  EXPECT_EQ(newest_log_line(), "Error: String too long7009");
}

// The tables reach their reader through the text library seam. Without it (a program that
// never filled it, like the checker) a library already loaded still answers, and any other gives
// no text and no line, as a library without a file would; the file is never read.
TEST_F(TextLibraries, WithoutTheReaderOnlyLoadedLibrariesAnswer) {
  write_library("2 = \"Silver Bell\";");
  text_libraries[3] = std::make_unique<text_library>();
  text_libraries[3]->strings[4] = "Brave";
  const text_library_seam_table filled = text_library_seam;
  text_library_seam = text_library_seam_table{};
  char buf[32];
  get_text_library_string(buf, sizeof buf, 3, 4);
  EXPECT_STREQ(buf, "Brave");
  EXPECT_EQ(find_text_library_string(7, 2), nullptr);
  EXPECT_EQ(text_libraries[7], nullptr);
  EXPECT_EQ(log_next_line, 0);
  text_library_seam = filled;
  EXPECT_EQ(*find_text_library_string(7, 2), "Silver Bell");
}

}  // namespace
