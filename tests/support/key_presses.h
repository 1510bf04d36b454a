#pragma once
// A key pressed and released through the event callback, as the kit delivers it.
#include <cstdint>

#include "kit/events.h"
#include "ui/events.h"

namespace test_support {

inline void press_key(int32_t code) {
  kit::window_event e;
  e.type = 6;  // key down
  e.kit_key_code = code;
  handle_window_event(e);
  e.type = 7;  // key up
  handle_window_event(e);
}

}  // namespace test_support
