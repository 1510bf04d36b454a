// The error box on POSIX systems: there is no box of the system's own, and SDL's (through X11 or
// Wayland) sets each line it is given on one line, so kit/message_box.cpp breaks the text first.
#include "kit/message_box.h"

namespace kit::detail {

bool system_box_wraps() { return false; }

bool show_system_box(const char*, const char*) { return false; }

}  // namespace kit::detail
