// The shop file builder, run as the program it is: given the campaign's data folder, it holds
// every stocked item type to the definitions, as the game would sell any other as "Unused".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/campaign_files.h"
#include "support/scratch_folder.h"

namespace fs = std::filesystem;
using test_support::read_text_file;
using test_support::run_tool;
using test_support::write_text_file;

namespace {

const std::string demo_hand_folder = std::string(DRUVEL_SOURCE_DIR) + "/data/demo";
const std::string demo_shops = std::string(DRUVEL_SOURCE_DIR) + "/data/sources/shops.json";

TEST(ShopBuilder, StockIsHeldToTheDefinitionsOfTheDataFolderGiven) {
  test_support::scratch_folder scratch;
  const std::string plain = scratch.file("plain.dat"), held = scratch.file("held.dat");
  // The demo's own shops: the same file with the definitions as without them.
  ASSERT_EQ(run_tool("dv2_shops", {"build", demo_shops, plain}).exit_code, 0);
  const test_support::tool_result demo = run_tool("dv2_shops", {"build", demo_shops, held, demo_hand_folder});
  EXPECT_EQ(demo.exit_code, 0) << demo.output;
  EXPECT_EQ(read_text_file(held), read_text_file(plain));

  const struct {
    const char* stock;
    const char* expected;  // after the source's name; empty: built
  } cases[] = {
      {"[5, [10, 3]]", ""},
      {"[599]", ": shop 2 entry 0: item type 599 is not defined\n"},
      {"[5, [598, 2]]", ": shop 2 entry 1: item type 598 is not defined\n"},
      {"[600]", ": shop 2 entry 0: item type outside 0-599\n"},
  };
  for (const auto& c : cases) {
    const std::string source = scratch.file("shops.json"), out = scratch.file("out.dat");
    fs::remove(out);
    write_text_file(source, std::string(R"({"shops": [{"shop": 2, "stock": )") + c.stock + "}]}");
    const test_support::tool_result r = run_tool("dv2_shops", {"build", source, out, demo_hand_folder});
    if (std::string(c.expected).empty()) {
      EXPECT_EQ(r.exit_code, 0) << c.stock << "\n" << r.output;
      EXPECT_TRUE(fs::exists(out)) << c.stock;
    } else {
      EXPECT_EQ(r.exit_code, 1) << c.stock << "\n" << r.output;
      EXPECT_NE(r.output.find("dv2_shops: " + source + c.expected), std::string::npos) << c.stock << "\n" << r.output;
      EXPECT_FALSE(fs::exists(out)) << c.stock;
    }
  }

  // Definitions that cannot be read leave nothing to hold the stock to: the build fails.
  const test_support::tool_result none = run_tool("dv2_shops", {"build", demo_shops, held, scratch.path()});
  EXPECT_EQ(none.exit_code, 1) << none.output;
  EXPECT_NE(none.output.find("Scripts/dv2floorster.txt: Failed to load script text."), std::string::npos)
      << none.output;
}

}  // namespace
