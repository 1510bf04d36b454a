#include "kit/event_translate.h"

#include "kit/keys.h"

namespace kit {

namespace {

int32_t packed_position(int32_t x, int32_t y) {
  uint32_t packed = (static_cast<uint32_t>(x) & 0xFFFFu) | (static_cast<uint32_t>(y) << 16);
  return static_cast<int32_t>(packed);
}

// 1 left, 2 right, 3 middle; 0 for the side buttons, which the game never heard of.
int32_t game_button(uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 3;
    default: return 0;
  }
}

// With Num Lock off the keypad is a second set of arrows and page keys, and its 5 is Clear,
// as the keyboards the game was made for behave.
SDL_Keycode keypad_without_num_lock(SDL_Keycode key) {
  switch (key) {
    case SDLK_KP_0: return SDLK_INSERT;
    case SDLK_KP_1: return SDLK_END;
    case SDLK_KP_2: return SDLK_DOWN;
    case SDLK_KP_3: return SDLK_PAGEDOWN;
    case SDLK_KP_4: return SDLK_LEFT;
    case SDLK_KP_5: return SDLK_CLEAR;
    case SDLK_KP_6: return SDLK_RIGHT;
    case SDLK_KP_7: return SDLK_HOME;
    case SDLK_KP_8: return SDLK_UP;
    case SDLK_KP_9: return SDLK_PAGEUP;
    case SDLK_KP_PERIOD: return SDLK_DELETE;
    default: return key;
  }
}

// The first character of a UTF-8 text when it lies in Latin-1 (the game's character set);
// -1 otherwise.
int first_latin1_character(const char* text) {
  auto byte0 = static_cast<unsigned char>(text[0]);
  if (byte0 == 0) return -1;
  if (byte0 < 0x80) return byte0;
  // Two-byte sequences C2 80 to C3 BF cover U+0080 to U+00FF.
  auto byte1 = static_cast<unsigned char>(text[1]);
  if ((byte0 == 0xC2 || byte0 == 0xC3) && (byte1 & 0xC0) == 0x80) {
    return ((byte0 & 0x1F) << 6) | (byte1 & 0x3F);
  }
  return -1;
}

void fill_mouse_position(window_event& out) {
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  out.x = x;
  out.y = y;
}

bool translate_key(const SDL_KeyboardEvent& key, window_event& out) {
  bool released = key.type == SDL_KEYUP;
  SDL_Keycode sym = key.keysym.sym;
  if ((key.keysym.mod & KMOD_NUM) == 0) sym = keypad_without_num_lock(sym);
  out.type = released ? event_key_up : event_key_down;
  out.kit_key_code = kit_key_from_sdl_key(sym);
  out.virtual_key = virtual_key_from_kit_key(out.kit_key_code);
  out.character = static_cast<uint8_t>(key.keysym.scancode & 0xFF);
  uint32_t param = 1u | (static_cast<uint32_t>(out.character) << 16);
  param |= key_param_modifiers_given;
  if ((key.keysym.mod & KMOD_SHIFT) != 0) param |= key_param_shift;
  if ((key.keysym.mod & KMOD_CTRL) != 0) param |= key_param_control;
  if ((key.keysym.mod & KMOD_ALT) != 0) param |= key_param_alt;
  if (key.repeat != 0 || released) param |= 1u << 30;
  if (released) param |= 1u << 31;
  out.message_param = static_cast<int32_t>(param);
  fill_mouse_position(out);
  return true;
}

}  // namespace

bool translate_sdl_event(const SDL_Event& e, window_event& out) {
  out = window_event{};
  out.message = e.type;
  switch (e.type) {
    case SDL_MOUSEMOTION:
      out.type = event_mouse_move;
      out.x = e.motion.x;
      out.y = e.motion.y;
      out.message_param = packed_position(out.x, out.y);
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      out.button = game_button(e.button.button);
      if (out.button == 0) break;
      out.type = e.type == SDL_MOUSEBUTTONDOWN ? event_button_down : event_button_up;
      out.x = e.button.x;
      out.y = e.button.y;
      out.message_param = packed_position(out.x, out.y);
      return true;
    case SDL_MOUSEWHEEL: {
      // One notch is 120, positive away from the user, whatever the system's scroll setting.
      int32_t notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      // A sideways turn, or a touchpad's fraction of a notch, turns the game's wheel not at all.
      if (notches == 0) break;
      out.type = event_wheel;
      out.wheel_delta = static_cast<uint16_t>(notches * 120);
      out.x = e.wheel.mouseX;
      out.y = e.wheel.mouseY;
      out.message_param = packed_position(out.x, out.y);
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: return translate_key(e.key, out);
    case SDL_TEXTINPUT: {
      int character = first_latin1_character(e.text.text);
      if (character < 0) break;
      out.type = event_character;
      out.character = static_cast<uint8_t>(character);
      out.message_param = character;
      fill_mouse_position(out);
      return true;
    }
    default: break;
  }
  out = window_event{};
  return false;
}

}  // namespace kit
