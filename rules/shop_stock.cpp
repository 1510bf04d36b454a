/*
 * Builds the first stock of each shop from a template row: either the fixed table built at compile
 * time or, for a row that table leaves empty, the campaign's shop file read at stocking. Template
 * values are count x 1000 + type or, below 1000, an unlimited type. init_shop_stocks turns them
 * into the party record's stock form and sets the word after the entries, so a shop is stocked
 * once.
 */
#include "rules/shop_stock.h"

#include <array>
#include <cstdio>

#include "world/message_log.h"
#include "world/files.h"
#include "world/party_record.h"

namespace {

// Unlimited in the stock form: 28000 + type, whose thousands pass the 20-unit limit that selling
// checks.
constexpr int16_t unlimited_base = 28000;
constexpr int16_t count_unit = 1000;
constexpr int stocked_flag = shop_stock_entries;  // the word after the 75 entries

using template_row = std::array<int16_t, shop_template_values>;
using template_table = std::array<template_row, num_shops>;

// A row of the values given, -1 after them.
template <std::size_t N>
constexpr template_row make_row(const int16_t (&values)[N]) {
  static_assert(N <= shop_template_values);
  template_row row{};
  for (int16_t& v : row) v = -1;
  for (std::size_t i = 0; i < N; ++i) row[i] = values[i];
  return row;
}

// Every row empty (-1 throughout, so never stocked) but those filled here.
constexpr template_table make_templates() {
  template_table t{};
  for (template_row& row : t) row = make_row({-1});
  t[0] = make_row({15, 16, 2014, 20, 1021, 2110, 1111, 2165, 1166, 197, 220, 238, 2351, 2361, 2377, 1385});
  t[3] = make_row({402, 490, 510, 519, 514, 515, 516});
  return t;
}

constexpr template_table templates = make_templates();

// The rows the campaign's shop file gives, -1 throughout until it is read.
template_table campaign_templates = [] {
  template_table t{};
  for (template_row& row : t) row.fill(-1);
  return t;
}();

// Accepts any negative value, types 0-599 and counts 0-20: 15 (unlimited type 15) and 20599 pass,
// while 21005 does not.
bool template_value_ok(int16_t v) {
  if (v < 0) return true;
  const int type = v % count_unit, count = v / count_unit;
  return type < 600 && count <= 20;
}

}  // namespace

void load_shop_templates() {
  // Reset first, so a missing or short file leaves every campaign row empty.
  for (template_row& row : campaign_templates) row.fill(-1);
  file_handle f = open_file(shop_file_name, 1, true);
  if (!f) return;
  static int16_t values[num_shops * shop_template_values];
  const bool read = read_file_bytes(f, sizeof values, values) == 0;
  close_file(f);
  if (!read) {
    add_log_line("Error: The shop file is too short.", log_kind_red);
    return;
  }
  for (int s = 0; s < num_shops; ++s)
    for (int i = 0; i < shop_template_values; ++i) {
      const int16_t v = values[s * shop_template_values + i];
      if (template_value_ok(v)) {
        campaign_templates[s][i] = v;
      } else {
        char line[80];
        std::snprintf(line, sizeof line, "Error: Bad stock value %d for shop %d.", v, s);
        add_log_line(line, log_kind_red);
      }
    }
}

int16_t shop_template_value(int shop, int i) {
  if (shop < 0 || shop >= num_shops || i < 0 || i >= shop_template_values) return -1;
  if (templates[shop][0] >= 0) return templates[shop][i];
  return campaign_templates[shop][i];
}

void init_shop_stocks() {
  load_shop_templates();
  for (int s = 0; s < num_shops; ++s) {
    int16_t* stock = party.shop_stock[s];
    // Skipped when the first entry is in use, the stocked word is 0 or more, or the template row
    // is empty.
    if (stock[0] >= 0 || stock[stocked_flag] >= 0 || shop_template_value(s, 0) < 0) continue;
    for (int i = 0; i < shop_template_values; ++i) {
      // Example: 2014 (two of type 14) becomes 1014, and 15 (unlimited type 15) becomes 28015.
      const int16_t v = shop_template_value(s, i);
      if (v < 0)
        stock[i] = -1;
      else if (v < count_unit)
        stock[i] = static_cast<int16_t>(v + unlimited_base);
      else
        stock[i] = static_cast<int16_t>(v - count_unit);
    }
    stock[stocked_flag] = 1;
  }
}
