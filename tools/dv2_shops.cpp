// Builds the shop file of a campaign ("Dv2ShopData.dat") from its JSON source: the stock
// templates of the shops the game's own table leaves open. The file is 100 rows of 25
// little-endian int16 values, row s for shop s: count x 1000 + item type for a limited count, an
// item type below 1000 for an unlimited supply, -1 nothing; a row that starts with -1 is left to
// the game.
//
//   dv2_shops build <shops.json> <Dv2ShopData.dat>
//
// The source: { "shops": [ { "shop": 1, "name": "...", "stock": [ [type, count] or type, ... ] } ] }
// where a bare type is an unlimited supply and a count runs 1-20.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;

constexpr int shops = 100;
constexpr int values_per_shop = 25;
constexpr int item_types = 600;
constexpr int max_count = 20;

struct source_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

int whole(const json& v, const std::string& where) {
  if (!v.is_number_integer()) throw source_error(where + ": a whole number is wanted");
  return v.get<int>();
}

int16_t stock_value(const json& v, const std::string& where) {
  if (v.is_array()) {
    if (v.size() != 2) throw source_error(where + ": [type, count] is wanted");
    const int type = whole(v[0], where), count = whole(v[1], where);
    if (type < 0 || type >= item_types) throw source_error(where + ": item type outside 0-599");
    if (count < 1 || count > max_count) throw source_error(where + ": count outside 1-20");
    return static_cast<int16_t>(count * 1000 + type);
  }
  const int type = whole(v, where);
  if (type < 0 || type >= item_types) throw source_error(where + ": item type outside 0-599");
  return static_cast<int16_t>(type);
}

void build(const std::string& source_path, const std::string& out_path) {
  std::ifstream in(source_path);
  if (!in) throw source_error(source_path + ": cannot be read");
  std::stringstream text;
  text << in.rdbuf();
  json source;
  try {
    source = json::parse(text.str(), nullptr, true, true);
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
  std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw source_error(out_path + ": cannot be written");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || std::string(argv[1]) != "build") {
    std::fprintf(stderr, "usage: dv2_shops build <shops.json> <Dv2ShopData.dat>\n");
    return 2;
  }
  try {
    build(argv[2], argv[3]);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dv2_shops: %s\n", e.what());
    return 1;
  }
}
