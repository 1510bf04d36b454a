// The campaign builder, run as the program it is: sources in, campaign files out, and back.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "support/campaign_files.h"
#include "support/scratch_folder.h"
#include "world/files.h"
#include "script/global_tables.h"
#include "world/zone.h"

namespace fs = std::filesystem;
using test_support::read_text_file;
using test_support::run_campaign_tool;
using test_support::write_text_file;

namespace {

// Joins `count` copies of `row`, each quoted and separated by commas, with no brackets around
// them, so the caller can paste the result inside a JSON list. For example, rows("4*128", 2) gives
// "\"4*128\", \"4*128\"". The default of 128 fills one whole grid, one text per row y.
std::string rows(const std::string& row, int count = 128) {
  std::string s;
  for (int i = 0; i < count; ++i) s += (i ? ", \"" : "\"") + row + "\"";
  return s;
}

// Everything the source can say, written the way an author might (indices left out, odd
// spacing, comments).
std::string rich_source() {
  // Each grid row spells exactly 128 tiles. "1 2 3*120 4 5 6 7 8 9" is 2 + 120 + 6, "0*64 -1
  // 300*63" is 64 + 1 + 63, and "8*2 16*126" is 2 + 126. Indices 599, 199, 119 and 19 reach the
  // last slot of their tables. The two header entries name zones 2 and 3, which lie past the two
  // zones listed.
  return R"({
  // two zones and a header line for a third that the file does not hold
  "zones": [
    { "name": "Old Mill", "position": [3, 4], "travel_group": 2, "header_word": 7,
      "script": "MillZone", "respawn_chance": 25, "script_word": -3,
      "entry_points": [[60, 2], [2, 60], [60, 125], [125, 60]],
      "layers": [
        { "floor": [)" +
         rows("1 2 3*120 4 5 6 7 8 9") + R"(],
          "terrain": [)" +
         rows("0*64 -1 300*63") + R"(],
          "floor_layer": [)" +
         rows("8*2 16*126") + R"(],
          "light": [)" +
         rows("4*128") + R"(],
          "exits": [[0, 60, 0, 68], [-1, -1, -1, -1], [127, 60, 127, 68], [-1, -1, -1, -1]],
          "bounds": [1, 1, 126, 126],
          "named_locs": [[1, 2], [3, 4], [0, 0], [0, 0], [0, 0], [0, 0], [0, 0], [9, 9]],
          "wall_graphic": [3, 4], "wall_coloradj": [1, 2], "ground_graphic": 5, "ground_coloradj": 6,
          "overlay_graphic": [2, 1, 10, 8, 9, 18, 12, 7], "overlay_coloradj": [0, 0, 0, 0, 0, 0, 0, 1],
          "dark": 1, "ambient": [-4, 0, 4],
          "special_rects": [{"rect": [1, 2, 3, 4], "code": 101}, {"index": 119, "rect": [5, 5, 5, 5], "code": 3}],
          "regions": [{"rect": [10, 10, 20, 20], "code": 1}],
          "waypoints": [{"index": 599, "in_use": 1, "tile": [30, 31], "links": [5, -1, -1, -1, -1, -1, -1, -1]}],
          "routes": [{"in_use": 1, "points": [[256, 512], [1024, 512], [-1, 0]]}],
          "texts": [{"at": [5, 6], "text": "A sign: \"Mill\""}],
          "places": [{"index": 19, "at": [40, 41], "name": "Mill pond"}] },
        { "dark": 1 }
      ],
      "items": [{"type": 4, "x": 1000, "y": 1200, "amount": 2, "flags": 5, "enhancement": 9},
                {"index": 599, "type": 8, "layer": 1, "x": 1, "y": 2}],
      "objects": [{"type": 9, "x": 500, "y": 600, "script": "door", "memory": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10],
                   "initial_state": 1}],
      "creatures": [{"index": 199, "type": 20, "x": 3000, "y": 3000, "script": "guard", "attitude_code": 4,
                     "start_items": [7, -1], "item_chances": [50, 100], "event_code": 2, "wander_group": 3,
                     "wander_chance": 40, "copied_value": 6, "facing": 3, "no_respawn": 1, "copied_flag": 1,
                     "group": 12}] },
    { "name": "Cellar" }
  ],
  "header_entries": [{"index": 2, "name": "Not yet built"}, {"name": "Nor this"}]
})";
}

// Each test gets its own scratch folder. at() maps a bare file name into that folder, and run()
// starts the campaign tool with the given arguments, returning its exit code and output.
class CampaignTool : public ::testing::Test {
 protected:
  // Builds the global tables before each test, since the build and the record checks below rely on
  // them.
  void SetUp() override { construct_global_tables(); }
  std::string at(const std::string& name) { return scratch.file(name); }
  test_support::tool_result run(const std::vector<std::string>& args) { return run_campaign_tool(args); }

  test_support::scratch_folder scratch;
};

TEST_F(CampaignTool, SourceToFileToSourceIsTheSame) {
  write_text_file(at("rich.json"), rich_source());
  ASSERT_EQ(run({"build", at("rich.json"), at("one.dat")}).exit_code, 0);
  auto printed = run({"print", at("one.dat"), at("printed.json")});
  ASSERT_EQ(printed.exit_code, 0) << printed.output;
  const std::string source = read_text_file(at("printed.json"));

  // The printed source builds the same file, and that file prints the same source.
  ASSERT_EQ(run({"build", at("printed.json"), at("two.dat")}).exit_code, 0);
  // Comparing the raw bytes of both builds proves the printed source loses nothing the first build
  // stored.
  EXPECT_EQ(read_text_file(at("one.dat")), read_text_file(at("two.dat")));
  auto again = run({"print", at("two.dat")});
  ASSERT_EQ(again.exit_code, 0);
  EXPECT_EQ(again.output, source);

  // Readable: placements on one line each, tile rows one per line, runs shortened.
  EXPECT_NE(source.find("\"items\": [\n"), std::string::npos);
  // The second item sits at slot 599 rather than at the slot after the first item, so the printer
  // must spell out its index.
  EXPECT_NE(source.find("{\"index\": 599, \"type\": 8, \"layer\": 1, \"x\": 1, \"y\": 2}"), std::string::npos);
  EXPECT_NE(source.find("\"1 2 3*120 4 5 6 7 8 9\""), std::string::npos);
  EXPECT_NE(source.find("\"0*64 -1 300*63\""), std::string::npos);
  EXPECT_EQ(source.find("\"Zone Name\""), std::string::npos);  // defaults are left out
}

// A source already in the printer's form, including the written zone_count and the single trailing
// newline, must survive build and print unchanged.
TEST_F(CampaignTool, ACanonicalSourcePrintsBackUnchanged) {
  const std::string source =
      "{\"zone_count\": 2, \"zones\": [{\"name\": \"Mill\", \"script\": \"mill\"}, {\"name\": \"Cellar\"}]}\n";
  write_text_file(at("small.json"), source);
  ASSERT_EQ(run({"build", at("small.json"), at("small.dat")}).exit_code, 0);
  EXPECT_EQ(run({"print", at("small.dat")}).output, source);
}

TEST_F(CampaignTool, EveryValueLandsAtItsOffset) {
  write_text_file(at("rich.json"), rich_source());
  ASSERT_EQ(run({"build", at("rich.json"), at("rich.dat")}).exit_code, 0);
  const std::string bytes = read_text_file(at("rich.dat"));
  // The file is one 4456-byte header followed by one 284652-byte record per listed zone: 4456 + 2
  // × 284652 = 573760. Header entries without a zone add no record.
  ASSERT_EQ(bytes.size(), 4456u + 2u * 284652u);

  // The file is a raw dump of the records, so each record is read back by copying bytes into a
  // heap object.
  auto header = std::make_unique<campaign_header_record>();
  std::memcpy(header.get(), bytes.data(), sizeof *header);
  EXPECT_EQ(header->zone_count, 2);
  EXPECT_STREQ(header->zones[0].name, "Old Mill");
  EXPECT_EQ(header->zones[0].position.y, 4);
  EXPECT_EQ(header->zones[0].travel_group, 2);
  // The source's "header_word" lands in the header's reserved field.
  EXPECT_EQ(header->zones[0].reserved, 7);
  EXPECT_STREQ(header->zones[2].name, "Not yet built");
  EXPECT_STREQ(header->zones[3].name, "Nor this");

  auto z = std::make_unique<zone_record>();
  // The zone record starts right after the header. The cast to void* silences GCC's
  // class-memaccess warning about copying bytes into a class type.
  std::memcpy(static_cast<void*>(z.get()), bytes.data() + 4456, sizeof *z);
  const zone_map& m = z->maps[0];
  EXPECT_STREQ(z->script, "MillZone");
  EXPECT_EQ(z->respawn_chance, 25);
  EXPECT_EQ(z->script_word, -3);
  EXPECT_EQ(z->entry_points[2].y, 125);
  // Row y of a grid lists x = 0..127; the record is [x][y].
  EXPECT_EQ(m.floor[0][77], 1);
  EXPECT_EQ(m.floor[1][77], 2);
  EXPECT_EQ(m.floor[127][5], 9);
  // In row 3, x = 0..63 holds 0, x = 64 holds -1, and x = 65 onward holds 300, so a run and a
  // negative value both land at the right column.
  EXPECT_EQ(m.terrain[64][3], -1);
  EXPECT_EQ(m.terrain[65][3], 300);
  // "8*2" covers x = 0 and 1, so floor_layer[1][0] is still 8.
  EXPECT_EQ(m.floor_layer[1][0], 8);
  EXPECT_EQ(m.light[100][100], 4);
  EXPECT_EQ(m.exit_rects[2].top, 127);
  EXPECT_EQ(m.exit_rects[1].left, -1);
  EXPECT_EQ(m.bounds.right, 126);
  EXPECT_EQ(m.named_locs[7].x, 9);
  EXPECT_EQ(m.wall_graphic[1], 4);
  EXPECT_EQ(m.overlay_graphic[7], 7);
  EXPECT_EQ(m.ambient[0], -4);
  EXPECT_EQ(m.special_codes[0], 101);
  EXPECT_EQ(m.special_rects[119].left, 5);
  // The second special rectangle went to slot 119, so slot 1 keeps the code -1 it was constructed
  // with.
  EXPECT_EQ(m.special_codes[1], -1);
  EXPECT_EQ(m.region_codes[0], 1);
  EXPECT_EQ(m.waypoints[599].links[0], 5);
  // The route lists three points. The -1 given for the third point is stored as is, and the
  // unlisted fourth point reads 0.
  EXPECT_EQ(m.routes[0].points[2].x, -1);
  EXPECT_EQ(m.routes[0].points[3].x, 0);
  EXPECT_STREQ(m.texts[0], "A sign: \"Mill\"");
  // Only text 0 is given, so text 1's location keeps -1.
  EXPECT_EQ(m.text_locs[1].x, -1);
  EXPECT_STREQ(m.place_names[19], "Mill pond");
  EXPECT_EQ(z->maps[1].dark, 1);
  EXPECT_EQ(z->items[0].enhancement, 9);
  EXPECT_EQ(z->items[599].layer, 1);
  EXPECT_EQ(z->objects[0].memory[9], 10);
  EXPECT_EQ(z->objects[0].initial_state, 1);
  const creature_start_record& c = z->creatures[199];
  EXPECT_STREQ(c.script, "guard");
  EXPECT_EQ(c.start_items[0], 7);
  EXPECT_EQ(c.item_chances[0], 50);
  EXPECT_EQ(c.group, 12);
  EXPECT_EQ(c.reserved, -1);  // untouched fields keep their constructed values
  // The only creature went to slot 199, so slot 0 keeps type -1.
  EXPECT_EQ(z->creatures[0].type, -1);
}

// Each case pairs a source with a substring of its message. Error paths name the JSON location,
// with list positions in brackets. 18446744073709551615 is 2^64 − 1: it must be reported as out of
// range rather than wrapped to a small number.
TEST_F(CampaignTool, MistakesInTheSourceAreNamed) {
  const struct {
    const char* source;
    const char* message;
  } cases[] = {
      {R"({"zones": [{"nmae": "Mill"}]})", "zones[0]: unknown key \"nmae\""},
      {R"({"zones": []})", "campaign.zones: expected a list of 1 to 100"},
      {R"({"zones": [{"items": [{"type": 40000}]}]})", "zones[0].items[0].type: 40000 is outside -32768 to 32767"},
      {R"({"zones": [{"items": [{"type": 18446744073709551615}]}]})",
       "zones[0].items[0].type: 18446744073709551615 is outside -32768 to 32767"},
      {R"({"zone_count": 18446744073709551615, "zones": [{}]})",
       "campaign.zone_count: 18446744073709551615 is outside 0 to 100"},
      {R"({"zones": [{"items": [{"index": 600, "type": 1}]}]})", "zones[0].items[0].index: 600 is outside 0 to 599"},
      {R"({"zones": [{"creatures": [{"index": 3}, {"index": 3}]}]})", "zones[0].creatures[1]: index 3 is given twice"},
      {R"({"zones": [{"script": "a_very_long_script_name"}]})", "is longer than 15 characters"},
      {R"({"zones": [{"layers": [{"floor": ["1*128"]}]}]})", "zones[0].layers[0].floor: expected a list of 128"},
      {R"({"zones": [{"layers": [{}, {}, {}]}]})", "zones[0].layers: expected a list of 1 to 2"},
      {R"({"zones": [{"layers": [{"exits": [[0, 0, 0]]}]}]})", "zones[0].layers[0].exits: expected a list of 4"},
      {R"({"zones": [{"entry_points": [[1, 2], [3, 4], [5, 6], [7, "x"]]}]})",
       "zones[0].entry_points[3][1]: expected a whole number"},
      {R"({"zones": [{"name": 5}]})", "zones[0].name: expected a text"},
      {R"({"zones": [{"name": "Mill"})", "parse error"},
      // What the game would misread is refused: places off the map, a layer the zone lacks,
      // codes out of range, reversed rectangles, a header count that differs from the zones.
      {R"({"zones": [{"creatures": [{"type": 3, "x": 32768, "y": 100}]}]})",
       "zones[0]: creature 0: position (32768, 100) is off the map (world units, 0 to 32767)"},
      {R"({"zones": [{"items": [{"type": 3, "x": -1, "y": 100}]}]})",
       "zones[0]: item 0: position (-1, 100) is off the map"},
      {R"({"zones": [{"objects": [{"type": 3, "layer": 2}]}]})", "zones[0]: object 0: layer 2 (a zone has 0 and 1)"},
      {R"({"zones": [{"objects": [{"type": 370}]}]})", "zones[0]: object 0: type 370 lies past the table of 370"},
      {R"({"zones": [{"creatures": [{"type": 3, "attitude_code": 6}]}]})",
       "zones[0]: creature 0: attitude 6 is outside 0 to 5"},
      {R"({"zones": [{"entry_points": [[64, 8], [8, 64], [64, 128], [120, 64]]}]})",
       "zones[0]: entry point 2: (64, 128) is off the map (tiles, 0 to 127)"},
      {R"({"zones": [{"layers": [{"special_rects": [{"rect": [10, 12, 11, 11], "code": 101}]}]}]})",
       "zones[0]: layer 0 special rectangle 0: rectangle [10, 12, 11, 11] is reversed"},
      {R"({"zones": [{"layers": [{"exits": [[0, 0, 3, 128], [-1, -1, -1, -1], [-1, -1, -1, -1], [-1, -1, -1, -1]]}]}]})",
       "zones[0]: layer 0 exit 0: rectangle is off the map (tiles, 0 to 127)"},
      {R"({"zones": [{"layers": [{"bounds": [97, 97, 30, 30]}]}]})",
       "zones[0]: layer 0 bounds: rectangle [97, 97, 30, 30] is reversed"},
      {R"({"zones": [{"layers": [{"bounds": [30, 30, 97, 97]}], "entry_points": [[64, 36], [32, 64], [64, 98], [95, 64]]}]})",
       "zones[0]: entry point 2: (64, 98) lies outside layer 0's bounds [30, 30, 97, 97]: the party cannot be placed "
       "there (\"Couldn't place party when entering zone.\")"},
      {R"({"zone_count": 2, "zones": [{}]})", "campaign.zone_count: 2 differs from the 1 zones listed"},
      // Header lines of zones the file does not hold come after the listed zones.
      {R"({"zones": [{"name": "A"}, {}], "header_entries": [{"index": 1, "name": "B"}]})",
       "campaign.header_entries[0]: index 1 comes before 2"},
      {R"({"zones": [{"name": "A"}], "header_entries": [{"name": "C"}, {"index": 0, "name": "B"}]})",
       "campaign.header_entries[1]: index 0 comes before 1"},
  };
  // Every case reuses bad.json and bad.dat. The build must exit 1, and since the same output path
  // is checked each time, no case may leave a partial file behind.
  for (const auto& c : cases) {
    write_text_file(at("bad.json"), c.source);
    auto r = run({"build", at("bad.json"), at("bad.dat")});
    EXPECT_EQ(r.exit_code, 1) << c.source;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.source << "\n" << r.output;
    EXPECT_FALSE(fs::exists(at("bad.dat"))) << c.source;
  }

  // Rows of the wrong length or with values that do not fit the grid.
  const struct {
    std::string row;
    const char* message;
  } grid_cases[] = {{"1*127", "the row has 127 tiles, not 128"},
                    {"1*129", "more than 128 tiles in the row"},
                    {"1 1*9223372036854775807", "more than 128 tiles in the row"},
                    {"1*99999999999999999999", "more than 128 tiles in the row"},
                    {"256*128", "256 is outside 0 to 255"},
                    {"1*0 1*128", "has no repeat count"},
                    {"x*128", "\"x*128\" is not a tile value"}};
  // The first 127 rows are valid, so every message must name floor[127]. The repeat count
  // 9223372036854775807 is the largest signed 64-bit value, which would overflow the tile total
  // once added to 1. The count 99999999999999999999 does not fit in 64 bits at all. A repeat count
  // of 0 is refused outright.
  for (const auto& g : grid_cases) {
    write_text_file(at("bad.json"),
                    "{\"zones\": [{\"layers\": [{\"floor\": [" + rows("0*128", 127) + ", \"" + g.row + "\"]}]}]}");
    auto r = run({"build", at("bad.json"), at("bad.dat")});
    EXPECT_EQ(r.exit_code, 1) << g.row;
    EXPECT_NE(r.output.find("zones[0].layers[0].floor[127]: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(g.message), std::string::npos) << g.row << "\n" << r.output;
  }
}

TEST_F(CampaignTool, PrintRefusesWhatIsNoCampaignFile) {
  // These sizes are an empty file, one byte short of a header, a header with no zone, and a header
  // plus one byte short of a zone. None of them is a whole number of zone records after the
  // header, so print refuses each.
  for (size_t size : {size_t{0}, size_t{4455}, size_t{4456}, size_t{4456 + 284651}}) {
    write_text_file(at("odd.dat"), std::string(size, '\0'));
    auto r = run({"print", at("odd.dat")});
    EXPECT_EQ(r.exit_code, 1) << size;
  }
  EXPECT_EQ(run({"print", at("missing.dat")}).exit_code, 1);
  // An unknown command exits 2, apart from the 1 given for bad input.
  EXPECT_EQ(run({"frobnicate", "x", "y"}).exit_code, 2);
}

// A file that build would refuse to make, or whose header names zones it does not hold, is still
// printed (that is how it gets mended), but with a warning and a failing exit code.
TEST_F(CampaignTool, PrintWarnsAboutWhatBuildWouldRefuse) {
  // A valid two-zone file is built first, and each case then patches a copy of its bytes.
  write_text_file(at("small.json"), "{\"zones\": [{\"name\": \"Mill\"}, {\"name\": \"Cellar\"}]}\n");
  ASSERT_EQ(run({"build", at("small.json"), at("small.dat")}).exit_code, 0);
  const std::string good = read_text_file(at("small.dat"));
  // Writes the int16 count in the machine's byte order at the header's zone_count offset. The
  // field is read back the same way, so the patch matches how the tool reads it.
  auto with_count = [&](int16_t count) {
    std::string bytes = good;
    std::memcpy(bytes.data() + offsetof(campaign_header_record, zone_count), &count, sizeof count);
    return bytes;
  };
  std::string long_name = good;
  // Fills the first zone's whole name field with 'x', leaving no terminating NUL inside the field.
  std::memset(long_name.data() + offsetof(campaign_header_record, zones), 'x', zone_name_chars);
  const struct {
    const char* what;
    std::string bytes;
    const char* warning;
  } cases[] = {
      {"zone count 101", with_count(101), "campaign.zone_count: 101 is outside 0 to 100"},
      {"zone count -1", with_count(-1), "campaign.zone_count: -1 is outside 0 to 100"},
      {"a name without its end", long_name, "zones[0].name: "},
      {"more zones than held", with_count(3), "the header lists 3 zones, the file holds 2"},
  };
  for (const auto& c : cases) {
    write_text_file(at("odd.dat"), c.bytes);
    auto r = run({"print", at("odd.dat")});
    EXPECT_EQ(r.exit_code, 1) << c.what << "\n" << r.output;
    // Every warning starts with the tool's name, "warning:" and the file's path, followed by the
    // same location-first text that build uses.
    EXPECT_NE(r.output.find("dv2_campaign: warning: " + at("odd.dat") + ": " + c.warning), std::string::npos)
        << c.what << "\n"
        << r.output;
    // A warning still ends in the printed source, which is how a bad file can be edited and
    // rebuilt.
    EXPECT_NE(r.output.find("\"zones\": ["), std::string::npos) << c.what << ": the source is still printed";
  }
  // The unpatched file prints with exit code 0, so the failures above come from the patches alone.
  EXPECT_EQ(run({"print", at("small.dat")}).exit_code, 0);
}

// Tiled writes data row-major, so cell i is x = i % 128, y = i / 128. In the floor grid, column 0
// is gid 0 (empty), cell (3, 1) is gid 6, and every other cell is gid 1. Terrain row 2 holds gid
// 1001 + x, and every other row holds 0.
TEST_F(CampaignTool, TiledMapsGiveTheGrids) {
  // A Tiled map with two tilesets: gid 0 is an empty cell, a gid counts within its tileset.
  std::string floor_data, terrain_data;
  for (int i = 0; i < 128 * 128; ++i) {
    const int x = i % 128, y = i / 128;
    floor_data += (i ? "," : "") + std::to_string(x == 3 && y == 1 ? 6 : (x == 0 ? 0 : 1));
    terrain_data += (i ? "," : "") + std::to_string(y == 2 ? 1001 + x : 0);
  }
  const std::string tiled = R"({"type": "map", "width": 128, "height": 128, "infinite": false,
    "tilesets": [{"firstgid": 1, "source": "floors.tsx"}, {"firstgid": 1001, "source": "walls.tsx"}],
    "layers": [
      {"type": "tilelayer", "name": "floor", "width": 128, "height": 128, "data": [)" +
                            floor_data + R"(]},
      {"type": "tilelayer", "name": "terrain", "width": 128, "height": 128, "data": [)" +
                            terrain_data + R"(]},
      {"type": "objectgroup", "name": "notes", "objects": []}]})";
  write_text_file(at("mill.tmj"), tiled);
  write_text_file(at("tiled.json"), R"({"zones": [{"layers": [{"tiled": "mill.tmj", "dark": 1}]}]})");
  auto r = run({"build", at("tiled.json"), at("tiled.dat")});
  ASSERT_EQ(r.exit_code, 0) << r.output;
  const std::string bytes = read_text_file(at("tiled.dat"));
  auto z = std::make_unique<zone_record>();
  std::memcpy(static_cast<void*>(z.get()), bytes.data() + 4456, sizeof *z);
  // An empty cell (gid 0) becomes tile 0.
  EXPECT_EQ(z->maps[0].floor[0][9], 0);
  EXPECT_EQ(z->maps[0].floor[1][9], 0);  // gid 1 is tile 0 of the first tileset
  // Gid 6 minus firstgid 1 gives tile 5.
  EXPECT_EQ(z->maps[0].floor[3][1], 5);
  // Gid 1008 lies in the second tileset, whose firstgid is 1001, so it becomes tile 7. The
  // objectgroup layer does not stop the build.
  EXPECT_EQ(z->maps[0].terrain[7][2], 7);
  EXPECT_EQ(z->maps[0].terrain[7][3], 0);
  EXPECT_EQ(z->maps[0].dark, 1);

  // A grid given both ways is refused.
  write_text_file(at("both.json"),
                  "{\"zones\": [{\"layers\": [{\"tiled\": \"mill.tmj\", \"floor\": [" + rows("0*128") + "]}]}]}");
  r = run({"build", at("both.json"), at("both.dat")});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.output.find("is also given by the Tiled map"), std::string::npos) << r.output;
}

// Each case writes the map inline as the layer's "tiled" value rather than as a file path, so each
// message follows "zones[0].layers[0]" directly.
TEST_F(CampaignTool, MistakesInATiledMapAreNamed) {
  // Maps edited by hand or by other tools may hold anything where a Tiled map has a number, a
  // text or a list: each is a message, never an abort.
  const std::string layer = R"({"type": "tilelayer", "name": "floor", "width": 128, "height": 128, "data": []})";
  const struct {
    std::string map;
    const char* message;
  } cases[] = {
      {R"({"infinite": 1, "layers": []})", ".tiled.infinite: expected true or false"},
      {R"({"tilesets": true, "layers": []})", ".tiled.tilesets: expected a list"},
      {R"({"tilesets": [7], "layers": []})", ".tiled.tilesets[0]: expected an object"},
      {R"({"tilesets": [{"firstgid": -9223372036854775808}], "layers": []})",
       ".tiled.tilesets[0].firstgid: -9223372036854775808 is outside 1 to 268435455"},
      {R"({"layers": 5})", ".tiled.layers: expected a list"},
      {R"({"layers": [null]})", ".tiled.layers[0]: expected an object"},
      {R"({"layers": [{"type": ["tilelayer"]}]})", ".tiled.layers[0].type: expected a text"},
      {R"({"layers": [{"type": "tilelayer", "name": 3}]})", ".tiled.layers[0].name: expected a text"},
      {R"({"layers": [{"type": "tilelayer", "name": "floor", "width": "128", "height": 128}]})",
       R"(.tiled layer "floor": must be 128 x 128 tiles)"},
      {R"({"layers": [{"type": "tilelayer", "name": "floor", "width": 128}]})",
       R"(.tiled layer "floor": must be 128 x 128 tiles)"},
      {R"({"layers": [)" + layer + "]}", R"(.tiled layer "floor".data: expected a list of 16384)"},
  };
  for (const auto& c : cases) {
    // The map object itself stands where a file name would go.
    write_text_file(at("bad.json"), R"({"zones": [{"layers": [{"tiled": )" + c.map + "}]}]}");
    auto r = run({"build", at("bad.json"), at("bad.dat")});
    EXPECT_EQ(r.exit_code, 1) << c.map << "\n" << r.output;
    EXPECT_NE(r.output.find(std::string("zones[0].layers[0]") + c.message), std::string::npos) << c.map << "\n"
                                                                                               << r.output;
  }
}

// DRUVEL_SOURCE_DIR is the project's source root, passed in by the build. Six zones make 4456 + 6
// × 284652 = 1712368 bytes.
TEST_F(CampaignTool, TheDemoSourceIsWrittenAsThePrinterWritesIt) {
  // The demo campaign's source stays in the printer's own form, so that editing it through
  // the tool and by hand give the same diffs.
  const std::string source_path = std::string(DRUVEL_SOURCE_DIR) + "/data/sources/campaign.json";
  ASSERT_EQ(run({"build", source_path, at("demo.dat")}).exit_code, 0);
  auto printed = run({"print", at("demo.dat")});
  ASSERT_EQ(printed.exit_code, 0);
  // Print must reproduce the checked-in source exactly, comments and layout included, or this test
  // fails.
  EXPECT_EQ(printed.output, read_text_file(source_path));
  EXPECT_EQ(fs::file_size(at("demo.dat")), 4456u + 6u * 284652u);
}

}  // namespace
