// The sheet writer, run as the program it is: its sheets lie on the cell grid the drawing code
// reads and load through the sprite cache.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/image.h"
#include "kit/picture.h"
#include "render/sprite_cache.h"
#include "script/definition_files.h"
#include "support/campaign_files.h"
#include "support/scratch_folder.h"
#include "world/definitions.h"
#include "world/files.h"
#include "script/global_tables.h"

namespace {

using run_result = test_support::tool_result;

run_result run_sheet_tool(const std::vector<std::string>& args) { return test_support::run_tool("dv2_sheets", args); }

class SheetTool : public ::testing::Test {
 protected:
  void SetUp() override { construct_global_tables(); }
  void TearDown() override {
    construct_global_tables();
    data_folder.clear();
  }

  run_result write(const std::string& source) {
    test_support::write_text_file(folder_.file("sheets.json"), source);
    return run_sheet_tool({"write", folder_.file("sheets.json"), folder_.path()});
  }
  kit::image_rgba decode(const std::string& relative) {
    kit::image_rgba image;
    std::string error;
    EXPECT_TRUE(kit::decode_image_file(folder_.file(relative), image, error)) << relative << ": " << error;
    return image;
  }
  static std::array<int, 3> at(const kit::image_rgba& image, int x, int y) {
    const uint8_t* p = image.pixels.data() + (static_cast<size_t>(y) * image.width + x) * 4;
    return {p[0], p[1], p[2]};
  }
  // Whether cell (column, row) of a w x h grid holds anything but the white key.
  static bool cell_has_art(const kit::image_rgba& image, int column, int row, int w, int h) {
    for (int y = 1 + row * (h + 1); y <= (row + 1) * (h + 1); ++y)
      for (int x = 1 + column * (w + 1); x <= (column + 1) * (w + 1); ++x)
        if (at(image, x, y) != std::array<int, 3>{255, 255, 255}) return true;
    return false;
  }

  test_support::scratch_folder folder_;
};

constexpr std::array<int, 3> white{255, 255, 255};

TEST_F(SheetTool, SheetsLieOnTheBorderedCellGrid) {
  const run_result r = write(R"({
    "templates": [
      { "template": 0, "cell": [46, 64], "frames": [4, 8, 8, 0, 0, 5], "layout": "facings",
        "shape": "figure" },
      { "template": 1, "cell": [56, 48], "frames": [3], "layout": "facings", "invertible": 1 },
      { "template": 47, "cell": [20, 20], "frames": [11], "layout": "grid8", "shape": "ring" },
      { "template": 20, "cell": [36, 36], "frames": [10, 0, 4], "all_in_one_sheet": 1,
        "shape": "box" },
      { "template": 97, "cell": [118, 80], "frames": [6], "shape": "diamond" }
    ] })");
  ASSERT_EQ(r.exit_code, 0) << r.output;

  struct size_case {
    const char* file;
    int columns, rows, w, h;
  };
  const size_case cases[] = {
      {"Graphics A/G1000.bmp", 4, 8, 46, 64},  // one row per facing
      {"Graphics A/G1001.bmp", 4, 8, 46, 64},  // two-sided: four facings on two rows each
      {"Graphics A/G1002.bmp", 4, 8, 46, 64},  {"Graphics A/G1005.bmp", 5, 8, 46, 64},
      {"Graphics A/G1010.bmp", 3, 5, 56, 48},   // invertible: five facings
      {"Graphics A/G1470.bmp", 8, 2, 20, 20},   // rows of eight
      {"Graphics A/G1200.bmp", 10, 3, 36, 36},  // all in one sheet: sheet s on row s
      {"Graphics A/G1970.bmp", 6, 1, 118, 80},
  };
  for (const size_case& c : cases) {
    const kit::image_rgba image = decode(c.file);
    EXPECT_EQ(image.width, 1 + c.columns * (c.w + 1)) << c.file;
    EXPECT_EQ(image.height, 1 + c.rows * (c.h + 1)) << c.file;
    if (image.width == 0) continue;
    // The grid lines and each cell's outermost ring are the white key; the cells hold art.
    for (int col = 0; col < c.columns; ++col) {
      const int left = col * (c.w + 1);
      EXPECT_EQ(at(image, left, 1 + c.h / 2), white) << c.file << " grid column " << col;
      EXPECT_EQ(at(image, left + 1, 1 + c.h / 2), white) << c.file << " cell ring " << col;
    }
    bool art = false;
    for (int y = 1; y <= c.h && !art; ++y)
      for (int x = 1; x <= c.w && !art; ++x) art = at(image, x, y) != white;
    EXPECT_TRUE(art) << c.file << ": the first cell is empty";
  }
  // Sheets without frames are not written; neither are the sheets of an all-in-one template.
  for (const char* missing : {"Graphics A/G1003.bmp", "Graphics A/G1201.bmp", "Graphics A/G1202.bmp"})
    EXPECT_FALSE(std::filesystem::exists(folder_.file(missing))) << missing;

  // A two-sided sheet splits an odd count as the drawer reads it: columns from J/2 (rounded
  // down) move to the second row, so of five frames the first row holds two and the second three.
  ASSERT_EQ(write(R"({"templates": [{ "template": 2, "cell": [10, 10], "frames": [1, 5],
                                      "layout": "facings" }]})")
                .exit_code,
            0);
  const kit::image_rgba odd = decode("Graphics A/G1021.bmp");
  EXPECT_EQ(odd.width, 1 + 3 * 11);
  for (int row : {0, 6})
    for (int col = 0; col < 3; ++col) {
      EXPECT_EQ(cell_has_art(odd, col, row, 10, 10), col < 2) << "first row " << row << ", column " << col;
      EXPECT_TRUE(cell_has_art(odd, col, row + 1, 10, 10)) << "second row " << row + 1 << ", column " << col;
    }

  // The grid-8 sheet leaves the cells past the last frame empty.
  const kit::image_rgba grid = decode("Graphics A/G1470.bmp");
  for (int y = 22; y < 43; ++y)
    for (int x = 3 * 21; x < 8 * 21; ++x) ASSERT_EQ(at(grid, x, y), white) << x << ", " << y;
}

TEST_F(SheetTool, SheetsLoadThroughTheSpriteCacheWithTheirWhiteKeyed) {
  const run_result r = write(R"({
    "templates": [ { "template": 60, "cell": [30, 40], "frames": [3, 0, 2], "shape": "disc",
                     "colour": [255, 255, 255] } ],
    "pictures": [ { "number": 133, "art": "border" },
                  { "number": 2600, "art": "panel", "size": [40, 20] } ] })");
  ASSERT_EQ(r.exit_code, 0) << r.output;
  data_folder = folder_.path() + "/";
  graphic_templates[60].icon_width = 30;
  graphic_templates[60].icon_height = 40;
  graphic_spec graphic;
  graphic.template_num = 60;
  graphic.sheet = 2;
  const int16_t index = get_sprite(graphic);
  ASSERT_GE(index, 0);
  const kit::picture& sheet = *sprite_cache[index].picture;
  EXPECT_EQ(sheet.width(), 1 + 2 * 31);
  EXPECT_EQ(sheet.height(), 1 + 41);
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(sheet.read_pixels(rgba));
  EXPECT_EQ(rgba[3], 0) << "grid corner keyed";
  // A colour asked as pure white is drawn just below it, so it stays visible.
  const size_t centre = (static_cast<size_t>(1 + 20) * sheet.width() + 1 + 15) * 4;
  EXPECT_EQ(rgba[centre + 3], 255);

  picture_slot border;
  ASSERT_TRUE(load_pict(border, 133));
  EXPECT_GE(border->width(), 466);
  EXPECT_GE(border->height(), 509);
  picture_slot panel;
  ASSERT_TRUE(load_pict(panel, 2600));
  EXPECT_EQ(panel->width(), 40);
  EXPECT_EQ(panel->height(), 20);
}

// The Windows programs' icon: one file of every size Windows asks of a program, each a 32-bit
// bitmap over its one-bit mask (set exactly where the picture is wholly clear), and at every
// size the same shield: clear corners, the red field above the gold block, about as much of
// the square covered.
TEST_F(SheetTool, TheProgramIconHoldsEverySizeOfOneShield) {
  const std::string path = folder_.file("druvel2.ico");
  const run_result r = run_sheet_tool({"icon", path});
  ASSERT_EQ(r.exit_code, 0) << r.output;
  const std::string file = test_support::read_text_file(path);
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
  const auto u16 = [&](size_t at) { return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8); };
  const auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  ASSERT_GE(file.size(), 6u);
  EXPECT_EQ(u16(0), 0u);
  EXPECT_EQ(u16(2), 1u) << "an icon, not a cursor";
  const std::vector<int> sizes = {16, 20, 24, 32, 40, 48, 64, 256};
  ASSERT_EQ(u16(4), sizes.size());
  ASSERT_GE(file.size(), 6 + 16 * sizes.size());

  double largest_cover = 0;
  for (size_t i = sizes.size(); i-- > 0;) {
    const int size = sizes[i];
    SCOPED_TRACE("size " + std::to_string(size));
    const size_t entry = 6 + 16 * i;
    EXPECT_EQ(bytes[entry], size & 0xff);
    EXPECT_EQ(bytes[entry + 1], size & 0xff);
    EXPECT_EQ(u16(entry + 6), 32u);
    const size_t length = u32(entry + 8), at = u32(entry + 12);
    const size_t mask_row = (size + 31) / 32 * 4, pixel_bytes = static_cast<size_t>(size) * size * 4;
    ASSERT_EQ(length, 40 + pixel_bytes + mask_row * size);
    ASSERT_LE(at + length, file.size());
    EXPECT_EQ(u32(at), 40u);
    EXPECT_EQ(u32(at + 4), static_cast<uint32_t>(size));
    EXPECT_EQ(u32(at + 8), static_cast<uint32_t>(2 * size)) << "the picture's height and its mask's";
    EXPECT_EQ(u16(at + 14), 32u);
    EXPECT_EQ(u32(at + 16), 0u) << "uncompressed";

    // Rows are stored from the bottom: (x, y) counts from the top left.
    const auto pixel = [&](int x, int y) {
      return bytes + at + 40 + (static_cast<size_t>(size - 1 - y) * size + x) * 4;
    };
    const auto masked = [&](int x, int y) {
      return (bytes[at + 40 + pixel_bytes + (size - 1 - y) * mask_row + x / 8] >> (7 - x % 8) & 1) != 0;
    };
    double cover = 0;
    int mask_wrong = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        cover += pixel(x, y)[3] / 255.0;
        mask_wrong += masked(x, y) != (pixel(x, y)[3] == 0);
      }
    EXPECT_EQ(mask_wrong, 0);
    cover /= static_cast<double>(size) * size;
    if (size == 256) largest_cover = cover;
    EXPECT_NEAR(cover, largest_cover, 0.05) << "the same shield covers as much of the square at every size";
    for (const auto& [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}})
      EXPECT_EQ(pixel(x, y)[3], 0) << "corner " << x << "," << y;
    // Blue, green, red, alpha: the block's left side is gold, the field above it red.
    const uint8_t* block = pixel(size * 42 / 100, size * 50 / 100);
    EXPECT_EQ(block[3], 255);
    EXPECT_TRUE(block[2] > 150 && block[1] > 100 && block[0] < block[1])
        << "gold: " << +block[2] << "," << +block[1] << "," << +block[0];
    const uint8_t* field = pixel(size / 2, size * 18 / 100);
    EXPECT_EQ(field[3], 255);
    EXPECT_TRUE(field[2] > 90 && field[2] > 2 * field[1])
        << "red: " << +field[2] << "," << +field[1] << "," << +field[0];
  }

  const run_result unwritable = run_sheet_tool({"icon", folder_.file("no such folder/druvel2.ico")});
  EXPECT_EQ(unwritable.exit_code, 1);
  EXPECT_NE(unwritable.output.find("cannot be written"), std::string::npos) << unwritable.output;
}

// The framed box's pieces (graphic 133) hold stone only in their outer 10 pixels: laid 6
// pixels outside a framed rectangle, the frame ends 4 pixels inside it, where the box's fill
// begins, so nothing a screen sets inside its rectangle meets the frame.
TEST_F(SheetTool, TheFramedBoxIsABandFromSixOutsideToFourInside) {
  const run_result r = write(R"({ "pictures": [ { "number": 133, "art": "border" } ] })");
  ASSERT_EQ(r.exit_code, 0) << r.output;
  const kit::image_rgba art = decode("Graphics Core/G133.bmp");
  struct piece {
    int left, top, width, height;
    bool outer_top, outer_bottom, outer_left, outer_right;  // the sides the frame's outside is on
  } pieces[] = {
      {339, 1, 28, 28, true, false, true, false},   {437, 1, 28, 28, true, false, false, true},
      {339, 100, 28, 28, false, true, true, false}, {437, 100, 28, 28, false, true, false, true},
      {339, 30, 16, 68, false, false, true, false}, {449, 30, 16, 68, false, false, false, true},
      {368, 1, 68, 16, true, false, false, false},  {368, 112, 68, 16, false, true, false, false},
  };
  for (const piece& p : pieces)
    for (int v = 0; v < p.height; ++v)
      for (int u = 0; u < p.width; ++u) {
        int depth = 1000;  // from the nearest outer side
        if (p.outer_top) depth = std::min(depth, v);
        if (p.outer_bottom) depth = std::min(depth, p.height - 1 - v);
        if (p.outer_left) depth = std::min(depth, u);
        if (p.outer_right) depth = std::min(depth, p.width - 1 - u);
        const bool stone = at(art, p.left + u, p.top + v) != white;
        ASSERT_EQ(stone, depth < 10) << "piece at (" << p.left << ", " << p.top << "), pixel (" << u << ", " << v
                                     << ")";
      }
}

TEST_F(SheetTool, LightPoolsAndFontPicturesStandOnTheirBlackKey) {
  const run_result r = write(R"({ "pictures": [
    { "number": 135, "art": "light_pools", "colour": [0, 0, 0] },
    { "number": 290, "art": "shape", "size": [20, 20], "shape": "box", "colour": [0, 0, 0] } ] })");
  ASSERT_EQ(r.exit_code, 0) << r.output;
  data_folder = folder_.path() + "/";
  auto alpha_at = [](const kit::picture& pict, const std::vector<uint8_t>& rgba, int x, int y) {
    return rgba[(static_cast<size_t>(y) * pict.width() + x) * 4 + 3];
  };
  std::vector<uint8_t> rgba;
  picture_slot pools;
  ASSERT_TRUE(load_pict(pools, 135));
  ASSERT_TRUE(pools->read_pixels(rgba));
  EXPECT_GE(pools->width(), 400);
  EXPECT_GE(pools->height(), 560);
  // Each pool's centre shows, even drawn in black; around the pools the black is keyed away.
  for (auto [x, y] : {std::pair{40, 40}, {80, 160}, {280, 120}, {160, 400}, {344, 344}, {152, 63}})
    EXPECT_EQ(alpha_at(*pools, rgba, x, y), 255) << x << ", " << y;
  for (auto [x, y] : {std::pair{0, 0}, {2, 2}, {395, 300}, {330, 230}})
    EXPECT_EQ(alpha_at(*pools, rgba, x, y), 0) << x << ", " << y;

  picture_slot font;
  ASSERT_TRUE(load_pict(font, 290));
  ASSERT_TRUE(font->read_pixels(rgba));
  EXPECT_EQ(alpha_at(*font, rgba, 0, 0), 0);
  EXPECT_EQ(alpha_at(*font, rgba, 10, 10), 255);
}

// The built demo folder: every sheet its definition files declare is drawn on the grid of its
// template's cell size, with a cell for each frame (all-in-one templates: sheet s on row s).
TEST_F(SheetTool, TheDemoSheetsFitTheDemoTemplates) {
  data_folder = std::string(DRUVEL_BINARY_DIR) + "/demo/Druvel 2 Files/";
  load_scen_data();
  int checked = 0;
  for (int t = 0; t < num_graphic_templates; ++t) {
    const graphic_template_record& tmpl = graphic_templates[t];
    const int w = tmpl.icon_width, h = tmpl.icon_height;
    if (w <= 0 || h <= 0) continue;
    for (int16_t sheet = 0; sheet < 10; ++sheet) {
      const int frames = tmpl.num_icons[sheet];
      if (frames <= 0) continue;
      const int16_t n = static_cast<int16_t>(1000 + t * 10 + (tmpl.all_in_one_sheet ? 0 : sheet));
      const std::string path = graphic_file_path(n);
      ASSERT_FALSE(path.empty()) << "template " << t << ", sheet " << sheet << ": no G" << n;
      kit::image_rgba image;
      std::string error;
      ASSERT_TRUE(kit::decode_image_file(path, image, error)) << path << ": " << error;
      const int columns = (image.width - 1) / (w + 1), rows = (image.height - 1) / (h + 1);
      EXPECT_EQ((image.width - 1) % (w + 1), 0) << path << ": not on the " << w << "-pixel grid";
      EXPECT_EQ((image.height - 1) % (h + 1), 0) << path << ": not on the " << h << "-pixel grid";
      if (tmpl.all_in_one_sheet) {
        EXPECT_GE(columns, frames) << path << ", row " << sheet;
        EXPECT_GT(rows, sheet) << path;
      } else {
        EXPECT_GE(columns * rows, frames) << path;
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 0) << "the demo defines no templates";
}

// The button bar's faces in the built demo's graphic 132 (cell n at ((n mod 10) x 47 + 1, (n / 10)
// x 47 + 1), 46 x 46): every label stands at the foot of its face, where the bar leaves it clear
// of the weapon or item it draws above, and no word reaches the face's bevelled rim.
TEST_F(SheetTool, TheBarsLabelsStandAtTheFootOfTheirFacesInsideTheRim) {
  kit::image_rgba icons;
  std::string error;
  ASSERT_TRUE(kit::decode_image_file(std::string(DRUVEL_BINARY_DIR) + "/demo/Druvel 2 Files/Graphics Core/G132.bmp",
                                     icons, error))
      << error;
  // The labels' dark outline, which nothing else on the faces is drawn in.
  constexpr std::array<int, 3> outline{24, 18, 12};
  for (int cell : {0, 1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15}) {
    const int left = (cell % 10) * 47 + 1, top = (cell / 10) * 47 + 1;
    int label_top = 46, label_left = 46, label_right = -1;
    for (int y = 0; y < 46; ++y)
      for (int x = 0; x < 46; ++x)
        if (at(icons, left + x, top + y) == outline) {
          label_top = std::min(label_top, y);
          label_left = std::min(label_left, x);
          label_right = std::max(label_right, x);
        }
    ASSERT_GE(label_right, 0) << "cell " << cell << " has no label";
    EXPECT_GE(label_top, 23) << "cell " << cell << ": its label is not at the foot";
    EXPECT_GE(label_left, 2) << "cell " << cell << ": its label reaches the rim";
    EXPECT_LE(label_right, 43) << "cell " << cell << ": its label reaches the rim";
  }
}

TEST_F(SheetTool, BadSourcesAreRefusedWithTheirPlace) {
  struct bad_case {
    const char* source;
    const char* message;
  };
  const bad_case cases[] = {
      {R"({"templates": [{"template": 400, "cell": [4, 4], "frames": [1]}]})",
       "templates[0]: \"template\" must be 0 to 399"},
      {R"({"templates": [{"template": 3, "cell": [4, 4], "frames": [1], "colur": [1, 2, 3]}]})",
       "templates[0]: unknown key \"colur\""},
      {R"({"templates": [{"template": 3, "cell": [0, 4], "frames": [1]}]})",
       "templates[0]: \"cell\" values must be 1 to 1024"},
      {R"({"templates": [{"template": 3, "cell": [4, 4], "frames": [1], "layout": "spiral"}]})",
       "templates[0]: \"layout\" must be strip, facings, grid8, grid4 or directions"},
      {R"({"templates": [{"template": 3, "cell": [48, 48], "pictures": [["coins", "sword"]]}]})",
       "templates[0]: no picture is named \"sword\""},
      {R"({"templates": [{"template": 3, "cell": [8, 8], "frames": [1], "detail": "wand"}]})",
       "templates[0]: \"detail\" must be sword, bow, staff, orb, hammer, hood, cap, apron, lantern or chain"},
      {R"({"templates": [{"template": 3, "cell": [48, 48], "pictures": [[1]]}]})",
       "templates[0]: picture names must be texts"},
      {R"({"pictures": [{"number": 132, "art": "icons", "labels": [["OK", 21]]}]})",
       "pictures[0]: a label is [cell, \"text\", symbol, [r, g, b]]"},
      {R"({"pictures": [{"number": 137, "art": "portraits", "colours": [[1, 2, 3]]}]})",
       "pictures[0]: \"colours\" must list the five classes' colours"},
      {R"({"pictures": [{"number": 5, "art": "panel"}]})", "pictures[0]: \"size\" is missing"},
      {R"({"pictures": [{"number": 5, "art": "border",)", "parse error"},
  };
  for (const bad_case& c : cases) {
    const run_result r = write(c.source);
    EXPECT_EQ(r.exit_code, 1) << c.source;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
  EXPECT_EQ(run_sheet_tool({"write"}).exit_code, 2);
}

}  // namespace

// The title's, loading and story backgrounds are each drawn as two pictures side by side (n on
// the left, n + 1 on the right): where they meet, the pixels on either side of the join match,
// so no seam splits the screen into two tints.
TEST_F(SheetTool, TheDemoBackgroundHalvesJoinWithoutASeam) {
  data_folder = std::string(DRUVEL_BINARY_DIR) + "/demo/Druvel 2 Files/";
  for (int16_t left : {145, 147, 170, 172, 174, 176, 178, 199, 310, 312, 314, 316, 318, 320}) {
    kit::image_rgba a, b;
    std::string error;
    ASSERT_TRUE(kit::decode_image_file(graphic_file_path(left), a, error)) << left << ": " << error;
    ASSERT_TRUE(kit::decode_image_file(graphic_file_path(static_cast<int16_t>(left + 1)), b, error)) << error;
    ASSERT_EQ(a.height, b.height) << left;
    // The mean difference across the join, between the rims at top and bottom.
    double total = 0;
    for (int y = 2; y < a.height - 2; ++y) {
      const auto l = at(a, a.width - 1, y), r = at(b, 0, y);
      for (int k = 0; k < 3; ++k) total += std::abs(l[k] - r[k]);
    }
    EXPECT_LT(total / (3.0 * (a.height - 4)), 6.0) << "G" << left << " | G" << left + 1;
  }
}
