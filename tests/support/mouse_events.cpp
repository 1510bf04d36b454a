/*
 * Gives tests a mouse position they set and bare button events with only the type and button
 * filled in.
 */
#include "support/mouse_events.h"

namespace test_support {

point fake_mouse{0, 0};
point read_fake_mouse() { return fake_mouse; }

kit::window_event button_event(int32_t type, int32_t button) {
  kit::window_event e;
  e.type = type;
  e.button = button;
  return e;
}

}  // namespace test_support
