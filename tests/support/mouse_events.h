#pragma once
// Mouse input for tests of the event callback: a mouse position the test sets, to be installed
// with set_mouse_point_source, and the kit's button events.
#include <cstdint>

#include "kit/events.h"
#include "world/geometry.h"

namespace test_support {

// Where the fake mouse is; read_fake_mouse answers it.
extern point fake_mouse;
point read_fake_mouse();
// A kit button event: type 3 down, 2 up; button 1 left, 2 middle, 3 right.
kit::window_event button_event(int32_t type, int32_t button);

}  // namespace test_support
