// The shops file: the campaign's shop templates, read and then stocked into the party's shops
// as a new game's first shop visit does.
#include "fuzz/fuzz_support.h"
#include "rules/shop_stock.h"
#include "world/party_record.h"

std::vector<fuzz::bytes> fuzz_seeds() {
  const fuzz::bytes demo = fuzz::file_contents(fuzz::demo_folder() + shop_file_name);
  return {demo, fuzz::bytes(demo.begin(), demo.begin() + static_cast<long>(demo.size() / 2))};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::begin_input();
  construct_party_record();
  fuzz::put_file(fuzz::data_folder_copy() + shop_file_name, data, size);
  init_shop_stocks();
  for (int shop = 0; shop < 100; ++shop)
    for (int i = 0; i < 25; ++i) shop_template_value(shop, i);
  return 0;
}
