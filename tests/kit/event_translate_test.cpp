/*
 * Checks how translate_sdl_event turns one SDL event into a kit::window_event, returning whether
 * the event is heard. A table covers mouse moves and buttons, keys with their kit key code and
 * virtual key, typed characters, and ignored events. The later cases take apart message_param,
 * whose bits pack a mouse position or a key's scancode, repeat, release and modifiers. They also
 * check wheel notches and UTF-8 decoding.
 */
#include "kit/event_translate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Each helper starts from a zeroed event and sets only the fields the translation reads.
SDL_Event mouse_motion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

SDL_Event mouse_button(uint32_t type, uint8_t button, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// The default modifier state is num lock alone, which the keypad cases depend on: keypad 7 with
// num lock on is expected as 68 and 0x67, and with KMOD_NONE as 94 and 0x24.
SDL_Event key(uint32_t type, SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod = KMOD_NUM, uint8_t repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = scancode;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat;
  return e;
}

SDL_Event text(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // Copying at most one byte fewer than the buffer keeps the zeroed last byte as a terminator,
  // however long the input.
  std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  return e;
}

// heard is the expected return; the other fields are the record expected, and -1 in x or y skips
// that check.
struct event_case {
  std::string name;
  SDL_Event event;
  bool heard;
  int32_t type, x, y, button, kit_key_code;
  uint32_t virtual_key;
};

TEST(TranslateSdlEvent, TableOfEvents) {
  // Every non-key case expects kit key code 100 and virtual key 0, and so does caps lock. Only
  // left, right and middle buttons are heard, as 1, 2 and 3. A typed euro sign, beyond the 0xFF
  // that e acute's 0xE9 fits within, is expected unheard.
  const std::vector<event_case> cases = {
      {"move", mouse_motion(120, 45), true, 1, 120, 45, 0, 100, 0},
      {"left down", mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20), true, 3, 10, 20, 1, 100, 0},
      {"left up", mouse_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 11, 21), true, 2, 11, 21, 1, 100, 0},
      {"right down", mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 6), true, 3, 5, 6, 2, 100, 0},
      {"right up", mouse_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 7, 8), true, 2, 7, 8, 2, 100, 0},
      {"middle up", mouse_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 1, 2), true, 2, 1, 2, 3, 100, 0},
      {"side button", mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 1, 2), false, 0, 0, 0, 0, 100, 0},
      {"key A down", key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A), true, 6, -1, -1, 0, 25, 'A'},
      {"key A up", key(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A), true, 7, -1, -1, 0, 25, 'A'},
      {"left arrow", key(SDL_KEYDOWN, SDLK_LEFT, SDL_SCANCODE_LEFT), true, 6, -1, -1, 0, 0, 0x25},
      {"down arrow", key(SDL_KEYDOWN, SDLK_DOWN, SDL_SCANCODE_DOWN), true, 6, -1, -1, 0, 2, 0x28},
      {"right shift", key(SDL_KEYDOWN, SDLK_RSHIFT, SDL_SCANCODE_RSHIFT), true, 6, -1, -1, 0, 6, 0x10},
      {"left control up", key(SDL_KEYUP, SDLK_LCTRL, SDL_SCANCODE_LCTRL), true, 7, -1, -1, 0, 9, 0x11},
      {"right alt", key(SDL_KEYDOWN, SDLK_RALT, SDL_SCANCODE_RALT), true, 6, -1, -1, 0, 77, 0x12},
      {"F12", key(SDL_KEYDOWN, SDLK_F12, SDL_SCANCODE_F12), true, 6, -1, -1, 0, 21, 0x7B},
      {"escape", key(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), true, 6, -1, -1, 0, 24, 0x1B},
      {"keypad enter", key(SDL_KEYDOWN, SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER), true, 6, -1, -1, 0, 7, 0x0D},
      {"keypad 7, num lock on", key(SDL_KEYDOWN, SDLK_KP_7, SDL_SCANCODE_KP_7), true, 6, -1, -1, 0, 68, 0x67},
      {"keypad 7, num lock off", key(SDL_KEYDOWN, SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NONE), true, 6, -1, -1, 0, 94,
       0x24},
      {"keypad 5, num lock off", key(SDL_KEYDOWN, SDLK_KP_5, SDL_SCANCODE_KP_5, KMOD_NONE), true, 6, -1, -1, 0, 76,
       0x0C},
      {"keypad period, num lock off", key(SDL_KEYDOWN, SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NONE), true, 6, -1,
       -1, 0, 95, 0x2E},
      {"quote", key(SDL_KEYDOWN, SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE), true, 6, -1, -1, 0, 92, 0xDE},
      {"key without a code", key(SDL_KEYDOWN, SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK), true, 6, -1, -1, 0, 100, 0},
      {"typed e acute", text("\xC3\xA9"), true, 5, -1, -1, 0, 100, 0},
      {"typed euro sign", text("\xE2\x82\xAC"), false, 0, 0, 0, 0, 100, 0},
      {"quit",
       [] {
         SDL_Event e{};
         e.type = SDL_QUIT;
         return e;
       }(),
       false, 0, 0, 0, 0, 100, 0},
  };
  for (const event_case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::window_event out;
    out.type = 99;  // must be overwritten either way
    ASSERT_EQ(kit::translate_sdl_event(c.event, out), c.heard);
    EXPECT_EQ(out.type, c.type);
    // Key and character records carry the mouse position of the moment; -1 skips the check.
    if (c.x >= 0) {
      EXPECT_EQ(out.x, c.x);
    }
    if (c.y >= 0) {
      EXPECT_EQ(out.y, c.y);
    }
    EXPECT_EQ(out.button, c.button);
    EXPECT_EQ(out.kit_key_code, c.kit_key_code);
    EXPECT_EQ(out.virtual_key, c.virtual_key);
    // message carries the SDL event type on a heard record and 0 otherwise.
    EXPECT_EQ(out.message, c.heard ? c.event.type : 0u);
  }
}

TEST(TranslateSdlEvent, MouseRecordsPackTheirPosition) {
  kit::window_event out;
  ASSERT_TRUE(kit::translate_sdl_event(mouse_motion(300, 7), out));
  // x fills the low 16 bits and y the high 16, so 300 | 7 << 16 is 459052.
  EXPECT_EQ(static_cast<uint32_t>(out.message_param), 300u | (7u << 16));
}

TEST(TranslateSdlEvent, KeyRecordsCarryScancodeRepeatAndRelease) {
  kit::window_event out;
  ASSERT_TRUE(kit::translate_sdl_event(key(SDL_KEYDOWN, SDLK_b, SDL_SCANCODE_B), out));
  EXPECT_EQ(out.character, SDL_SCANCODE_B);
  // The low bits hold 1, the scancode sits from bit 16 (SDL_SCANCODE_B is 5, giving 0x50001), and
  // the modifiers-given flag is added. character holds the scancode, not the key's letter.
  EXPECT_EQ(static_cast<uint32_t>(out.message_param),
            1u | (uint32_t{SDL_SCANCODE_B} << 16) | kit::key_param_modifiers_given);

  // A repeat of 1 sets bit 30 but leaves bit 31 clear.
  ASSERT_TRUE(kit::translate_sdl_event(key(SDL_KEYDOWN, SDLK_b, SDL_SCANCODE_B, KMOD_NUM, 1), out));
  EXPECT_EQ(out.type, 6) << "an auto-repeat is another key press";
  EXPECT_NE(static_cast<uint32_t>(out.message_param) & (1u << 30), 0u);
  EXPECT_EQ(static_cast<uint32_t>(out.message_param) & (1u << 31), 0u);

  ASSERT_TRUE(kit::translate_sdl_event(key(SDL_KEYUP, SDLK_b, SDL_SCANCODE_B), out));
  // A release sets both bit 30 and bit 31, so shifting right by 30 leaves 3.
  EXPECT_EQ(static_cast<uint32_t>(out.message_param) >> 30, 3u);
}

// The modifiers as they stood at the key's own event, whatever the keyboard says later.
TEST(TranslateSdlEvent, KeyRecordsCarryTheModifiersOfTheirOwnEvent) {
  // Either side of a modifier sets the same bit, num lock sets none, and the modifiers-given flag
  // is set even when no modifier bit is.
  struct mod_case {
    uint16_t mod;
    uint32_t bits;
  } cases[] = {
      {KMOD_NUM, 0},
      {KMOD_LSHIFT, kit::key_param_shift},
      {KMOD_RSHIFT | KMOD_NUM, kit::key_param_shift},
      {KMOD_LCTRL, kit::key_param_control},
      {KMOD_RALT, kit::key_param_alt},
      {KMOD_LSHIFT | KMOD_RCTRL, kit::key_param_shift | kit::key_param_control},
  };
  const uint32_t all = kit::key_param_shift | kit::key_param_control | kit::key_param_alt;
  for (const mod_case& c : cases) {
    SCOPED_TRACE(c.mod);
    kit::window_event out;
    ASSERT_TRUE(kit::translate_sdl_event(key(SDL_KEYDOWN, SDLK_t, SDL_SCANCODE_T, c.mod), out));
    const uint32_t param = static_cast<uint32_t>(out.message_param);
    EXPECT_NE(param & kit::key_param_modifiers_given, 0u);
    EXPECT_EQ(param & all, c.bits);
    // SDL_SCANCODE_T is 23; the mask keeps bits 16 to 23, so a modifier bit landing there would
    // change it.
    EXPECT_EQ((param >> 16) & 0xFF, uint32_t{SDL_SCANCODE_T}) << "the scancode byte stays whole";
  }
}

TEST(TranslateSdlEvent, WheelGivesNotchesOf120) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = 1;
  e.wheel.mouseX = 40;
  e.wheel.mouseY = 50;
  kit::window_event out;
  ASSERT_TRUE(kit::translate_sdl_event(e, out));
  EXPECT_EQ(out.type, 11);
  EXPECT_EQ(out.wheel_delta, 120);
  EXPECT_EQ(out.x, 40);
  EXPECT_EQ(out.y, 50);

  e.wheel.y = 2;
  e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  ASSERT_TRUE(kit::translate_sdl_event(e, out));
  // A flipped wheel negates the delta: two notches give -240, held in the 16-bit field as 65296.
  EXPECT_EQ(out.wheel_delta, static_cast<uint16_t>(-240));

  // Sideways only, or less than a notch: no record, rather than one of delta 0.
  e.wheel.y = 0;
  e.wheel.x = 1;
  e.wheel.preciseY = 0.25f;
  // Only whole notches on y count: x is ignored, preciseY of 0.25 with y at 0 gives nothing, and
  // the false return still leaves type at 0.
  EXPECT_FALSE(kit::translate_sdl_event(e, out));
  EXPECT_EQ(out.type, 0);
}

TEST(TranslateSdlEvent, TypedCharacters) {
  kit::window_event out;
  ASSERT_TRUE(kit::translate_sdl_event(text("q"), out));
  EXPECT_EQ(out.character, 'q');
  ASSERT_TRUE(kit::translate_sdl_event(text("\xC3\xA9"), out));
  // The two UTF-8 bytes decode to the one character 0xE9, not to their first byte.
  EXPECT_EQ(out.character, 0xE9);
  EXPECT_FALSE(kit::translate_sdl_event(text(""), out));
  EXPECT_FALSE(kit::translate_sdl_event(text("\xC3"), out)) << "a cut sequence is no character";
}

}  // namespace
