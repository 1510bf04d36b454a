#pragma once
// The shop screen (window kind 33, ui_mode 27): buying from one of the 100 shops whose stock
// lives in the party record. Opened by the script procedure begin_shop_mode, usually from a
// conversation, and back to the sub-mode it came from. Selling happens in the inventory
// screen's sell mode.
#include <cstdint>

constexpr int16_t shop_window_kind = 33;
constexpr int16_t shop_visible_rows = 12;
constexpr int16_t shop_unlimited_entry = 28000;

// The screen's state while it is open.
extern int16_t shop_return_mode;
extern int16_t shop_number;
extern int16_t shop_cost_adjustment;
// The party member who buys; a portrait click changes it (ui/widgets.h).
extern int16_t shop_buyer;
extern char shop_name[256];
extern char shop_description[256];
extern char shop_message[256];

// A stock entry's item type and count: (count - 1) x 1000 + type, 28000 + type unlimited (29).
int16_t shop_entry_type(int16_t entry);
int16_t shop_entry_count(int16_t entry);
// Whether the entry is an unlimited supply: 20000 + type and above (20000 + type as selling
// leaves it, 28000 + type as the shop file gives it). Buying never lowers such an entry and
// the screen shows it without a count.
bool shop_entry_is_unlimited(int16_t entry);
// What entry `entry` costs at the adjustment (0-6): the type's worth with its default charges
// times the adjustment's factor in tenths, truncated. Counted in 32 bits.
int32_t shop_entry_price(int16_t entry, int16_t adjustment);
// The adjustment's name after "Prices: "; empty outside 0-6.
const char* shop_price_name(int16_t adjustment);

// Opens the shop (0-99) at the cost adjustment (0-6) with its name and description; the
// fourth number is not used. Out-of-range numbers print the shop error and open nothing.
void begin_shop_mode(int16_t return_mode, int16_t shop, int16_t adjustment, int16_t unused, const char* name,
                     const char* description);
void close_shop_screen();
// Every shop's stock closed up to the front; the scroll bar counts this shop's rows.
void compact_shop_stocks();
// x, y relative to the window; code -1 a mouse click, 100 Escape or Enter (close).
void click_shop_screen(int16_t x, int16_t y, int16_t code);
void draw_shop_screen(int16_t x, int16_t y);
