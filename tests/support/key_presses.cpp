/*
 * Fakes keyboard input by handing kit window events straight to the UI's handle_window_event: two
 * events for each press. Shift's held state is written into key_state_table before each character,
 * so capitals read as shifted.
 */
#include "support/key_presses.h"

#include "kit/events.h"
#include "kit/keys.h"
#include "ui/events.h"

namespace test_support {

void press_key(int32_t kit_code) {
  kit::window_event e;
  e.type = 6;
  e.kit_key_code = kit_code;
  handle_window_event(e);
  e.type = 7;
  handle_window_event(e);
}

void type_keys(const std::string& text) {
  for (char ch : text) {
    const bool upper = ch >= 'A' && ch <= 'Z';
    hold_key(kit::vk_shift, upper);
    // Characters other than space, digits and letters send no key, though Shift is still updated
    // for them.
    if (ch == ' ')
      press_key(kit::key_space);
    else if (ch >= '0' && ch <= '9')
      press_key(kit::key_0 + (ch - '0'));
    else if (upper)
      press_key(kit::key_a + (ch - 'A'));
    else if (ch >= 'a' && ch <= 'z')
      press_key(kit::key_a + (ch - 'a'));
  }
  // Shift is always let go at the end, so a capital at the end of the text does not leave it held
  // for the next test.
  hold_key(kit::vk_shift, false);
}

// Only the low byte of the virtual key indexes the table.
void hold_key(uint32_t virtual_key, bool down) { key_state_table[virtual_key & 0xFF] = down ? kit::key_state_held : 0; }

}  // namespace test_support
