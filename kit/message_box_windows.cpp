// The error box on Windows: the system's own, which breaks its lines to its own width (and keeps
// a path whole where it can), as every Windows program's error box does. SDL's box there is either
// a task dialog that breaks the lines again inside the game's, or, without the common controls'
// version 6, a box as wide as the longest line.
#include <windows.h>

#include <optional>
#include <string>

#include "kit/message_box.h"
#include "kit/wide_text.h"

namespace kit::detail {

bool system_box_wraps() { return true; }

bool show_system_box(const char* title, const char* text) {
  const std::optional<std::wstring> wide_title = to_wide(title), wide_text = to_wide(text);
  if (!wide_title || !wide_text) return false;
  // On top of the game's window, which may fill the screen, and the program waits for it.
  return MessageBoxW(nullptr, wide_text->c_str(), wide_title->c_str(),
                     MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST) != 0;
}

}  // namespace kit::detail
