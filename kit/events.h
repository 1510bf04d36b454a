#pragma once
#include <cstdint>

namespace kit {

// The kit's event record, filled for every window message and handed to the game's event
// callback. Field order and widths are the record's own.
struct window_event {
  int32_t type = 0;            // 1 mouse move, 2 button up, 3 button down, 5 character,
                               // 6 key down, 7 key up, 8 double click, 11 wheel, 12 context menu
  int32_t x = 0, y = 0;        // mouse position in client coordinates
  int32_t button = 0;          // 1 left, 2 right, 3 middle
  uint16_t wheel_delta = 0;    // wheel events
  uint8_t character = 0;       // typed character, or the scan-code byte of key events
  uint32_t virtual_key = 0;    // the platform's key code of key events
  uint32_t message = 0;        // the platform's message number
  int32_t kit_key_code = 100;  // the game's key code, 0-99; 100 when the key has none
  int32_t message_param = 0;   // the message's second parameter
};

// Key records also say which modifiers were held at the key's own event, in bits of
// `message_param` that the old window message left unused: the game polls the keyboard once a
// pass, and a quick typist's Shift and letter can lie a poll apart.
constexpr uint32_t key_param_shift = 1u << 25;
constexpr uint32_t key_param_control = 1u << 26;
constexpr uint32_t key_param_alt = 1u << 27;
constexpr uint32_t key_param_modifiers_given = 1u << 28;  // the three bits above are filled

// The callback the game registers; false ends the kit's own handling of the message.
using event_callback = bool (*)(const window_event& event);

}  // namespace kit
