#include "ui/widgets.h"

#include "ui/character_screen.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "kit/picture.h"
#include "render/draw.h"
#include "world/sound.h"
#include "render/text.h"
#include "world/char_slots.h"
#include "rules/main_loop.h"
#include "ui/dialogs.h"
#include "world/creatures.h"
#include "world/blockage.h"
#include "world/pass_clock.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "ui/inventory_screen.h"
#include "ui/screen_layout.h"
#include "ui/shop_screen.h"

picture_slot menu_background_picture;

text_field text_entry_field;
text_field save_name_field;
scroll_bar journal_scroll_bar;
text_field character_name_field;
scroll_bar shop_scroll_bar;

namespace {

constexpr int16_t scroll_click_sound = 16;
constexpr int16_t typing_sound = 15;

// The track between the arrows; empty (never negative) when the bar is too short for one.
short_rect scroll_track(const scroll_bar& s) {
  const int32_t top = s.up_arrow.bottom;
  const int32_t bottom = std::max<int32_t>(top, s.down_arrow.top);
  return corners(s.bar.left, top, s.bar.right, bottom);
}

}  // namespace

// ---- window backgrounds ----------------------------------------------------------------------

void draw_window_background(int16_t x, int16_t y, int16_t style) {
  const short_rect window = corners(x, y, x, y);
  switch (style) {
    case 0: {
      const short_rect art = sized(8, 7, 357, 171);
      draw_graphic_in_window(window, interface_picture(128), sized(48, 47, 357, 171), art, 0, 0, 0);
      short_rect frame = art;
      inset_rect(frame, -4, -4);
      draw_border_box(window, frame, 1.0f, 0, 0);
      break;
    }
    case 1:
      if (!menu_background_picture) load_pict(menu_background_picture, 140);
      draw_graphic_in_window(window, menu_background_picture.get(), sized(0, 0, 440, 467), sized(0, 0, 440, 467), 0, 0,
                             0);
      break;
    case 2:
      draw_graphic_in_window(window, interface_picture(128), sized(1, 1, 697, 586), sized(0, 0, 697, 586), 0, 0, 0);
      break;
    default: break;
  }
}

// ---- the party member a screen works on -----------------------------------------------------

void pick_party_member(int16_t slot) {
  if (slot < 0 || slot >= creature_slots) return;
  const bool usable = char_is_usable(slot);
  const bool character_screen_open = ui_mode_is_character_screen(ui_mode);
  if (character_screen_open && character_screen_mode == 3 && usable) character_screen_char = slot;
  if (is_combat()) return;
  if (usable) shop_buyer = slot;
  if (char_ok(creatures[slot])) choice_dialog_chooser = slot;
  if (char_slot_used(slot)) {
    inventory_shown_char = slot;
    free_pict(inventory_portrait_picture);
  }
}

// ---- scroll bar ------------------------------------------------------------------------------

int16_t scroll_thumb_top(const scroll_bar& s) {
  // The thumb runs from one pixel below the track's top to the track's bottom edge. The range
  // is above 0 whenever the bar is active, the only time a thumb is asked for.
  const int32_t range = std::max<int32_t>(scroll_range(s), 1);
  const short_rect track = scroll_track(s);
  const int32_t travel = std::max<int32_t>(rect_height(track) - (scroll_thumb_height + 1), 0);
  const int32_t pos = std::clamp<int32_t>(s.position, 0, range);
  return static_cast<int16_t>(track.top + travel * pos / range + 1);
}

void draw_scroll_bar(const scroll_bar& s) {
  if (!s.shown) return;
  const kit::picture* art = interface_picture(133);
  const bool active = scroll_bar_active(s);
  const scroll_bar_art& face = active ? scroll_art_active : scroll_art_inactive;
  const short_rect track = scroll_track(s);
  if (rect_height(track) > 0)
    draw_graphic(art, sized(face.track_left, face.top, scroll_bar_width, scroll_art_track_height), track, 0, 0, 0);
  draw_graphic(art, sized(face.up_left, face.top, scroll_bar_width, scroll_arrow_height), s.up_arrow, 0, 0, 0);
  draw_graphic(art, sized(face.down_left, face.top, scroll_bar_width, scroll_arrow_height), s.down_arrow, 0, 0, 0);
  // No thumb on a track too short to hold it.
  if (active && rect_height(track) > scroll_thumb_height)
    draw_graphic(art, sized(scroll_art_thumb_left, scroll_art_thumb_top, scroll_bar_width, scroll_thumb_height),
                 sized(s.bar.left, scroll_thumb_top(s), scroll_bar_width, scroll_thumb_height), 0, 0, 0);
}

bool click_scroll_bar(scroll_bar& s, int16_t x, int16_t y) {
  if (!s.shown || !point_in_rect(x, y, s.bar) || !scroll_bar_active(s)) return false;
  // A page keeps one line of the old view in the new one.
  const int32_t page = s.visible_lines - 1;
  int32_t asked;
  if (point_in_rect(x, y, s.up_arrow)) {
    asked = s.position - 1;
  } else if (point_in_rect(x, y, s.down_arrow)) {
    asked = s.position + 1;
  } else {
    // The click test places the thumb on a slightly longer travel than the drawing does.
    const short_rect track = scroll_track(s);
    const int32_t travel = std::max<int32_t>(rect_height(track) - 9, 0);
    const int32_t thumb_top = track.top + travel * s.position / scroll_range(s);
    asked = y > thumb_top + 4 ? s.position + page : s.position - page;
  }
  if (asked == s.position) return false;
  play_sound(scroll_click_sound);
  set_scroll_bar_pos(s, asked);
  return true;
}

// ---- text field ------------------------------------------------------------------------------

void init_text_field(text_field& f) { f = text_field{}; }

void open_text_field(text_field& f, int16_t owner_value, const short_rect& r, const char* text, int16_t max_length,
                     int16_t size_setting) {
  f.shown = 1;
  f.owner_value = owner_value;
  f.rect = r;
  f.rect.bottom = static_cast<int16_t>(r.top + text_field_height);
  f.max_length = std::clamp<int16_t>(max_length, 0, text_field_capacity - 1);
  f.size_setting = size_setting;
  set_text_field_text(f, text);
}

void set_text_field_text(text_field& f, const char* text) {
  if (text == nullptr) text = "";
  // The max length is held below the buffer by open_text_field; a field set up by hand is held
  // here too, so that the copy can never run past the buffer.
  const int16_t limit = std::clamp<int16_t>(f.max_length, 0, text_field_capacity - 1);
  std::size_t n = 0;
  while (n < static_cast<std::size_t>(limit) && text[n] != '\0') ++n;
  std::memcpy(f.text, text, n);
  f.text[n] = '\0';
  f.length = static_cast<int16_t>(n);
}

void get_text_field_text(const text_field& f, char* out, std::size_t out_size) {
  if (out == nullptr || out_size == 0) return;
  std::snprintf(out, out_size, "%s", f.shown ? f.text : "");
}

int32_t get_text_field_number(const text_field& f) {
  if (!f.shown) return 0;
  const char* p = f.text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > static_cast<int64_t>(INT32_MAX) + 1) value = static_cast<int64_t>(INT32_MAX) + 1;
  }
  if (negative) value = -value;
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

void text_field_backspace(text_field& f) {
  if (!f.shown || f.length < 1) return;
  f.length = std::min<int16_t>(f.length, text_field_capacity - 1);
  f.length = static_cast<int16_t>(f.length - 1);
  f.text[f.length] = '\0';
  play_sound(typing_sound);
}

void text_field_type_char(text_field& f, char c) {
  if (!f.shown || c == '\0') return;
  if (f.digits_only == 1 && (c < '0' || c > '9')) return;
  const int16_t limit = std::clamp<int16_t>(f.max_length, 0, text_field_capacity - 1);
  if (f.length < 0 || f.length >= limit) return;
  f.text[f.length] = c;
  f.length = static_cast<int16_t>(f.length + 1);
  f.text[f.length] = '\0';
  play_sound(typing_sound);
}

void set_text_field_mode(text_field& f, int16_t digits_only) { f.digits_only = digits_only; }

void draw_text_field(const text_field& f) {
  if (!f.shown) return;
  short_rect frame = f.rect;
  inset_rect(frame, -8, -8);
  offset_rect(frame, 0, -3);
  draw_border_box(short_rect{}, frame, 1.0f, 1, 0);
  static_assert(text_field_frame_margin == 8 + 6, "the frame and its border lie this far outside the field");
  // The cursor blinks with the interface phase. Composed in the text drawer's buffer size, so
  // that the longest field is cut at its end rather than refused as too long to draw.
  char shown[text_buffer_size];
  std::snprintf(shown, sizeof shown, ui_phase < 128 ? " %s_" : " %s", f.text);
  draw_text(f.rect, shown, text_top_left, text_field_text_size, 31, 29, 29);
}

void construct_widget_tables() {
  init_text_field(text_entry_field);
  init_text_field(save_name_field);
  init_scroll_bar(journal_scroll_bar);
  init_text_field(character_name_field);
  init_scroll_bar(shop_scroll_bar);
  free_pict(menu_background_picture);
}
