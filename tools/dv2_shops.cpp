// Builds the shop file of a campaign ("Dv2ShopData.dat") from its JSON source: the stock
// templates of the shops the game's own table leaves open. The file is 100 rows of 25
// little-endian int16 values, row s for shop s: count x 1000 + item type for a limited count, an
// item type below 1000 for an unlimited supply, -1 nothing; a row that starts with -1 is left to
// the game.
//
//   dv2_shops build <shops.json> <Dv2ShopData.dat> [DATA_FOLDER]
//
// The source: { "shops": [ { "shop": 1, "name": "...", "stock": [ [type, count] or type, ... ] } ] }
// where a bare type is an unlimited supply and a count runs 1-20. Given the campaign's data folder
// (the one whose Scripts folder holds the definition files), every item type stocked must be one
// they define: the game would sell any other as an item named "Unused".
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kit/folders.h"
#include "kit/process.h"
#include "script/definition_files.h"
#include "script/global_tables.h"
#include "world/definitions.h"
#include "world/files.h"
#include "world/message_log.h"

namespace {

using json = nlohmann::json;

constexpr int shops = 100;
constexpr int values_per_shop = 25;
constexpr int max_count = 20;

struct source_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

int whole(const json& v, const std::string& where) {
  if (!v.is_number_integer()) throw source_error(where + ": a whole number is wanted");
  return v.get<int>();
}

// Whether the item types are held to the definitions (a data folder was given).
bool definitions_read = false;

int item_type(const json& v, const std::string& where) {
  const int type = whole(v, where);
  if (type < 0 || type >= num_item_types) throw source_error(where + ": item type outside 0-599");
  if (definitions_read && std::strcmp(item_types[type].name, "Unused") == 0)
    throw source_error(where + ": item type " + std::to_string(type) + " is not defined");
  return type;
}

int16_t stock_value(const json& v, const std::string& where) {
  if (v.is_array()) {
    if (v.size() != 2) throw source_error(where + ": [type, count] is wanted");
    const int type = item_type(v[0], where), count = whole(v[1], where);
    if (count < 1 || count > max_count) throw source_error(where + ": count outside 1-20");
    return static_cast<int16_t>(count * 1000 + type);
  }
  return static_cast<int16_t>(item_type(v, where));
}

// The definitions of a data folder, read as the game reads them; any line the reader logs is a
// failure, since a type it did not read would look undefined.
std::vector<std::string> logged;
void collect_log_line(const char* text, int16_t) { logged.emplace_back(text); }

void read_definitions(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  construct_reading_tables();
  data_folder = folder;
  log_sink = collect_log_line;
  for (const char* name : definition_file_names) {
    logged.clear();
    if (!load_definition_file(name) || !logged.empty())
      throw source_error(folder + "Scripts/" + name + ": " + (logged.empty() ? "cannot be read" : logged.front()));
  }
  definitions_read = true;
}

void build(const std::string& source_path, const std::string& out_path) {
  std::string text;
  if (!kit::read_whole_file(source_path, text)) throw source_error(source_path + ": cannot be read");
  json source;
  try {
    source = json::parse(text, nullptr, true, true);
  } catch (const json::parse_error& e) {
    throw source_error(source_path + ": " + e.what());
  }
  std::vector<int16_t> table(shops * values_per_shop, -1);
  if (!source.contains("shops") || !source.at("shops").is_array())
    throw source_error(source_path + ": no \"shops\" list");
  for (const json& shop : source.at("shops")) {
    const std::string where = source_path + ": shop";
    const int s = whole(shop.value("shop", json()), where);
    if (s < 0 || s >= shops) throw source_error(where + " " + std::to_string(s) + ": outside 0-99");
    const json& stock = shop.value("stock", json::array());
    if (!stock.is_array() || stock.size() > values_per_shop)
      throw source_error(where + " " + std::to_string(s) + ": a stock list of at most 25 is wanted");
    for (size_t i = 0; i < stock.size(); ++i)
      table[s * values_per_shop + i] =
          stock_value(stock[i], where + " " + std::to_string(s) + " entry " + std::to_string(i));
  }
  std::string bytes;
  for (int16_t v : table) {
    const uint16_t u = static_cast<uint16_t>(v);
    bytes.push_back(static_cast<char>(u & 0xff));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  if (!kit::write_whole_file(out_path, bytes.data(), bytes.size()))
    throw source_error(out_path + ": cannot be written");
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = kit::program_arguments(argc, argv);
  if ((args.size() != 4 && args.size() != 5) || args[1] != "build") {
    std::fprintf(stderr, "usage: dv2_shops build <shops.json> <Dv2ShopData.dat> [DATA_FOLDER]\n");
    return 2;
  }
  try {
    if (args.size() == 5) read_definitions(args[4]);
    build(args[2], args[3]);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dv2_shops: %s\n", e.what());
    return 1;
  }
}
