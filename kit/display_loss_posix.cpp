// The loss of the X display on POSIX systems. Xlib's own answer to a broken connection is to
// print a line and call exit(), whose handlers then destroy the game window through SDL, which
// waits for the dead server's reply for ever, a core busy the while. The game's own handler ends
// the program at once instead. SDL loads Xlib itself (the kit links no X library), so the handler
// is set through the library SDL loaded.
#include <dlfcn.h>
#include <unistd.h>

#include "kit/display_loss.h"

namespace kit::detail {

namespace {

// Xlib's handler type: int (*)(Display*). The display is not looked at.
using io_error_handler = int (*)(void*);
using set_io_error_handler = io_error_handler (*)(io_error_handler);

[[noreturn]] int display_lost(void*) {
  // Only calls that are safe wherever the program was stopped: the handler runs inside whatever
  // Xlib call found the connection broken.
  static const char line[] =
      "Druvel 2: The display went away (its X server ended): the game ended at once, without saving.\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, sizeof line - 1);
  _exit(1);
}

}  // namespace

void end_program_when_display_lost() {
  // Only a library already loaded (by SDL's X11 driver) is looked at; none is loaded here.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  if (auto set = reinterpret_cast<set_io_error_handler>(dlsym(xlib, "XSetIOErrorHandler"))) set(display_lost);
  // The library stays loaded: SDL holds it too.
  dlclose(xlib);
}

}  // namespace kit::detail
