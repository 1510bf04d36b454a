#pragma once
// The pieces every screen and dialog shares: the standard window backgrounds, the vertical
// scroll bar and the one-line text field. Each bar and field is a global owned by the screen
// that uses it; these functions work on whichever one they are handed.
#include <cstddef>
#include <cstdint>

#include "render/sprite_cache.h"
#include "world/geometry.h"
#include "world/scroll_bar.h"

// ---- window backgrounds ----------------------------------------------------------------------

// Style 0: the small-dialog panel (graphic 128, 357 x 171 from (48, 47)) at (8, 7) of the window
// inside a frame 4 px out; style 1: the menu background (graphic 140, 440 x 467) at the
// window's corner; style 2: graphic 128's 697 x 586 part from (1, 1) over the whole window.
// Other styles draw nothing.
void draw_window_background(int16_t x, int16_t y, int16_t style);
// Graphic 140, loaded by the first style-1 background (or by the title screen) and kept.
extern picture_slot menu_background_picture;

// A party portrait was clicked: the open character screen in view mode shows a usable
// creature; outside combat a usable creature becomes the shop's buyer, a valid one the choice
// dialog's chooser, and one whose slot is in use the inventory screen's shown creature (its
// portrait reloads). In combat only the character screen follows.
void pick_party_member(int16_t slot);

// ---- scroll bar ------------------------------------------------------------------------------

constexpr int16_t scroll_thumb_height = 10;

// The thumb's top as drawn; meaningful only for an active bar.
int16_t scroll_thumb_top(const scroll_bar& s);

// Shown bars only: the arrows and track in their faces from graphic 133, and the thumb when
// the bar is active.
void draw_scroll_bar(const scroll_bar& s);
// A click at screen point (x, y). Only a shown, active bar under the point: the up arrow asks
// for one line back, the down arrow one on, the track below the thumb a page on, elsewhere in
// the track a page back. When the asked position differs from the current one, sound 16
// plays, the position is set (clamped) and the answer is true, so an arrow clicked at its end
// still sounds and is still taken.
bool click_scroll_bar(scroll_bar& s, int16_t x, int16_t y);

// Cells of graphic 133 (left, top; each 14 px wide): the arrows 14 px high, the track 60 px
// high (stretched over the track), the thumb 10 px high. They lie right of the roster's
// selection overlay at (42, 1)-(130, 89), which must not show pieces of a scroll bar.
struct scroll_bar_art {
  int16_t up_left, down_left, track_left, top;
};
constexpr scroll_bar_art scroll_art_active{141, 156, 201, 1};
constexpr scroll_bar_art scroll_art_inactive{171, 186, 216, 1};
constexpr int16_t scroll_art_track_height = 60;
constexpr int16_t scroll_art_thumb_left = 231;
constexpr int16_t scroll_art_thumb_top = 1;

// ---- text field ------------------------------------------------------------------------------

constexpr int text_field_capacity = 512;  // the text with its NUL
constexpr int16_t text_field_height = 28;
constexpr int16_t text_field_text_size = 14;
// How far a text field's drawn frame (border included) reaches outside its rectangle, before the
// frame is raised by text_field_frame_raise; labels beside a field keep out of this.
constexpr int16_t text_field_frame_margin = 14;
constexpr int16_t text_field_frame_raise = 3;

struct text_field {
  uint8_t shown = 0;
  char text[text_field_capacity] = {};
  short_rect rect{};          // where it is drawn; 28 px high
  int16_t length = 0;         // characters in the text
  int16_t size_setting = 12;  // stored; the text is drawn in size 14
  int16_t max_length = 0;     // most characters accepted (at most 511)
  int16_t digits_only = 0;    // 1 accepts only '0'-'9'
  int16_t owner_value = 0;    // a value given on opening and kept
};

// Hidden, rect cleared, empty text, size setting 12, max length 0, digits only 0.
void init_text_field(text_field& f);
// Shows the field at r (its bottom 28 px below its top), keeping the owner value, and sets the
// text. The max length is held to 0 .. 511, what the text buffer holds.
void open_text_field(text_field& f, int16_t owner_value, const short_rect& r, const char* text, int16_t max_length,
                     int16_t size_setting);
// The text cut to its first max-length characters; the length counted again.
void set_text_field_text(text_field& f, const char* text);
// The text into out (out_size bytes with the NUL, cut to fit); empty when hidden.
void get_text_field_text(const text_field& f, char* out, std::size_t out_size);
// The number at the start of the text as the C library reads one (spaces, a sign, digits),
// held to the int32 range; 0 when hidden or when the text starts with no number.
int32_t get_text_field_number(const text_field& f);
// Shown fields with a character only: the last one goes and sound 15 plays.
void text_field_backspace(text_field& f);
// Shown fields only; in digits-only mode anything but '0'-'9' is ignored, and a NUL never goes
// in. Below the max length the character is appended and sound 15 plays.
void text_field_type_char(text_field& f, char c);
void set_text_field_mode(text_field& f, int16_t digits_only);
// Shown fields only: the framed box around the rectangle grown by 8 and raised 3, the text with
// a cursor that blinks with the interface phase, in size 14.
void draw_text_field(const text_field& f);

// ---- the screens' bars and fields ------------------------------------------------------------
// Constructed at the start of the run with the widgets; each belongs to the screen named. The
// message log's bar lives with the log.
extern text_field text_entry_field;      // the text-entry dialog
extern text_field save_name_field;       // the save and load screen
extern scroll_bar journal_scroll_bar;    // the journal list
extern text_field character_name_field;  // the new character's name
extern scroll_bar shop_scroll_bar;       // the shop list

// Start-of-run state: every field and bar above in its initial state, graphic 140 freed.
void construct_widget_tables();
