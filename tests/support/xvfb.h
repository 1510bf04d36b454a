#pragma once
// A private X server (Xvfb) for the tests that need a real window, as a player's desktop would
// give it, and photographs taken from the server itself.
#include <string>
#include <sys/types.h>

#include "support/image_files.h"

namespace test_support {

class xvfb_server {
 public:
  // Starts Xvfb on a free display of its own choosing (-displayfd) with one screen of the
  // given size; display() is empty when it could not be started (not installed, say).
  explicit xvfb_server(const char* screen = "1280x800x24");
  ~xvfb_server();
  xvfb_server(const xvfb_server&) = delete;
  xvfb_server& operator=(const xvfb_server&) = delete;

  const std::string& display() const { return display_; }
  // Ends the server now, as a logout or a crash of the desktop ends a player's: every program
  // on it loses its display. The server goes with the object in any case.
  void stop();

 private:
  bool start(const char* screen);

  // The Windows build's stand-in (no_x_server/xvfb.cpp) starts no server and reads neither.
  [[maybe_unused]] pid_t pid_ = -1;
  [[maybe_unused]] pid_t owner_ = -1;  // a forked child (a death test) must not end its parent's server
  std::string display_;
};

// The whole X screen as RGB rows; empty when the server cannot be reached.
png_spec capture_x_screen(const std::string& display);

// The topmost mapped window of the screen (the game's, when it is the only one) as RGB rows;
// empty when there is none or the server cannot be reached.
png_spec capture_top_x_window(const std::string& display);

// A window listed a moment ago may be gone when it is asked about (its program closing it), and
// Xlib's own error handler would end the test program for that: after this call such a request
// fails instead (the call returns 0), which the callers take as "no such window". Other X errors
// keep Xlib's handling.
void tolerate_vanished_x_windows();

}  // namespace test_support
