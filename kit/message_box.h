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

// The text as the box is given it. Windows' own box breaks its lines to a width of its choosing,
// so a line break of the game's would end a line in the middle of the box's: there the text goes
// as it is. Elsewhere the box (SDL's) sets one line per line it is given, however long: there
// the text is broken at message_box_columns.
std::string box_text(const std::string& text);

// Shows title and text in a modal box with an OK button and returns when it is closed. Answers
// false, quietly and at once, when there is no display to show it on (outside Windows no X11 or
// Wayland display; SDL's offscreen or dummy video driver), when DRUVEL_UNATTENDED is set (the
// tests set it: no one would close the box), or when SDL cannot show it.
bool show_message_box(const char* title, const char* text);

namespace detail {
// Whether the system has a box of its own that breaks its lines itself (Windows).
bool system_box_wraps();
// Shows the system's own box (only where system_box_wraps()); true once it was closed.
bool show_system_box(const char* title, const char* text);
}  // namespace detail

}  // namespace kit
