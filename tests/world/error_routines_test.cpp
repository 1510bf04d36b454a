/*
 * Checks the error routines: fatal_error and fatal_error_box print the title, a colon and the text
 * to standard error, and quit_flag is set only when the box's flag is 1. print_error_message adds
 * a line of kind 1 to the message log and leaves quit_flag alone. The fixture builds the global
 * tables before each test and clears party.console_shown after it, since one test turns the
 * console on.
 */
#include "world/error_routines.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/message_box.h"
#include "support/log_lines.h"
#include "ui/message_log.h"
#include "script/global_tables.h"
#include "world/message_log.h"
#include "world/party_record.h"
#include "world/utilities.h"

using test_support::newest_log_kind;
using test_support::newest_log_line;

namespace {

class ErrorRoutines : public ::testing::Test {
 protected:
  void SetUp() override { construct_global_tables(); }
  void TearDown() override { party.console_shown = 0; }
};

TEST_F(ErrorRoutines, FatalErrorSaysSoAndSetsTheQuitFlag) {
  ::testing::internal::CaptureStderr();
  fatal_error("Couldnt write preferences file.");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Druvel Error: Couldnt write preferences file.\n");
  EXPECT_EQ(quit_flag, 1);
}

TEST_F(ErrorRoutines, OnlyTheFatalFlagQuits) {
  const struct {
    int16_t flag;
    uint8_t quits;
  } cases[] = {{1, 1}, {0, 0}, {2, 0}, {-1, 0}};
  for (const auto& c : cases) {
    // Reset for each case: the first case sets quit_flag to 1, which would otherwise carry into
    // the cases that expect 0.
    quit_flag = 0;
    ::testing::internal::CaptureStderr();
    fatal_error_box("Resolution Error", "Too small.", c.flag);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Resolution Error: Too small.\n");
    EXPECT_EQ(quit_flag, c.quits) << "flag " << c.flag;
  }
  ::testing::internal::CaptureStderr();
  // A null title and a null text print as empty strings around the colon.
  fatal_error_box(nullptr, nullptr, 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), ": \n");
}

TEST_F(ErrorRoutines, ErrorMessagesAreRed) {
  // With the console shown, the message lands in the log that the checks below read back.
  party.console_shown = 1;
  print_error_message("Error: Zone out of range.");
  EXPECT_EQ(newest_log_line(), "Error: Zone out of range.");
  EXPECT_EQ(newest_log_kind(), 1);
  EXPECT_EQ(quit_flag, 0);
}

TEST(KitMessageBox, NoDisplayNoBox) {
  // The tests run on SDL's offscreen driver: the box must fail at once instead of waiting.
  EXPECT_FALSE(kit::show_message_box("Title", "Text"));
}

}  // namespace
