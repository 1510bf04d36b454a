/*
 * Translates between SDL key codes, the game's fixed kit codes and PC virtual-key numbers through
 * one table, and answers key-state questions from SDL's keyboard state. A held scancode becomes an
 * SDL key through the current keymap, or a US default when SDL has none, then a kit code by a
 * linear search of the table, then a virtual-key number by indexing the table.
 * build_key_state_table makes that walk for a whole state snapshot; read_key_state_table and
 * kit_key_held take the snapshot from SDL, so they see only what the window's event pump last
 * gathered.
 */
#include "kit/keys.h"

#include <SDL.h>

#include <array>

namespace kit {

namespace {

// virtual_key is the generic number, so both Shift rows hold 0x10 and both Control rows 0x11; the
// sided numbers come from sided_virtual_key instead.
struct key_row {
  int32_t kit_code;
  SDL_Keycode sdl_key;
  uint32_t virtual_key;
};

// The one table between SDL keys and the game's codes. Rows are in kit-code order, one per
// code 0-99, so the kit-to-SDL direction is a plain index.
constexpr std::array<key_row, 100> key_table = {{
    {0, SDLK_LEFT, 0x25},
    {1, SDLK_UP, 0x26},
    {2, SDLK_DOWN, 0x28},
    {3, SDLK_RIGHT, 0x27},
    {4, SDLK_SPACE, 0x20},
    {5, SDLK_LSHIFT, 0x10},
    {6, SDLK_RSHIFT, 0x10},
    {7, SDLK_RETURN, 0x0D},
    {8, SDLK_RCTRL, 0x11},
    {9, SDLK_LCTRL, 0x11},
    {10, SDLK_F1, 0x70},
    {11, SDLK_F2, 0x71},
    {12, SDLK_F3, 0x72},
    {13, SDLK_F4, 0x73},
    {14, SDLK_F5, 0x74},
    {15, SDLK_F6, 0x75},
    {16, SDLK_F7, 0x76},
    {17, SDLK_F8, 0x77},
    {18, SDLK_F9, 0x78},
    {19, SDLK_F10, 0x79},
    {20, SDLK_F11, 0x7A},
    {21, SDLK_F12, 0x7B},
    {22, SDLK_BACKSPACE, 0x08},
    {23, SDLK_TAB, 0x09},
    {24, SDLK_ESCAPE, 0x1B},
    {25, SDLK_a, 'A'},
    {26, SDLK_b, 'B'},
    {27, SDLK_c, 'C'},
    {28, SDLK_d, 'D'},
    {29, SDLK_e, 'E'},
    {30, SDLK_f, 'F'},
    {31, SDLK_g, 'G'},
    {32, SDLK_h, 'H'},
    {33, SDLK_i, 'I'},
    {34, SDLK_j, 'J'},
    {35, SDLK_k, 'K'},
    {36, SDLK_l, 'L'},
    {37, SDLK_m, 'M'},
    {38, SDLK_n, 'N'},
    {39, SDLK_o, 'O'},
    {40, SDLK_p, 'P'},
    {41, SDLK_q, 'Q'},
    {42, SDLK_r, 'R'},
    {43, SDLK_s, 'S'},
    {44, SDLK_t, 'T'},
    {45, SDLK_u, 'U'},
    {46, SDLK_v, 'V'},
    {47, SDLK_w, 'W'},
    {48, SDLK_x, 'X'},
    {49, SDLK_y, 'Y'},
    {50, SDLK_z, 'Z'},
    {51, SDLK_0, '0'},
    {52, SDLK_1, '1'},
    {53, SDLK_2, '2'},
    {54, SDLK_3, '3'},
    {55, SDLK_4, '4'},
    {56, SDLK_5, '5'},
    {57, SDLK_6, '6'},
    {58, SDLK_7, '7'},
    {59, SDLK_8, '8'},
    {60, SDLK_9, '9'},
    {61, SDLK_KP_0, 0x60},
    {62, SDLK_KP_1, 0x61},
    {63, SDLK_KP_2, 0x62},
    {64, SDLK_KP_3, 0x63},
    {65, SDLK_KP_4, 0x64},
    {66, SDLK_KP_5, 0x65},
    {67, SDLK_KP_6, 0x66},
    {68, SDLK_KP_7, 0x67},
    {69, SDLK_KP_8, 0x68},
    {70, SDLK_KP_9, 0x69},
    {71, SDLK_KP_MULTIPLY, 0x6A},
    {72, SDLK_KP_PLUS, 0x6B},
    {73, SDLK_KP_MINUS, 0x6D},
    {74, SDLK_KP_PERIOD, 0x6E},
    {75, SDLK_KP_DIVIDE, 0x6F},
    {76, SDLK_CLEAR, 0x0C},
    {77, SDLK_LALT, 0x12},
    {78, SDLK_LGUI, 0x5B},
    {79, SDLK_RGUI, 0x5C},
    {80, SDLK_NUMLOCKCLEAR, 0x90},
    {81, SDLK_SCROLLLOCK, 0x91},
    {82, SDLK_SEMICOLON, 0xBA},
    {83, SDLK_EQUALS, 0xBB},
    {84, SDLK_COMMA, 0xBC},
    {85, SDLK_MINUS, 0xBD},
    {86, SDLK_PERIOD, 0xBE},
    {87, SDLK_SLASH, 0xBF},
    {88, SDLK_BACKQUOTE, 0xC0},
    {89, SDLK_LEFTBRACKET, 0xDB},
    {90, SDLK_BACKSLASH, 0xDC},
    {91, SDLK_RIGHTBRACKET, 0xDD},
    {92, SDLK_QUOTE, 0xDE},
    {93, SDLK_END, 0x23},
    {94, SDLK_HOME, 0x24},
    {95, SDLK_DELETE, 0x2E},
    {96, SDLK_INSERT, 0x2D},
    {97, SDLK_PRINTSCREEN, 0x2C},
    {98, SDLK_PAGEUP, 0x21},
    {99, SDLK_PAGEDOWN, 0x22},
}};

// Evaluated at compile time, so a row inserted out of place stops the build rather than making the
// two index lookups below return another key's row.
constexpr bool table_is_in_code_order() {
  for (std::size_t i = 0; i < key_table.size(); ++i) {
    if (key_table[i].kit_code != static_cast<int32_t>(i)) return false;
  }
  return true;
}
static_assert(table_is_in_code_order(), "key table rows must be in kit-code order");

// The key SDL's default US layout gives a scancode, for when no keymap is loaded yet (the
// video subsystem builds it). Only the scancodes whose key is a character need it; SDL
// numbers every other key after its scancode.
SDL_Keycode default_key_for_scancode(int scancode) {
  // Scancodes A-Z are consecutive, as are the keycodes a-z, so the offset carries over: the
  // scancode two past A gives SDLK_a + 2, which is SDLK_c.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    return SDLK_a + (scancode - SDL_SCANCODE_A);
  }
  // Scancodes run 1-9 and then 0, so 0 cannot share this offset and is handled in the switch.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
    return SDLK_1 + (scancode - SDL_SCANCODE_1);
  }
  switch (scancode) {
    case SDL_SCANCODE_0: return SDLK_0;
    case SDL_SCANCODE_RETURN: return SDLK_RETURN;
    case SDL_SCANCODE_ESCAPE: return SDLK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return SDLK_BACKSPACE;
    case SDL_SCANCODE_TAB: return SDLK_TAB;
    case SDL_SCANCODE_SPACE: return SDLK_SPACE;
    case SDL_SCANCODE_MINUS: return SDLK_MINUS;
    case SDL_SCANCODE_EQUALS: return SDLK_EQUALS;
    case SDL_SCANCODE_LEFTBRACKET: return SDLK_LEFTBRACKET;
    case SDL_SCANCODE_RIGHTBRACKET: return SDLK_RIGHTBRACKET;
    case SDL_SCANCODE_BACKSLASH: return SDLK_BACKSLASH;
    case SDL_SCANCODE_SEMICOLON: return SDLK_SEMICOLON;
    case SDL_SCANCODE_APOSTROPHE: return SDLK_QUOTE;
    case SDL_SCANCODE_GRAVE: return SDLK_BACKQUOTE;
    case SDL_SCANCODE_COMMA: return SDLK_COMMA;
    case SDL_SCANCODE_PERIOD: return SDLK_PERIOD;
    case SDL_SCANCODE_SLASH: return SDLK_SLASH;
    // Every other key's SDL code is its scancode with SDL's scancode mask set, which is what this
    // macro builds, so arrows and function keys still match their table rows.
    default: return SDL_SCANCODE_TO_KEYCODE(scancode);
  }
}

SDL_Keycode key_for_scancode(int scancode) {
  // The default is used only when the current keymap answers SDLK_UNKNOWN for this scancode.
  SDL_Keycode key = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
  return key != SDLK_UNKNOWN ? key : default_key_for_scancode(scancode);
}

// The sided virtual-key number of a modifier key, 0 for any other key.
uint32_t sided_virtual_key(SDL_Keycode key) {
  // Right Alt has no table row but gets a sided number here, so a held right Alt sets both 0x12,
  // through key_alt, and 0xA5.
  switch (key) {
    case SDLK_LSHIFT: return vk_left_shift;
    case SDLK_RSHIFT: return vk_right_shift;
    case SDLK_LCTRL: return vk_left_control;
    case SDLK_RCTRL: return vk_right_control;
    case SDLK_LALT: return vk_left_alt;
    case SDLK_RALT: return vk_right_alt;
    default: return 0;
  }
}

void set_held(int16_t (&table)[key_state_count], uint32_t virtual_key) {
  // Zero, which unknown and non-modifier keys produce, and numbers of 256 or more set nothing.
  if (virtual_key > 0 && virtual_key < key_state_count) table[virtual_key] = key_state_held;
}

// The keyboard state SDL keeps; all keys up before SDL's video has started.
const uint8_t* sdl_keyboard_state(int& count) {
  const uint8_t* state = SDL_GetKeyboardState(&count);
  // With a zero count the scancode loops run no times, so every key reads as up.
  if (state == nullptr) count = 0;
  return state;
}

}  // namespace

int32_t kit_key_from_sdl_key(int32_t sdl_key) {
  // Right Alt and keypad Enter have no row of their own and are folded into key_alt and key_enter
  // before the search of the 100 rows; an SDL key found in no row gives key_none.
  switch (sdl_key) {
    case SDLK_RALT: return key_alt;
    case SDLK_KP_ENTER: return key_enter;
    case SDLK_UNKNOWN: return key_none;
    default: break;
  }
  for (const key_row& row : key_table) {
    if (row.sdl_key == sdl_key) return row.kit_code;
  }
  return key_none;
}

int32_t sdl_key_from_kit_key(int32_t kit_code) {
  // Negative codes and key_none (100) fall outside the table and give SDLK_UNKNOWN rather than an
  // out-of-range index.
  if (kit_code < 0 || kit_code >= static_cast<int32_t>(key_table.size())) return SDLK_UNKNOWN;
  return key_table[static_cast<std::size_t>(kit_code)].sdl_key;
}

uint32_t virtual_key_from_kit_key(int32_t kit_code) {
  if (kit_code < 0 || kit_code >= static_cast<int32_t>(key_table.size())) return 0;
  return key_table[static_cast<std::size_t>(kit_code)].virtual_key;
}

void build_key_state_table(const uint8_t* scancode_held, int scancode_count, uint32_t mouse_buttons,
                           int16_t (&table)[key_state_count]) {
  // Cleared first, so a key held on an earlier call does not stay set; with a null scancode array
  // only the mouse entries can be set.
  for (int16_t& entry : table) entry = 0;
  for (int scancode = 1; scancode_held != nullptr && scancode < scancode_count; ++scancode) {
    // Scancode 0 is SDL's unknown scancode and is skipped; each held key can set two entries, left
    // Shift setting 0x10 from its row and 0xA0 from sided_virtual_key.
    if (scancode_held[scancode] == 0) continue;
    SDL_Keycode key = key_for_scancode(scancode);
    set_held(table, virtual_key_from_kit_key(kit_key_from_sdl_key(key)));
    set_held(table, sided_virtual_key(key));
  }
  // SDL_BUTTON(n) is the mask bit for button n, so the left, right and middle buttons land in
  // entries 1, 2 and 4.
  if (mouse_buttons & SDL_BUTTON(SDL_BUTTON_LEFT)) set_held(table, vk_left_button);
  if (mouse_buttons & SDL_BUTTON(SDL_BUTTON_RIGHT)) set_held(table, vk_right_button);
  if (mouse_buttons & SDL_BUTTON(SDL_BUTTON_MIDDLE)) set_held(table, vk_middle_button);
}

void read_key_state_table(int16_t (&table)[key_state_count]) {
  int count = 0;
  const uint8_t* state = sdl_keyboard_state(count);
  // The pointer cursor's position is not needed, only the button mask, so both coordinate outputs
  // are null.
  build_key_state_table(state, count, SDL_GetMouseState(nullptr, nullptr), table);
}

bool kit_key_held(int32_t kit_code) {
  // Scans every held scancode rather than mapping the code back to one SDL key, so any key
  // reaching the code counts: either Alt for key_alt, either Enter for key_enter.
  if (kit_code < 0 || kit_code >= key_none) return false;
  int count = 0;
  const uint8_t* state = sdl_keyboard_state(count);
  for (int scancode = 1; scancode < count; ++scancode) {
    if (state[scancode] != 0 && kit_key_from_sdl_key(key_for_scancode(scancode)) == kit_code) {
      return true;
    }
  }
  return false;
}

// Left and right Shift and Control have codes of their own, so both are asked, while one call
// covers Alt because both Alt keys give key_alt.
bool shift_held() { return kit_key_held(key_left_shift) || kit_key_held(key_right_shift); }
bool control_held() { return kit_key_held(key_left_control) || kit_key_held(key_right_control); }
bool alt_held() { return kit_key_held(key_alt); }
bool tab_held() { return kit_key_held(key_tab); }

}  // namespace kit
