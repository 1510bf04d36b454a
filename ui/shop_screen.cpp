// The shop screen (see ui/shop_screen.h).
#include "ui/shop_screen.h"

#include "ui/talk_screen.h"

#include <algorithm>
#include <cstdio>

#include "kit/picture.h"
#include "render/draw.h"
#include "render/object_drawing.h"
#include "world/sound.h"
#include "render/text.h"
#include "world/char_slots.h"
#include "rules/main_loop.h"
#include "rules/shop_stock.h"
#include "ui/inventory_screen.h"
#include "world/message_log.h"
#include "rules/selection.h"
#include "ui/screen_buttons.h"
#include "ui/screen_layout.h"
#include "ui/widgets.h"
#include "ui/windows.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/equipment.h"
#include "world/party_record.h"
#include "world/blockage.h"
#include "world/scroll_bar.h"
#include "world/tile_maps.h"
#include "world/utilities.h"

// Kept from begin_shop_mode until the next shop opens; close_shop_screen returns ui_mode to
// shop_return_mode.
int16_t shop_return_mode = ui_mode_idle;
int16_t shop_number = -1;
int16_t shop_cost_adjustment = 0;
int16_t shop_buyer = -1;
char shop_name[256] = "";
char shop_description[256] = "";
char shop_message[256] = "";

namespace {

constexpr int16_t window_width = 697;
constexpr int16_t window_height = 586;
// Entries encode (count − 1) × count_unit + type: entry 3042 is type 42 with 4 left.
constexpr int16_t count_unit = 1000;
// Entries from 20000 + type on are unlimited supplies: selling makes them 20000 + type, the
// shop file 28000 + type, and both must stay in the shop for good.
constexpr int16_t first_unlimited_entry = 20000;
// One colour used for every line of text on the screen.
constexpr int16_t text_red = 31, text_green = 29, text_blue = 29;

struct price_level {
  int16_t factor;  // tenths
  const char* name;
};
// Indexed by the cost adjustment 0-6. At adjustment 2 (factor 14), an item worth 50 costs 50 × 14
// / 10 = 70.
constexpr price_level price_levels[7] = {{10, "Extremely Cheap"},    {12, "Very Reasonable"}, {14, "Pretty Average"},
                                         {16, "Slightly Expensive"}, {18, "Expensive"},       {22, "Exorbitant"},
                                         {25, "Utterly Ridiculous"}};

// A fresh item of the entry's type with the type's own charges, every field set.
item_record shop_entry_item(int16_t entry) {
  item_record item;
  construct_item_record(item);
  init_item_of_type(item, shop_entry_type(entry), 0, -1);
  return item;
}

bool shop_in_range(int16_t shop) { return shop >= 0 && shop < num_shops; }

int16_t* this_shop() { return shop_in_range(shop_number) ? party.shop_stock[shop_number] : nullptr; }

// The entry shown in row i, or -1.
int16_t row_entry(int16_t i) {
  const int16_t* stock = this_shop();
  // A negative scroll position counts as 0, and the sum is taken in 32 bits before the bounds
  // check: position 5, row 3 reads stock index 8.
  const int32_t n = int32_t{get_scroll_bar_pos(shop_scroll_bar) < 0 ? 0 : get_scroll_bar_pos(shop_scroll_bar)} + i;
  if (!stock || n < 0 || n >= shop_stock_entries) return -1;
  return stock[n];
}

// Unlike row_entry, no bounds check; buy_row checks the upper bound itself.
int16_t row_index(int16_t i) {
  return static_cast<int16_t>(std::max<int16_t>(0, get_scroll_bar_pos(shop_scroll_bar)) + i);
}

void buy_row(int16_t i) {
  int16_t* stock = this_shop();
  const int16_t n = row_index(i);
  // A click on an empty slot (-1) or past the stock does nothing and leaves the message unchanged.
  if (!stock || n >= shop_stock_entries || stock[n] < 0) return;
  const int16_t entry = stock[n];
  const int32_t price = shop_entry_price(entry, shop_cost_adjustment);
  // Too few coins returns silently; draw_shop_screen shows that case as a dimmed button.
  if (party.coins < price) return;
  if (shop_buyer < 0 || shop_buyer >= creature_slots) return;
  item_record item = shop_entry_item(entry);
  // The item goes into the pack before any coins are taken, so a full pack costs nothing.
  if (!add_item_to_char(creatures[shop_buyer], item)) {
    std::snprintf(shop_message, sizeof shop_message, "Not enough room in pack.");
    return;
  }
  play_sound(14);
  party.coins -= price;
  // A limited entry loses one from its count: 2042 (3 left) becomes 1042 (2 left), and a last one
  // becomes -1. compact_shop_stocks then closes the gap.
  if (!shop_entry_is_unlimited(entry))
    stock[n] = shop_entry_count(entry) == 1 ? int16_t{-1} : static_cast<int16_t>(entry - count_unit);
  std::snprintf(shop_message, sizeof shop_message, "You buy an item.");
  compact_shop_stocks();
}

// The framed box round the rows, 4 pixels out; its stone reaches 6 further, and the scroll bar
// stands outside it.
short_rect rows_box() {
  // Spans from the first row rectangle's top-left to the last one's bottom-right; this assumes the
  // rows run top to bottom.
  return corners(shop_row_rects[0].left - 4, shop_row_rects[0].top - 4, shop_row_rects[shop_visible_rows - 1].right + 4,
                 shop_row_rects[shop_visible_rows - 1].bottom + 4);
}
constexpr int16_t box_frame_outside = 6;

}  // namespace

int16_t shop_entry_type(int16_t entry) { return entry < 0 ? -1 : static_cast<int16_t>(entry % count_unit); }

// Gives 1 for entries 0-999; entries from first_unlimited_entry on give large counts that are
// never shown or lowered.
int16_t shop_entry_count(int16_t entry) { return entry < 0 ? 0 : static_cast<int16_t>(entry / count_unit + 1); }

bool shop_entry_is_unlimited(int16_t entry) { return entry >= first_unlimited_entry; }

// An empty entry or an adjustment outside 0-6 costs 0. The multiply is done in 32 bits before the
// division, so large worths do not overflow 16 bits.
int32_t shop_entry_price(int16_t entry, int16_t adjustment) {
  if (entry < 0 || adjustment < 0 || adjustment > 6) return 0;
  item_record item = shop_entry_item(entry);
  return int32_t{get_item_value(item)} * price_levels[adjustment].factor / 10;
}

const char* shop_price_name(int16_t adjustment) {
  return adjustment >= 0 && adjustment <= 6 ? price_levels[adjustment].name : "";
}

void compact_shop_stocks() {
  // The gaps in every shop are closed, not only this one's, keeping the entries in their order and
  // filling the tail with -1.
  for (int s = 0; s < num_shops; ++s) {
    int16_t* stock = party.shop_stock[s];
    int kept = 0;
    for (int i = 0; i < shop_stock_entries; ++i)
      if (stock[i] >= 0) stock[kept++] = stock[i];
    while (kept < shop_stock_entries) stock[kept++] = -1;
  }
  // After compaction the last filled index plus one is the number of entries, which becomes the
  // scroll bar's count; with no valid shop it is 0.
  int16_t last = -1;
  if (const int16_t* stock = this_shop())
    for (int16_t i = 0; i < shop_stock_entries; ++i)
      if (stock[i] >= 0) last = i;
  set_scroll_bar_count(shop_scroll_bar, static_cast<int16_t>(last + 1));
}

void begin_shop_mode(int16_t return_mode, int16_t shop, int16_t adjustment, int16_t, const char* name,
                     const char* description) {
  if (!shop_in_range(shop)) {
    print_message("Shop Error: Shop out of range called.", 1);
    return;
  }
  if (adjustment < 0 || adjustment > 6) {
    print_message("Shop Error: Shop cost adjustment out of range.", 1);
    return;
  }
  // A missing or inactive selected character is replaced by the first one, which is also selected.
  // With none, shop_buyer stays -1 and buy_row refuses every purchase.
  shop_buyer = get_selected_pc();
  if (shop_buyer < 0 || !char_is_active(shop_buyer)) {
    const int16_t first = get_first_pc();
    clear_selection();
    if (first >= 0) select_char(first);
    shop_buyer = first;
  }
  shop_return_mode = return_mode;
  shop_number = shop;
  shop_cost_adjustment = adjustment;
  std::snprintf(shop_name, sizeof shop_name, "%s", name ? name : "");
  std::snprintf(shop_description, sizeof shop_description, "%s", description ? description : "");
  shop_message[0] = 0;
  init_shop_stocks();
  ui_mode = ui_mode_shop;
  // The window opens before the bar is placed. The bar stands 2 pixels right of the box's stone
  // frame and spans the box height plus that frame above and below.
  open_window(shop_window_kind, window_width, window_height, 0, 0);
  const short_rect box = rows_box();
  place_scroll_bar(shop_scroll_bar, static_cast<int16_t>(box.right + box_frame_outside + 2),
                   static_cast<int16_t>(box.top - box_frame_outside),
                   static_cast<int16_t>(rect_height(box) + 2 * box_frame_outside), 0, shop_visible_rows, 0);
  // Runs after shop_number is set, so the bar counts this shop's entries.
  compact_shop_stocks();
}

void close_shop_screen() {
  // Does nothing unless the shop is open, so a second call cannot overwrite ui_mode.
  if (ui_mode != ui_mode_shop) return;
  ui_mode = shop_return_mode;
  resync_timers();
  close_windows_of_kind(shop_window_kind);
  init_scroll_bar(shop_scroll_bar);
  // The conversation behind the shop ends in the idle world, whatever it was opened from.
  talk_state.return_mode = ui_mode_idle;
}

void click_shop_screen(int16_t x, int16_t y, int16_t code) {
  if (ui_mode != ui_mode_shop) return;
  // Code 100 or a click on the OK button closes the shop.
  if (code == 100 || (code == -1 && point_in_rect(x, y, screen_ok_button_rect))) {
    play_sound(11);
    close_shop_screen();
    return;
  }
  // Every other key code is ignored here.
  if (code != -1) return;
  // The bar lies in window coordinates, as the click does.
  if (click_scroll_bar(shop_scroll_bar, x, y)) return;
  // Only the Buy buttons buy; clicks elsewhere in a row do nothing.
  for (int16_t i = 0; i < shop_visible_rows; ++i)
    if (point_in_rect(x, y, shop_price_rects[i])) {
      buy_row(i);
      return;
    }
}

void draw_shop_screen(int16_t x, int16_t y) {
  // The window's rectangle in screen pixels; the text rectangles below are relative to it.
  const short_rect window = corners(x, y, x + window_width, y + window_height);
  draw_window_background(x, y, 2);
  draw_screen_ok_button(window);
  char text[300];
  const char* buyer = shop_buyer >= 0 && shop_buyer < creature_slots ? creatures[shop_buyer].name : "";
  std::snprintf(text, sizeof text, "Shopping for %s", buyer);
  draw_text_in_window(window, corners(21, 3, 678, 27), text, text_centred, 24, text_red, text_green, text_blue);
  draw_text_in_window(window, corners(30, 60, 290, 86), shop_name, text_wrapped, 24, text_red, text_green, text_blue);
  draw_text_in_window(window, corners(30, 92, 290, 300), shop_description, text_wrapped, 16, text_red, text_green,
                      text_blue);
  draw_border_box(window, rows_box(), 1.0f, 1, 0);
  for (int16_t i = 0; i < shop_visible_rows; ++i) {
    const int16_t entry = row_entry(i);
    // Rows past the last entry are empty after compaction and are skipped.
    if (entry < 0) continue;
    item_record item = shop_entry_item(entry);
    draw_item_in_cell(window, item, shop_icon_rects[i], 1, shop_buyer);
    char name[32];
    get_item_name(item, name, sizeof name);
    draw_text_in_window(window, shop_name_rects[i], name, text_top_left, 12, text_red, text_green, text_blue);
    // The price is worked out again on every draw, so the dimming follows the party's coins at
    // once.
    const int32_t price = shop_entry_price(entry, shop_cost_adjustment);
    std::snprintf(text, sizeof text, "Costs %d.", static_cast<int>(price));
    draw_text_in_window(window, shop_second_line_rects[i], text, text_top_left, 12, text_red, text_green, text_blue);
    // The Buy button: its face dimmed when the party cannot pay.
    draw_text_button(window, shop_price_rects[i], "Buy",
                     party.coins >= price ? button_look::plain : button_look::dimmed);
    // Unlimited entries show no count; a limited one shows it inside the icon, one pixel in from
    // its top-left.
    if (!shop_entry_is_unlimited(entry)) {
      std::snprintf(text, sizeof text, "%d", shop_entry_count(entry));
      const short_rect& icon = shop_icon_rects[i];
      draw_outlined_text_in_window(window, corners(icon.left + 1, icon.top + 1, icon.right, icon.bottom), text,
                                   text_top_left, 9, 0);
    }
  }
  std::snprintf(text, sizeof text, "Prices: %s", shop_price_name(shop_cost_adjustment));
  draw_text_in_window(window, corners(30, 330, 290, 350), text, text_top_left, 16, text_red, text_green, text_blue);
  std::snprintf(text, sizeof text, "Your Coins: %d", static_cast<int>(party.coins));
  draw_text_in_window(window, corners(30, 352, 290, 372), text, text_top_left, 16, text_red, text_green, text_blue);
  draw_text_in_window(window, corners(30, 380, 290, 440), shop_message, text_wrapped, 14, text_red, text_green,
                      text_blue);
  draw_text_in_window(window, corners(30, 450, 290, 530),
                      "Press the Buy button to purchase an item. To have a new character start shopping, select its "
                      "portrait.",
                      text_wrapped, 14, text_red, text_green, text_blue);
  // The bar's rectangles are relative to the window; it draws in window pixels.
  scroll_bar shown_bar = shop_scroll_bar;
  // Only the copy is moved; the stored bar keeps its window-relative rectangles, which
  // click_scroll_bar compares with window-relative clicks.
  offset_rect(shown_bar.bar, x, y);
  offset_rect(shown_bar.up_arrow, x, y);
  offset_rect(shown_bar.down_arrow, x, y);
  draw_scroll_bar(shown_bar);
}
