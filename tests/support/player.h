#pragma once
// The real game driven as a player drives it, for the long tests that play the demo: the
// program's own start-up on the demo data folder in a window of the edition's renderer, then
// nothing but window events through the event callback, with a fake clock that moves on
// between passes of the main loop and dice that always roll their lowest. The window is a
// real X window on a private Xvfb (SDL's x11 driver) when Xvfb can be started, else an
// offscreen one.
#include <cstdint>
#include <string>

#include "kit/events.h"
#include "support/fake_clock.h"
#include "support/scratch_folder.h"

namespace test_support {

class player {
 public:
  // Starts the game at a window of width x height with a scratch home for saves and settings.
  // The default is the least resolution the game asks of a screen: a long playthrough draws
  // thousands of frames, and on the software renderers a frame's cost grows with its pixels.
  explicit player(int width = 1024, int height = 600);
  ~player();
  player(const player&) = delete;
  player& operator=(const player&) = delete;

  // False when the window or the data could not be had; the test should stop then.
  bool ready() const { return ready_; }
  // Main-loop passes for ms milliseconds of game time, 16 ms apart (a 60 Hz display's frames).
  void play_ms(int ms);
  void move_mouse(int x, int y);
  // A press and release of the left (or right) button at the point, then a short wait.
  void click(int x, int y, bool right = false);
  // The left button pressed at the first point, the mouse moved to the second and released.
  void drag(int x1, int y1, int x2, int y2);
  // A key down and up by the game's key code (kit/keys.h), then a short wait.
  void key(int32_t kit_code);
  // Each character as the keys a player would press for it (Shift for capitals).
  void type(const std::string& text);
  // The frame last drawn as a PNG under the build folder's test_pictures, named by the
  // edition: xvfb_main_<name>.png or xvfb_dx_<name>.png, photographed from the X server,
  // under Xvfb; main_<name>.png or dx_<name>.png read back from the offscreen window else.
  bool screenshot(const std::string& name);
  // Whether the game's window is on the private X server (else it is offscreen).
  static bool under_xvfb();
  const std::string& home() const { return home_.path(); }
  fake_clock& clock() { return clock_; }

 private:
  void send(const kit::window_event& event);

  fake_clock clock_;
  roll_source_guard rolls_;
  scratch_folder home_;
  bool ready_ = false;
};

}  // namespace test_support
