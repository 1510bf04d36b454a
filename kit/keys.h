#pragma once
#include <cstdint>

namespace kit {

// The game's key codes, carried in window_event::kit_key_code. The numbering is the game's
// own and fixed: settings files store key bindings that depend on it.
enum kit_key : int32_t {
  key_left = 0,
  key_up = 1,
  key_down = 2,
  key_right = 3,
  key_space = 4,
  key_left_shift = 5,
  key_right_shift = 6,
  key_enter = 7,
  key_right_control = 8,
  key_left_control = 9,
  key_f1 = 10,  // F1-F12 are 10-21
  key_f12 = 21,
  key_backspace = 22,
  key_tab = 23,
  key_escape = 24,
  key_a = 25,  // A-Z are 25-50
  key_z = 50,
  key_0 = 51,  // digits 0-9 are 51-60
  key_9 = 60,
  key_keypad_0 = 61,  // keypad digits 0-9 are 61-70
  key_keypad_9 = 70,
  key_keypad_multiply = 71,
  key_keypad_plus = 72,
  key_keypad_minus = 73,
  key_keypad_period = 74,
  key_keypad_divide = 75,
  key_clear = 76,
  key_alt = 77,
  key_left_windows = 78,
  key_right_windows = 79,
  key_num_lock = 80,
  key_scroll_lock = 81,
  key_semicolon = 82,
  key_equals = 83,
  key_comma = 84,
  key_minus = 85,
  key_period = 86,
  key_slash = 87,
  key_backquote = 88,
  key_left_bracket = 89,
  key_backslash = 90,
  key_right_bracket = 91,
  key_quote = 92,
  key_end = 93,
  key_home = 94,
  key_delete = 95,
  key_insert = 96,
  key_print_screen = 97,
  key_page_up = 98,
  key_page_down = 99,
  key_none = 100,
};

// The event record's virtual_key and the key-state table use the classic PC virtual-key
// numbering (letters and digits are their upper-case ASCII codes, 0x10 Shift, 0x25 Left ...),
// so that the 256-entry table the game polls keeps the layout its code was written against.
constexpr int key_state_count = 256;
constexpr uint32_t vk_left_button = 0x01;
constexpr uint32_t vk_right_button = 0x02;
constexpr uint32_t vk_middle_button = 0x04;
constexpr uint32_t vk_tab = 0x09;
constexpr uint32_t vk_shift = 0x10;
constexpr uint32_t vk_control = 0x11;
constexpr uint32_t vk_alt = 0x12;
constexpr uint32_t vk_left = 0x25;
constexpr uint32_t vk_up = 0x26;
constexpr uint32_t vk_right = 0x27;
constexpr uint32_t vk_down = 0x28;
constexpr uint32_t vk_left_shift = 0xA0;
constexpr uint32_t vk_right_shift = 0xA1;
constexpr uint32_t vk_left_control = 0xA2;
constexpr uint32_t vk_right_control = 0xA3;
constexpr uint32_t vk_left_alt = 0xA4;
constexpr uint32_t vk_right_alt = 0xA5;

// A key-state table entry with its high byte set means "held", as the game tests it.
constexpr int16_t key_state_held = static_cast<int16_t>(0x8000);

// The key table, both ways. `sdl_key` is an SDL key code (SDL_Keycode: the key as the
// keyboard layout names it, so A is wherever the layout puts A).
// kit_key_from_sdl_key: key_none for keys the game has no code for. Both Alt keys give
// key_alt and the keypad Enter gives key_enter, as the game tells them apart no further.
int32_t kit_key_from_sdl_key(int32_t sdl_key);
// sdl_key_from_kit_key: the one SDL key code for a kit code (the left Alt for key_alt);
// 0 (SDL's unknown key) for key_none and codes outside 0-99.
int32_t sdl_key_from_kit_key(int32_t kit_code);
// virtual_key_from_kit_key: the virtual-key number of a kit code (the left/right Shift and
// Control codes give the generic Shift and Control numbers, as key messages carry them);
// 0 for key_none and codes outside 0-99.
uint32_t virtual_key_from_kit_key(int32_t kit_code);

// Key-state polling, from the keyboard state SDL last pumped (the window's event pump keeps
// it current). Either Shift, Control or Alt key counts.
bool shift_held();
bool control_held();
bool alt_held();
bool tab_held();
// Any kit code, for the arrows and the rest; false for key_none and codes outside 0-99.
bool kit_key_held(int32_t kit_code);

// Fills a 256-entry table shaped like the platform key-state table the game polls: entry =
// key_state_held when the key with that virtual-key number is held, else 0. Held sided keys
// also set their generic entry (either Shift sets vk_shift) and the mouse buttons fill
// entries 1, 2 and 4. Numbers 0 and above 255 are never set.
void read_key_state_table(int16_t (&table)[key_state_count]);

// The same from a given keyboard state: `scancode_held` holds one byte per SDL scancode
// (non-zero = held, as SDL_GetKeyboardState gives it), `mouse_buttons` SDL's button mask.
void build_key_state_table(const uint8_t* scancode_held, int scancode_count, uint32_t mouse_buttons,
                           int16_t (&table)[key_state_count]);

}  // namespace kit
