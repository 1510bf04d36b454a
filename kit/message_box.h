#pragma once
// A modal error box for the rare message that must reach the player even when the game cannot
// draw: fatal errors at start-up and on the way out.

#include <cstddef>
#include <string>

namespace kit {

// The widest line of a box, in characters: well inside a 1024-pixel screen in the system font.
inline constexpr size_t message_box_columns = 72;

// The text broken into lines of at most `columns` characters at its spaces (a longer word is cut
// across lines); its own line breaks are kept.
std::string wrap_box_text(const std::string& text, size_t columns);

// Shows title and text in a modal box with an OK button and returns when it is closed. Answers
// false, quietly and at once, when there is no display to show it on (outside Windows no X11 or
// Wayland display; SDL's offscreen or dummy video driver), when DRUVEL_UNATTENDED is set (the
// tests set it: no one would close the box), or when SDL cannot show it.
bool show_message_box(const char* title, const char* text);

}  // namespace kit
