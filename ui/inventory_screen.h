#pragma once
// The inventory screen (window kind 21, ui_mode 10): a party member's equipped slots, scarabs,
// Quick Use slots and pack beside a grid of what lies around the party, in an opened container,
// on the forge or in the junk bag. In sell mode (opened by a script during a shop conversation)
// the same window marks pack items for sale and sells them when it closes.
//
// Every move here takes an item from one place and puts it in exactly one other; a move that
// cannot be finished leaves the item where it was or on the cursor, never nowhere.
#include <cstdint>

#include "render/sprite_cache.h"
#include "world/geometry.h"
#include "world/items.h"

// The item held on the mouse cursor (type -1 none): picked up here and not yet put down. The
// roster boxes, the pointer and the save screen read it too.
extern item_record cursor_item;

// Grid contents: 0 the ground around the party, 1 a container, 2 the forge.
constexpr int16_t inventory_ground = 0;
constexpr int16_t inventory_container = 1;
constexpr int16_t inventory_forge = 2;
constexpr int16_t inventory_window_kind = 21;
constexpr int16_t inventory_window_width = 697;
constexpr int16_t inventory_window_height = 586;
constexpr int16_t inventory_ground_list_size = 800;
constexpr int16_t inventory_max_scroll = 78;

// The screen's state, valid while it is open.
extern int16_t inventory_mode;
extern point inventory_ground_point;
extern int16_t inventory_container_object;
extern int16_t inventory_junk_bag_shown;
extern int16_t inventory_sell_mode;
extern int16_t inventory_sell_shop;
// The creature whose slots are shown; a portrait click changes it (ui/widgets.h).
extern int16_t inventory_shown_char;
extern point inventory_drop_point;
extern int16_t inventory_help_page;
extern int16_t inventory_scroll;
extern int16_t inventory_saved_mode;
extern int16_t inventory_ground_list[inventory_ground_list_size];
extern picture_slot inventory_background_picture;  // graphic 130
extern picture_slot inventory_portrait_picture;    // graphic 420 + role, loaded when drawn

// Opens the screen for the creature with the grid at the world point (x, y): mode 0 the ground,
// 1 the container there, 2 the forge there; sell non-zero sells to `shop`. Nothing opens unless
// the creature is usable and the world interface is idle or the talk screen is open.
void open_inventory_screen(int16_t creature, int32_t x, int32_t y, int16_t mode, int16_t sell, int16_t shop);
// The container or forge object used by creature `slot`: the inventory in mode 1 or 2 at the
// object's position (the rules open it through rules/screen_seam.h).
void open_container_screen(int16_t slot, int16_t object, bool forge);
// Sells the marked items (sell mode), restores ui_mode, resyncs the timers and closes kind 21.
void close_inventory_screen();

// The mode's instruction line (the line itself and its setter for a given text are
// world/notices.h).
void set_inventory_help_line();
// Fills the ground list: the floor items put away in the container (modes 1 and 2) or lying
// near the party in sight (mode 0).
void list_inventory_ground_items();
// The forge: a Runestone and an enhanceable item on the anvil become the enhanced item.
void combine_forge_items();

// x, y relative to the window; code -1 a mouse click, 1 Escape or Enter, 100 + i the key that
// picks grid cell i (0-14).
void click_inventory_screen(int16_t x, int16_t y, int16_t code, bool from_key);
// (x, y) is the window's top-left corner.
void draw_inventory_screen(int16_t x, int16_t y);
// The picture and four paragraphs of a help page in a window.
void draw_four_line_text_box(const short_rect& window, const char* text1, const char* text2, const char* text3,
                             const char* text4, int16_t picture, int16_t dx, int16_t dy);
// Slot 0-54 of the shown creature in its place: icon, amount, sale mark or price, use star and
// the hover description.
void draw_inventory_item(const short_rect& window, int16_t slot);
// The 32-ms interface step: now and then enhanced items of the shown creature sparkle.
void sparkle_enhanced_items();

// The OK button face (graphic 132) at the standard place (622,533)-(668,579) of a window.
void draw_screen_ok_button(const short_rect& window);
extern const short_rect screen_ok_button_rect;
