#pragma once
// A modal error box for the rare message that must reach the player even when the game cannot
// draw: fatal errors at start-up and on the way out.

namespace kit {

// Shows title and text in a modal box with an OK button and returns when it is closed. Answers
// false, quietly and at once, when there is no display to show it on (no X11 or Wayland
// display, or SDL's offscreen or dummy video driver, as under the tests) or SDL cannot show it.
bool show_message_box(const char* title, const char* text);

}  // namespace kit
