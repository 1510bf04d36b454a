// The error box's text is broken into lines: the system box puts each line it is given on one
// line, so a long message ran off both sides of the screen.
#include "kit/message_box.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

TEST(MessageBox, TextIsWrappedAtSpacesKeepingItsOwnBreaks) {
  struct wrap_case {
    const char* text;
    size_t columns;
    const char* lines;
  };
  const wrap_case cases[] = {
      {"short", 72, "short"},
      {"one two three four", 9, "one two\nthree\nfour"},
      {"exactly nine", 7, "exactly\nnine"},
      {"kept\nbreak here", 72, "kept\nbreak here"},
      {"a  doubled   space", 72, "a doubled space"},
      {"look in /a/very/long/folder/name now", 10, "look in\n/a/very/lo\nng/folder/\nname now"},
      {"", 72, ""},
  };
  for (const wrap_case& c : cases) EXPECT_EQ(kit::wrap_box_text(c.text, c.columns), c.lines) << c.text;
}

TEST(MessageBox, EveryLineOfALongMessageFitsTheBox) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "Druvel 2 was unable to load any of the graphics. ";
  std::istringstream lines(kit::wrap_box_text(text, kit::message_box_columns));
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    EXPECT_LE(line.size(), kit::message_box_columns);
    ++count;
  }
  EXPECT_GT(count, 20);
}

// Windows' own box breaks its lines itself, so the game's text reaches it whole: a break of the
// game's would end a line in the middle of the box's. SDL's box elsewhere keeps each line given,
// so there the text is broken to the box's columns.
TEST(MessageBox, TheBoxIsGivenItsTextWholeWhereTheSystemBreaksTheLines) {
  std::string text;
  for (int i = 0; i < 6; ++i) text += "The game looked for its files in \"C:\\Games\\Druvel 2\\Druvel 2 Files\". ";
  const std::string given = kit::box_text(text);
  if (kit::detail::system_box_wraps()) {
    EXPECT_EQ(given, text);
  } else
    EXPECT_EQ(given, kit::wrap_box_text(text, kit::message_box_columns));
  EXPECT_EQ(given.find('\n') == std::string::npos, kit::detail::system_box_wraps()) << given;
}

}  // namespace
