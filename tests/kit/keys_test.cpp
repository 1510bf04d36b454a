/*
 * Tests kit's key mapping between SDL keycodes, kit key codes from 0 up to key_none, and
 * virtual-key numbers. It also tests the key-state table built from an SDL scancode array and a
 * mouse-button mask. The table tests check round trips, fixed rows, ordered runs and codes outside
 * the range. The fixture fills a synthetic scancode array, builds the table of key_state_count
 * entries and lists which entries are nonzero. The last test reads the live keyboard.
 */
#include "kit/keys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// The keymap that turns scancodes into keys is built when SDL's video starts.
class KeyStateTable : public ::testing::Test {
 protected:
  // Init and quit run once around the whole suite and are paired, so SDL's reference count on the
  // video subsystem returns to where it was.
  static void SetUpTestSuite() { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
  static void TearDownTestSuite() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

  // Left uninitialised, so every build or read call must write all entries, because held_entries
  // inspects each one; the expected indexes show it is indexed by virtual-key number.
  int16_t table[kit::key_state_count];

  // Every scancode starts at 0 and each held one is set to 1, so listing a scancode twice changes
  // nothing; mouse_buttons is an SDL_BUTTON mask.
  void build(const std::vector<SDL_Scancode>& held, uint32_t mouse_buttons = 0) {
    std::vector<uint8_t> state(SDL_NUM_SCANCODES, 0);
    for (SDL_Scancode s : held) state[s] = 1;
    kit::build_key_state_table(state.data(), static_cast<int>(state.size()), mouse_buttons, table);
  }
  // Indexes come out in ascending order, so every expected vector in these tests must be sorted; a
  // nonzero entry whose high byte is clear fails the test as well.
  std::vector<int> held_entries() const {
    std::vector<int> held;
    for (int i = 0; i < kit::key_state_count; ++i) {
      if (table[i] != 0) {
        EXPECT_NE(table[i] & 0xFF00, 0) << "entry " << i << " must have its high byte set";
        held.push_back(i);
      }
    }
    return held;
  }
};

// The loop only passes if kit codes are dense from 0 to key_none - 1, with each code having an SDL
// key that maps straight back and a nonzero virtual key.
TEST(KeyTable, EveryKitCodeGoesToSdlAndBack) {
  for (int32_t code = 0; code < kit::key_none; ++code) {
    SCOPED_TRACE(code);
    int32_t sdl_key = kit::sdl_key_from_kit_key(code);
    ASSERT_NE(sdl_key, SDLK_UNKNOWN);
    EXPECT_EQ(kit::kit_key_from_sdl_key(sdl_key), code);
    EXPECT_NE(kit::virtual_key_from_kit_key(code), 0u);
  }
}

// Virtual keys are not one-to-one: both shifts give 0x10 and both controls give 0x11, while the
// SDL keys stay distinct.
TEST(KeyTable, NamedRows) {
  struct row {
    int32_t sdl_key;
    int32_t kit_code;
    uint32_t virtual_key;
  };
  const row rows[] = {
      {SDLK_LEFT, 0, 0x25},
      {SDLK_UP, 1, 0x26},
      {SDLK_DOWN, 2, 0x28},
      {SDLK_RIGHT, 3, 0x27},
      {SDLK_SPACE, 4, 0x20},
      {SDLK_LSHIFT, 5, 0x10},
      {SDLK_RSHIFT, 6, 0x10},
      {SDLK_RETURN, 7, 0x0D},
      {SDLK_RCTRL, 8, 0x11},
      {SDLK_LCTRL, 9, 0x11},
      {SDLK_F1, 10, 0x70},
      {SDLK_F12, 21, 0x7B},
      {SDLK_BACKSPACE, 22, 8},
      {SDLK_TAB, 23, 9},
      {SDLK_ESCAPE, 24, 0x1B},
      {SDLK_a, 25, 'A'},
      {SDLK_q, 41, 'Q'},
      {SDLK_z, 50, 'Z'},
      {SDLK_0, 51, '0'},
      {SDLK_9, 60, '9'},
      {SDLK_KP_0, 61, 0x60},
      {SDLK_KP_9, 70, 0x69},
      {SDLK_KP_MULTIPLY, 71, 0x6A},
      {SDLK_KP_PLUS, 72, 0x6B},
      {SDLK_KP_MINUS, 73, 0x6D},
      {SDLK_KP_PERIOD, 74, 0x6E},
      {SDLK_KP_DIVIDE, 75, 0x6F},
      {SDLK_CLEAR, 76, 0x0C},
      {SDLK_LALT, 77, 0x12},
      {SDLK_LGUI, 78, 0x5B},
      {SDLK_RGUI, 79, 0x5C},
      {SDLK_NUMLOCKCLEAR, 80, 0x90},
      {SDLK_SCROLLLOCK, 81, 0x91},
      {SDLK_SEMICOLON, 82, 0xBA},
      {SDLK_EQUALS, 83, 0xBB},
      {SDLK_COMMA, 84, 0xBC},
      {SDLK_MINUS, 85, 0xBD},
      {SDLK_PERIOD, 86, 0xBE},
      {SDLK_SLASH, 87, 0xBF},
      {SDLK_BACKQUOTE, 88, 0xC0},
      {SDLK_LEFTBRACKET, 89, 0xDB},
      {SDLK_BACKSLASH, 90, 0xDC},
      {SDLK_RIGHTBRACKET, 91, 0xDD},
      {SDLK_QUOTE, 92, 0xDE},
      {SDLK_END, 93, 0x23},
      {SDLK_HOME, 94, 0x24},
      {SDLK_DELETE, 95, 0x2E},
      {SDLK_INSERT, 96, 0x2D},
      {SDLK_PRINTSCREEN, 97, 0x2C},
      {SDLK_PAGEUP, 98, 0x21},
      {SDLK_PAGEDOWN, 99, 0x22},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.kit_code);
    EXPECT_EQ(kit::kit_key_from_sdl_key(r.sdl_key), r.kit_code);
    EXPECT_EQ(kit::sdl_key_from_kit_key(r.kit_code), r.sdl_key);
    EXPECT_EQ(kit::virtual_key_from_kit_key(r.kit_code), r.virtual_key);
  }
}

// The runs of the table: a shifted run would still go to SDL and back unnoticed.
TEST(KeyTable, LettersDigitsKeypadDigitsAndFunctionKeysInOrder) {
  for (int i = 0; i < 26; ++i) {
    EXPECT_EQ(kit::kit_key_from_sdl_key(SDLK_a + i), 25 + i) << static_cast<char>('A' + i);
    EXPECT_EQ(kit::virtual_key_from_kit_key(25 + i), static_cast<uint32_t>('A' + i));
  }
  const SDL_Keycode digits[10] = {SDLK_0, SDLK_1, SDLK_2, SDLK_3, SDLK_4, SDLK_5, SDLK_6, SDLK_7, SDLK_8, SDLK_9};
  const SDL_Keycode keypad[10] = {SDLK_KP_0, SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4,
                                  SDLK_KP_5, SDLK_KP_6, SDLK_KP_7, SDLK_KP_8, SDLK_KP_9};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(kit::kit_key_from_sdl_key(digits[i]), 51 + i) << i;
    EXPECT_EQ(kit::kit_key_from_sdl_key(keypad[i]), 61 + i) << "keypad " << i;
    EXPECT_EQ(kit::virtual_key_from_kit_key(51 + i), static_cast<uint32_t>('0' + i));
    // Keypad digit i gives 0x60 + i, so keypad 3 is 0x63, the entry PolledKeysAndMouseButtons
    // expects.
    EXPECT_EQ(kit::virtual_key_from_kit_key(61 + i), 0x60u + i);
  }
  const SDL_Keycode function_keys[12] = {SDLK_F1, SDLK_F2, SDLK_F3, SDLK_F4,  SDLK_F5,  SDLK_F6,
                                         SDLK_F7, SDLK_F8, SDLK_F9, SDLK_F10, SDLK_F11, SDLK_F12};
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(kit::kit_key_from_sdl_key(function_keys[i]), 10 + i) << "F" << i + 1;
    EXPECT_EQ(kit::virtual_key_from_kit_key(10 + i), 0x70u + i);
  }
}

// Right Alt and keypad Enter only map one way onto key_alt and key_enter, whose way back gives
// SDLK_LALT and SDLK_RETURN per NamedRows.
TEST(KeyTable, OneWayKeysAndKeysWithoutCodes) {
  EXPECT_EQ(kit::kit_key_from_sdl_key(SDLK_RALT), kit::key_alt);
  EXPECT_EQ(kit::kit_key_from_sdl_key(SDLK_KP_ENTER), kit::key_enter);
  EXPECT_EQ(kit::kit_key_from_sdl_key(SDLK_CAPSLOCK), kit::key_none);
  EXPECT_EQ(kit::kit_key_from_sdl_key(SDLK_UNKNOWN), kit::key_none);
  EXPECT_EQ(kit::kit_key_from_sdl_key(SDLK_F13), kit::key_none);
  // Negative codes and codes of 100 or more give SDLK_UNKNOWN, virtual key 0 and not held.
  for (int32_t code : {-1, 100, 101, 1000}) {
    EXPECT_EQ(kit::sdl_key_from_kit_key(code), SDLK_UNKNOWN) << code;
    EXPECT_EQ(kit::virtual_key_from_kit_key(code), 0u) << code;
    EXPECT_FALSE(kit::kit_key_held(code)) << code;
  }
}

TEST_F(KeyStateTable, NothingHeldGivesAnEmptyTable) {
  build({});
  EXPECT_TRUE(held_entries().empty());
}

TEST_F(KeyStateTable, SidedModifiersSetTheirGenericEntryToo) {
  build({SDL_SCANCODE_LSHIFT});
  // A sided modifier sets both its generic entry and its sided one: left shift gives 0x10 and
  // 0xA0, right control 0x11 and 0xA3, right Alt 0x12 and 0xA5.
  EXPECT_EQ(held_entries(), (std::vector<int>{0x10, 0xA0}));
  build({SDL_SCANCODE_RCTRL});
  EXPECT_EQ(held_entries(), (std::vector<int>{0x11, 0xA3}));
  build({SDL_SCANCODE_RALT});
  EXPECT_EQ(held_entries(), (std::vector<int>{0x12, 0xA5}));
}

TEST_F(KeyStateTable, PolledKeysAndMouseButtons) {
  build({SDL_SCANCODE_TAB, SDL_SCANCODE_LEFT, SDL_SCANCODE_UP, SDL_SCANCODE_RIGHT, SDL_SCANCODE_DOWN, SDL_SCANCODE_A,
         SDL_SCANCODE_KP_3},
        SDL_BUTTON(SDL_BUTTON_LEFT) | SDL_BUTTON(SDL_BUTTON_MIDDLE));
  // Left and middle buttons give 0x01 and 0x04, tab gives 0x09, the arrows 0x25 to 0x28, A gives
  // 0x41, and keypad 3 gives 0x63.
  EXPECT_EQ(held_entries(), (std::vector<int>{0x01, 0x04, 0x09, 0x25, 0x26, 0x27, 0x28, 'A', 0x63}));
}

TEST_F(KeyStateTable, ShortStateArrayIsReadNoFurther) {
  uint8_t state[2] = {0, 0};
  kit::build_key_state_table(state, 2, 0, table);
  EXPECT_TRUE(held_entries().empty());
  // A null state with count 0 reads no keys, yet the right button still sets entry 0x02.
  kit::build_key_state_table(nullptr, 0, SDL_BUTTON(SDL_BUTTON_RIGHT), table);
  EXPECT_EQ(held_entries(), (std::vector<int>{0x02}));
}

// Pumping events first refreshes SDL's keyboard state; entries below 8, which include the mouse
// entries 0x01, 0x02 and 0x04, are not checked.
TEST_F(KeyStateTable, LiveKeyboardWithNothingPressed) {
  SDL_PumpEvents();
  kit::read_key_state_table(table);
  for (int i = 8; i < kit::key_state_count; ++i) EXPECT_EQ(table[i], 0) << i;
  EXPECT_FALSE(kit::shift_held());
  EXPECT_FALSE(kit::control_held());
  EXPECT_FALSE(kit::alt_held());
  EXPECT_FALSE(kit::tab_held());
  EXPECT_FALSE(kit::kit_key_held(kit::key_left));
}

}  // namespace
