// Graphic files, recolouring and the sprite cache, over a scratch data folder of small sheets
// written by the tests. Pictures keep their pixels until a window takes them, so no window is
// needed here.
#include "render/sprite_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/folders.h"
#include "kit/image.h"
#include "kit/picture.h"
#include "render/draw_list.h"
#include "support/image_files.h"
#include "support/log_lines.h"
#include "support/scratch_folder.h"
#include "world/settings.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/files.h"
#include "script/global_tables.h"
#include "world/map_objects.h"
#include "world/message_log.h"
#include "world/party_record.h"
#include "world/utilities.h"
#include "world/zone.h"

namespace {

using px = std::array<uint8_t, 4>;

// Cycles the given pixels over width x height in row order, four RGBA bytes each. A single pixel
// fills the image; three pixels in a 3 x 1 image appear once each.
kit::image_rgba image_of(int width, int height, const std::vector<px>& pixels) {
  kit::image_rgba image;
  image.width = width;
  image.height = height;
  for (int i = 0; i < width * height; ++i) {
    const px& p = pixels[static_cast<size_t>(i) % pixels.size()];
    image.pixels.insert(image.pixels.end(), p.begin(), p.end());
  }
  return image;
}

// Colour and appearance adjustments default to 0.
graphic_spec spec_of(int16_t tmpl, int16_t sheet, int16_t coloradj = 0, int16_t appearadj = 0) {
  graphic_spec s;
  s.template_num = tmpl;
  s.sheet = sheet;
  s.coloradj = coloradj;
  s.appearadj = appearadj;
  return s;
}

class SpriteCache : public ::testing::Test {
 protected:
  // The data folder is pointed at the scratch folder and given its three graphic folders, so
  // graphic_file_path finds only the files a test writes.
  void SetUp() override {
    construct_global_tables();
    settings.words[sw_graphics_detail] = 0;
    sprite_colour_variants = 1;
    data_folder = folder_.path() + "/";
    for (const char* f : {"Graphics Core", "Graphics A", "Graphics B"})
      std::filesystem::create_directories(folder_.path() + "/" + f);
  }
  // Puts the tables, quality, colour variants and data folder back as SetUp found them.
  void TearDown() override {
    construct_global_tables();
    settings.words[sw_graphics_detail] = 0;
    sprite_colour_variants = 1;
    data_folder.clear();
  }

  // Writes graphic n into its folder under the given file name ending.
  void write_graphic(int n, const kit::image_rgba& image, const std::string& ext = ".bmp",
                     const std::string& name = "") const {
    // The file is named G<n><ext>, for example G1000.bmp. A name given in full replaces it, which
    // lets a test choose the case.
    const std::string file = name.empty() ? "G" + std::to_string(n) + ext : name;
    const std::string path = folder_.path() + "/" + graphic_folder_name(static_cast<int16_t>(n)) + "/" + file;
    // PNG colour type 6 carries alpha, JPEG is written at quality 90, and anything else becomes a
    // 24-bit BMP.
    if (ext == ".png" || ext == ".PNG") {
      test_support::png_spec png;
      png.width = image.width;
      png.height = image.height;
      png.color_type = 6;
      png.rows = image.pixels;
      test_support::write_bytes(path, test_support::png_file(png));
    } else if (ext == ".jpg") {
      test_support::write_bytes(path, test_support::jpeg_file(image, 90));
    } else {
      test_support::write_bytes(path, test_support::bmp_file(image, 24, false));
    }
  }
  void write_sheet(const graphic_spec& s, int size = 4) const {
    // A sheet's graphic number is 1000 + template x 10 + sheet. Template 70, sheet 3 is G1703,
    // filled with one colour.
    write_graphic(1000 + s.template_num * 10 + s.sheet, image_of(size, size, {{10, 20, 30, 255}}));
  }

  // Puts a cache entry in place without a file, as a load would leave it.
  static void place_entry(int index, const graphic_spec& key, bool used) {
    // A 1 x 1 picture with 10 x 10 cells, enough for lookups and purges.
    sprite_entry& e = sprite_cache[index];
    e.picture = std::make_unique<kit::picture>();
    const uint32_t pixel = 0xff102030u;
    ASSERT_TRUE(e.picture->load_pixels(&pixel, 1, 1));
    e.key = key;
    e.cell_width = e.cell_height = 10;
    // used is the flag the purge reads and clears.
    e.used = used ? 1 : 0;
  }
  // Entries 0 .. count - 1 filled, entry i keyed on template 100 + i (fixed ones on 50-55).
  static void fill_cache(int count) {
    // Entries 0 .. 5 are keyed on the fixed templates 50 .. 55, sheet 0. Entry i beyond them gets
    // template 100 + i / 10 and sheet i % 10, so entry 12 is template 101, sheet 2, and no two
    // keys clash.
    for (int i = 0; i < count; ++i)
      place_entry(
          i, spec_of(static_cast<int16_t>(i < 6 ? 50 + i : 100 + i / 10), static_cast<int16_t>(i < 6 ? 0 : i % 10)),
          true);
    // Only entries below sprite_count are live.
    sprite_count = static_cast<int16_t>(count);
  }
  // Folds a key to one number: template 101, sheet 2 gives 1012.
  static int template_at(int i) { return sprite_cache[i].key.template_num * 10 + sprite_cache[i].key.sheet; }

  test_support::scratch_folder folder_;
};

TEST(Recolouring, StepsRunInTheirOrderAndNeverMakeWhite) {
  struct recolour_case {
    int16_t coloradj;
    px in, out;
  };
  // The rows fit brightening as v x 1.4 capped at 254 and inverting as 254 - v with 255 going to
  // 0. So 0x60 on 100 brightens to 140 and inverts to 114. The grey step is r/4 + g/2 + b/4: 25 +
  // 100 + 10 = 135.
  const recolour_case cases[] = {
      {0x60, {100, 100, 100, 255}, {114, 114, 114, 255}},  // brighten, then invert
      {0x03, {10, 20, 30, 255}, {30, 10, 20, 255}},        // swap r-b, then g-b
      {0x04, {10, 20, 30, 7}, {20, 10, 30, 7}},            // alpha is left alone
      {0x10, {100, 255, 0, 255}, {70, 255, 0, 255}},       // darken keeps a full channel
      {0x20, {255, 255, 254, 255}, {255, 255, 254, 255}},  // brighten caps at 254
      {0x20, {200, 182, 181, 255}, {254, 254, 253, 255}},
      {0x40, {255, 0, 10, 255}, {0, 254, 244, 255}},      // invert: 255 becomes 0
      {0x80, {100, 200, 40, 255}, {135, 135, 135, 255}},  // 25 + 100 + 10
      {0x100, {100, 100, 100, 255}, {140, 100, 100, 255}},
      {0x600, {100, 100, 100, 255}, {100, 140, 140, 255}},
      {0x7ff, {255, 255, 255, 255}, {255, 255, 255, 255}},  // pure white is never touched
      {0x40, {255, 255, 255, 0}, {255, 255, 255, 0}},
  };
  for (const recolour_case& c : cases) {
    px p = c.in;
    recolour_pixels(p.data(), 1, c.coloradj);
    EXPECT_EQ(p, c.out) << "coloradj " << std::hex << c.coloradj;
  }
  // 0x08 is the same grey as 0x80.
  for (px p : {px{1, 2, 3, 255}, px{250, 17, 99, 255}, px{254, 254, 254, 255}}) {
    // 0x08 and 0x80 must agree on dark, mixed and near-white samples.
    px a = p, b = p;
    recolour_pixels(a.data(), 1, 0x08);
    recolour_pixels(b.data(), 1, 0x80);
    EXPECT_EQ(a, b);
  }
}

TEST_F(SpriteCache, RecolouredLoadKeysOnlyTheFilesOwnWhite) {
  // White, near-white and grey, loaded with the brighten step.
  write_graphic(1000, image_of(3, 1, {{255, 255, 255, 255}, {255, 255, 254, 255}, {100, 100, 100, 255}}));
  picture_slot slot;
  ASSERT_TRUE(load_pict_coloradj(slot, 1000, 0x20));
  std::vector<uint8_t> back;
  ASSERT_TRUE(slot->read_pixels(back));
  // The first 12 bytes are the three pixels. Only the file's own white gets alpha 0. Near-white
  // stays opaque because brightening caps at 254, and the grey becomes 140.
  EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.begin() + 12),
            (std::vector<uint8_t>{255, 255, 255, 0, 255, 255, 254, 255, 140, 140, 140, 255}));

  // Inverting cannot make a key either: white stays keyed, the rest opaque.
  picture_slot inverted;
  // Inverting turns the near-white toward black but leaves it opaque, while the white pixel stays
  // keyed.
  ASSERT_TRUE(load_pict_coloradj(inverted, 1000, 0x40));
  ASSERT_TRUE(inverted->read_pixels(back));
  EXPECT_EQ(back[3], 0);
  EXPECT_EQ(back[7], 255);

  // A 32-bit image keeps its own alpha; the font sheets key on black.
  write_graphic(290, image_of(2, 1, {{0, 0, 0, 255}, {40, 50, 60, 128}}), ".png");
  // Graphic 290 is written as an RGBA PNG.
  picture_slot font;
  ASSERT_TRUE(load_pict_coloradj(font, 290, 0x01));
  ASSERT_TRUE(font->read_pixels(back));
  EXPECT_EQ(back[3], 0);
  // 0x01 swaps red and blue, 40, 50, 60 to 60, 50, 40, and the file's alpha of 128 is kept.
  EXPECT_EQ(std::vector<uint8_t>(back.begin() + 4, back.begin() + 8), (std::vector<uint8_t>{60, 50, 40, 128}));
}

TEST_F(SpriteCache, TextureSideIsTheSmallestPowerOfTwoOfAtLeastFour) {
  struct side_case {
    int width, height, side;
  };
  // The larger side is rounded up to a power of two, at least 4: 3 gives 4, and 65 passes 64 so
  // gives 128.
  const side_case cases[] = {{3, 3, 4}, {65, 2, 128}, {64, 64, 64}, {1, 40, 64}};
  int16_t n = 1100;
  for (const side_case& c : cases) {
    write_graphic(n, image_of(c.width, c.height, {{1, 2, 3, 255}}));
    // With or without darkening, the texture side and the picture's rectangle match. The rectangle
    // reports the image's own size, not the texture's.
    for (int16_t coloradj : {0, 0x10}) {
      picture_slot slot;
      ASSERT_TRUE(load_pict_file(slot, n, coloradj));
      EXPECT_EQ(slot->texture_side(), c.side) << c.width << " x " << c.height;
      EXPECT_EQ(get_pict_rect(slot.get()).right, c.width);
      EXPECT_EQ(get_pict_rect(slot.get()).bottom, c.height);
    }
    ++n;
  }
  // A null picture gives an empty rectangle.
  EXPECT_TRUE(rect_is_empty(get_pict_rect(nullptr)));
}

TEST_F(SpriteCache, GraphicFolderFollowsTheNumber) {
  struct folder_case {
    int16_t n;
    const char* folder;
  };
  // Below 1000 the folder is Core, 1000 .. 2499 is A, and 2500 .. 4999 is B; both ends of each
  // band are tested.
  const folder_case cases[] = {{0, "Graphics Core"}, {999, "Graphics Core"}, {1000, "Graphics A"},
                               {2499, "Graphics A"}, {2500, "Graphics B"},   {4999, "Graphics B"}};
  for (const folder_case& c : cases) {
    EXPECT_STREQ(graphic_folder_name(c.n), c.folder) << c.n;
    // The path is empty until the file exists.
    EXPECT_EQ(graphic_file_path(c.n), "") << c.n;
    write_graphic(c.n, image_of(1, 1, {{0, 0, 0, 255}}));
    EXPECT_EQ(graphic_file_path(c.n), folder_.path() + "/" + c.folder + "/G" + std::to_string(c.n) + ".bmp");
  }
  EXPECT_EQ(graphic_file_path(-5), "");
}

TEST_F(SpriteCache, ExtensionsAreTriedBmpThenPngThenJpgWithoutRegardToCase) {
  const kit::image_rgba image = image_of(2, 2, {{9, 9, 9, 255}});
  // Each write adds an extension of higher rank, so the found path moves from .jpg to .png to
  // .bmp.
  write_graphic(1001, image, ".jpg");
  EXPECT_EQ(graphic_file_path(1001), folder_.path() + "/Graphics A/G1001.jpg");
  write_graphic(1001, image, ".png");
  EXPECT_EQ(graphic_file_path(1001), folder_.path() + "/Graphics A/G1001.png");
  write_graphic(1001, image, ".bmp");
  EXPECT_EQ(graphic_file_path(1001), folder_.path() + "/Graphics A/G1001.bmp");

  // The name found opens the file as the player named it: the very name where names differ by
  // case, either spelling where the system's own lookup ignores case (Windows).
  write_graphic(1002, image, ".PNG", "g1002.PNG");
  // A lower-case g with an upper-case extension.
  const std::string found = graphic_file_path(1002);
  auto lower = [](std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
  };
  // Compared lower-cased because on a system that ignores case the found spelling may differ from
  // the one on disk.
  EXPECT_EQ(lower(found), lower(folder_.path() + "/Graphics A/g1002.PNG"));
  EXPECT_TRUE(kit::file_exists(found)) << found;
  picture_slot slot;
  EXPECT_TRUE(load_pict_file(slot, 1002, 0));
}

TEST_F(SpriteCache, LookupIgnoresAppearanceAndMarksTheEntryUsed) {
  // Entry 7 is replaced with an unused key that has colour 0x20.
  fill_cache(8);
  place_entry(7, spec_of(120, 3, 0x20, 0), false);
  // Appearance 5 against 0 still matches, and the find marks the entry used.
  EXPECT_EQ(find_sprite(spec_of(120, 3, 0x20, 5)), 7);
  EXPECT_EQ(sprite_cache[7].used, 1);
  EXPECT_EQ(find_sprite(spec_of(120, 3, 0x10)), -1) << "another colour is another sprite";
  sprite_cache[7].picture.reset();
  // The key still matches, but with no picture the entry is passed over.
  EXPECT_EQ(find_sprite(spec_of(120, 3, 0x20)), -1) << "an entry without a picture is skipped";
}

TEST_F(SpriteCache, PurgeMovesTheLastEntryIntoEachHole) {
  // The purge runs only in a zone mode; title mode is tried at the end.
  game_mode = game_mode_exploring;
  fill_cache(13);
  const int last_key = template_at(12);
  sprite_cache[7].used = 0;
  sprite_cache[12].used = 0;
  // Only 7 and 12 are unused apart from the fixed entry. The last entry, 12, moves into the hole
  // at 7 and is not looked at again this pass, so the count drops by one.
  sprite_cache[2].used = 0;  // fixed sprites are never dropped
  purge_sprite_cache();
  EXPECT_EQ(sprite_count, 12);
  EXPECT_EQ(template_at(7), last_key) << "entry 12 moved into the hole at 7";
  EXPECT_TRUE(sprite_cache[7].picture);
  EXPECT_FALSE(sprite_cache[12].picture);
  EXPECT_TRUE(sprite_cache[2].picture);
  // The purge clears every survivor's flag, so only entries used again outlast the next purge.
  for (int i = 0; i < sprite_count; ++i) EXPECT_EQ(sprite_cache[i].used, 0) << i;

  // Nothing used anything since: entry 7 goes now, but each entry moved into a hole waits for
  // the following purge. Of 6..11, 6, 7 and 8 are dropped and 11, 10 and 9 take their places.
  const int key_9 = template_at(9);
  purge_sprite_cache();
  EXPECT_EQ(sprite_count, 9);
  EXPECT_EQ(template_at(8), key_9);
  purge_sprite_cache();
  EXPECT_EQ(sprite_count, 7);

  // Outside a zone the purge does nothing.
  game_mode = game_mode_title;
  fill_cache(10);
  for (int i = 0; i < 10; ++i) sprite_cache[i].used = 0;
  purge_sprite_cache();
  EXPECT_EQ(sprite_count, 10);
}

TEST_F(SpriteCache, MoreThan214EntriesArePurgedBeforeTheLookup) {
  game_mode = game_mode_exploring;
  // 215 entries, one past the 214 at which lookups purge first.
  fill_cache(215);
  const graphic_spec cached = spec_of(300, 4);
  // The spec is in the cache but unused, so the purge drops it even though the lookup would have
  // found it.
  place_entry(100, cached, false);  // cached, but not used since the last purge
  sprite_cache[50].used = 0;
  const int key_214 = template_at(214), key_213 = template_at(213);
  graphic_templates[300].icon_width = 12;
  graphic_templates[300].icon_height = 9;
  // Template 300's 12 x 9 cells and a written sheet let the reload after the purge succeed.
  write_sheet(cached);

  // 215 - 2 dropped = 213 entries, so the reloaded graphic takes index 213 and the count ends at
  // 214.
  const int16_t index = get_sprite(cached);
  // The purge ran first: 50 and 100 were dropped (214 and 213 moved in), and the graphic was
  // loaded again at the end.
  EXPECT_EQ(template_at(50), key_214);
  EXPECT_EQ(template_at(100), key_213);
  EXPECT_EQ(sprite_count, 214);
  EXPECT_EQ(index, 213);
  EXPECT_EQ(sprite_cache[213].cell_width, 12);
  EXPECT_EQ(sprite_cache[213].cell_height, 9);

  // At 214 there is no purge: a cached graphic is found where it is.
  sprite_cache[60].used = 0;
  // Entry 60 is unused, but with no purge at 214 it is found in place.
  EXPECT_EQ(get_sprite(sprite_cache[60].key), 60);
}

TEST_F(SpriteCache, FullCacheLoadsOnlyWhenThePurgeMakesRoom) {
  write_sheet(spec_of(310, 1));
  // Every entry is filled and used.
  fill_cache(sprite_cache_size);
  game_mode = game_mode_title;  // no purge outside a zone
  EXPECT_FALSE(load_sprite(spec_of(310, 1), 8, 8));
  game_mode = game_mode_exploring;
  sprite_cache[150].used = 0;
  // In a zone the purge frees entry 150. The load goes in the last place, and the count is back at
  // the cache size.
  EXPECT_TRUE(load_sprite(spec_of(310, 1), 8, 8));
  EXPECT_EQ(sprite_count, sprite_cache_size);
  EXPECT_EQ(find_sprite(spec_of(310, 1)), sprite_cache_size - 1);
}

TEST_F(SpriteCache, MinimumQualitySharesOneEntryAcrossColourAdjustments) {
  write_sheet(spec_of(200, 0));
  // Even without files for the fixed templates, the fixed entries hold places 0 .. 5.
  reset_sprite_cache(false);
  // At quality 2 the colour adjustment is dropped, so red and bright requests share one entry
  // keyed on colour 0.
  settings.words[sw_graphics_detail] = 2;
  graphic_spec red = spec_of(200, 0, 0x01, 3);
  const int16_t a = get_sprite(red);
  const int16_t b = get_sprite(spec_of(200, 0, 0x20));
  ASSERT_GE(a, 0);
  EXPECT_EQ(a, b);
  EXPECT_EQ(sprite_cache[a].key.coloradj, 0);
  // The cache zeroes its own copy of the key; the caller's spec keeps its colour and appearance.
  EXPECT_EQ(red.coloradj, 0x01) << "the caller's record is left alone";
  EXPECT_EQ(red.appearadj, 3);

  // The same without colour variants at any quality.
  settings.words[sw_graphics_detail] = 0;
  sprite_colour_variants = 0;
  EXPECT_EQ(get_sprite(spec_of(200, 0, 0x40)), a);
  // Six fixed places plus the one shared entry.
  EXPECT_EQ(sprite_count, 7);
}

TEST_F(SpriteCache, ResetLoadsTheFixedSpritesOnceAndFreesTheRest) {
  // The six fixed templates, at 36 pixels.
  for (int16_t t = 50; t <= 55; ++t) write_sheet(spec_of(t, 0), 36);
  EXPECT_TRUE(reset_sprite_cache(false));
  EXPECT_EQ(sprite_count, 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(sprite_cache[i].picture) << i;
    EXPECT_EQ(sprite_cache[i].key.template_num, 50 + i);
    EXPECT_EQ(sprite_cache[i].cell_width, 36);
    EXPECT_EQ(sprite_cache[i].cell_height, 36);
  }
  // Kept to check that the next reset reuses the same fixed picture.
  const kit::picture* first = sprite_cache[0].picture.get();
  place_entry(6, spec_of(77, 1), true);
  place_entry(7, spec_of(77, 2), true);
  sprite_count = 8;
  // Set so that the reset can be seen to clear it.
  draw_list_overflow = 1;
  reset_sprite_cache(false);
  EXPECT_EQ(sprite_count, 6);
  EXPECT_FALSE(sprite_cache[6].picture);
  EXPECT_FALSE(sprite_cache[7].picture);
  EXPECT_EQ(sprite_cache[0].picture.get(), first) << "the fixed sprites are kept";
  EXPECT_EQ(draw_list_overflow, 0);
}

TEST_F(SpriteCache, FirstLoadPutsTheFixedSpritesInPlaceFirst) {
  write_sheet(spec_of(50, 0), 36);
  write_sheet(spec_of(80, 1));
  graphic_templates[80].icon_width = 4;
  graphic_templates[80].icon_height = 4;
  // With no reset before, the first load fills the six fixed places first, so the sheet lands at
  // 6.
  EXPECT_EQ(get_sprite(spec_of(80, 1)), 6);
  EXPECT_EQ(sprite_count, 7);
  EXPECT_EQ(find_sprite(spec_of(50, 0)), 0);
  EXPECT_EQ(sprite_cache[0].cell_width, 36);
}

// A creature of type `type` in `slot`, standing and usable on the current layer.
void place_creature(int slot, int16_t type) {
  creature_record& c = creatures[slot];
  c.type = type;
  c.slot = static_cast<int16_t>(slot);
  c.presence = 2;
  c.health = 10;
  c.body.layer = party.current_layer;
}

TEST_F(SpriteCache, ResetReloadsThePartySheetsThatHaveFramesAndReportsTheMissing) {
  game_mode = game_mode_exploring;
  party.console_shown = 1;
  // Creature type 3 draws template 70 brightened, so the reloaded entries carry colour 0x20.
  creature_types[3].graphic = spec_of(70, 0, 0x20);
  // Sheets 0, 1, 3, 5 and 9 have frames. Files exist for 0, 1 and 3, so sheet 5 gives the logged
  // error.
  const int16_t frames[10] = {2, 4, 0, 3, 0, 5, 0, 0, 0, 6};
  for (int i = 0; i < 10; ++i) graphic_templates[70].num_icons[i] = frames[i];
  for (int16_t sheet : {0, 1, 3}) write_sheet(spec_of(70, sheet));
  place_creature(0, 3);
  // Three entries beyond the fixed ones, which the reset frees before reloading the party's
  // sheets.
  fill_cache(9);

  EXPECT_TRUE(reset_sprite_cache(true));
  EXPECT_EQ(sprite_count, 9) << "sheets 0, 1 and 3; 2 and 4 have no frames, 9 is never fetched";
  for (int16_t sheet : {0, 1, 3}) EXPECT_GE(find_sprite(spec_of(70, sheet, 0x20)), 6) << sheet;
  EXPECT_EQ(test_support::newest_log_line(), "Error 5: A Graphic (Template 70, Sheet 5) Couldn't Be Loaded.");

  // Off the current layer, or outside a zone, nothing is reloaded.
  creatures[0].body.layer = static_cast<int16_t>(1 - party.current_layer);
  reset_sprite_cache(true);
  EXPECT_EQ(sprite_count, 6);
  creatures[0].body.layer = party.current_layer;
  game_mode = game_mode_title;
  reset_sprite_cache(true);
  EXPECT_EQ(sprite_count, 6);
}

TEST_F(SpriteCache, PurgeKeepsTheSheetsOfCreaturesForTheNextPurge) {
  game_mode = game_mode_exploring;
  // Creature type 4 draws template 71 darkened; creature 20 is of that type on the current layer.
  creature_types[4].graphic = spec_of(71, 0, 0x10);
  place_creature(20, 4);
  fill_cache(6);
  place_entry(6, spec_of(71, 0, 0x10), true);
  place_entry(7, spec_of(71, 2, 0x10), true);
  place_entry(8, spec_of(71, 3, 0x10), true);  // a zone creature keeps only sheets 0-2
  sprite_count = 9;
  purge_sprite_cache();
  // Every entry was used, so nothing goes. The purge then marks creature sheets 0 and 2 used
  // again, but not sheet 3.
  EXPECT_EQ(sprite_count, 9);
  EXPECT_EQ(sprite_cache[6].used, 1);
  EXPECT_EQ(sprite_cache[7].used, 1);
  EXPECT_EQ(sprite_cache[8].used, 0);
  purge_sprite_cache();
  // The second purge drops only sheet 3's entry.
  EXPECT_EQ(sprite_count, 8);
  EXPECT_EQ(find_sprite(spec_of(71, 3, 0x10)), -1);
  EXPECT_GE(find_sprite(spec_of(71, 2, 0x10)), 0);
}

TEST_F(SpriteCache, MissingSheetIsRememberedInsteadOfEmptyingTheCacheEveryFrame) {
  game_mode = game_mode_exploring;
  fill_cache(8);
  // Template 250 has no file, and its graphic is 1000 + 2500 + 2 = 3502, in Graphics B.
  EXPECT_EQ(get_sprite(spec_of(250, 2)), -1);
  EXPECT_EQ(sprite_count, 6) << "the first failure frees the cache and tries again";

  // The second request finds the sheet already known as missing; a colour change does not hide it.
  fill_cache(8);
  EXPECT_EQ(get_sprite(spec_of(250, 2)), -1);
  EXPECT_EQ(get_sprite(spec_of(250, 2, 0x10)), -1);
  EXPECT_EQ(sprite_count, 8) << "a known missing sheet leaves the cache alone";
  EXPECT_FALSE(load_sprite(spec_of(250, 2), 4, 4));

  // Out-of-range specs are no sprite at all.
  for (graphic_spec bad : {spec_of(-1, 0), spec_of(0, -1), spec_of(400, 0), spec_of(5, 10)})
    EXPECT_EQ(get_sprite(bad), -1);
  EXPECT_EQ(sprite_count, 8);
}

TEST_F(SpriteCache, LoadPictRefusesDuplicatesAndCountsFailures) {
  write_graphic(133, image_of(4, 4, {{1, 2, 3, 255}}));
  picture_slot slot;
  ASSERT_TRUE(load_pict(slot, 133));
  const kit::picture* held = slot.get();
  // Loading into a slot that already holds a picture is refused, and the held picture stays.
  EXPECT_FALSE(load_pict(slot, 133));
  EXPECT_EQ(slot.get(), held);
  EXPECT_EQ(test_support::newest_log_line(), "Error: Loading duplicate pict, graphic 133.");
  EXPECT_EQ(test_support::newest_log_kind(), 1);

  // A failure frees every sprite that can be had again before the one retry.
  fill_cache(9);
  picture_slot missing;
  // The failed load leaves the slot empty, counts one failure and frees the non-fixed entries 6 ..
  // 8.
  EXPECT_FALSE(load_pict(missing, 134));
  EXPECT_FALSE(missing);
  EXPECT_EQ(graphics_failure_count, 1);
  EXPECT_EQ(sprite_count, 6);
  EXPECT_FALSE(sprite_cache[8].picture);
  picture_slot again;
  EXPECT_TRUE(load_pict(again, 133));
  // A successful load puts the failure count back to 0.
  EXPECT_EQ(graphics_failure_count, 0);

  // At a count of 10 the load fails and sets quit_flag.
  graphics_failure_count = 10;
  picture_slot stopped;
  EXPECT_FALSE(load_pict(stopped, 133));
  EXPECT_FALSE(stopped);
  EXPECT_EQ(quit_flag, 1);
}

// A picture file that is there but cannot be read (here random bytes under a picture's name) is
// named once, in the log and on standard error, however often it is asked for again; a file that
// is simply missing stays as quiet as before.
TEST_F(SpriteCache, AnUnreadablePictureIsNamedOnce) {
  std::vector<uint8_t> noise(600);
  // A fixed byte pattern that is not a valid picture, written under two picture names.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>((i * 7919 + 13) % 251);
  test_support::write_bytes(folder_.path() + "/Graphics Core/G158.bmp", noise);
  test_support::write_bytes(folder_.path() + "/Graphics A/G1002.png", noise);
  // Clearing the log leaves only this test's lines to count.
  clear_message_log();
  ::testing::internal::CaptureStderr();
  for (int round = 0; round < 3; ++round) {
    picture_slot slot;
    EXPECT_FALSE(load_pict(slot, 158));
    EXPECT_FALSE(slot);
    // Template 0, sheet 2 is graphic 1000 + 0 + 2 = 1002, the second unreadable file, reached
    // through the sprite path.
    EXPECT_FALSE(load_sprite(spec_of(0, 2), 4, 4));
    picture_slot missing;
    EXPECT_FALSE(load_pict(missing, 159));
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  const std::string first = "Error: Graphic 158 couldn't be read (Graphics Core/G158.bmp).";
  const std::string second = "Error: Graphic 1002 couldn't be read (Graphics A/G1002.png).";
  std::vector<std::string> logged;
  // Lines are stored padded with spaces, so the padding is trimmed and blank lines are skipped.
  for (int i = 0; i < log_line_count; ++i) {
    std::string line(log_lines[i]);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.empty()) logged.push_back(line);
  }
  EXPECT_EQ(logged, (std::vector<std::string>{first, second}));
  // On standard error the log text is followed by a space and the full path.
  const size_t at = said.find(first + " ");
  ASSERT_NE(at, std::string::npos) << said;
  EXPECT_EQ(said.find(first, at + 1), std::string::npos) << "named twice: " << said;
  EXPECT_NE(said.find("/Graphics Core/G158.bmp"), std::string::npos) << "the whole path: " << said;
  EXPECT_NE(said.find(second), std::string::npos) << said;
  // The missing picture is never named (the scratch folder's name may hold any digits).
  EXPECT_EQ(said.find("Graphic 159"), std::string::npos) << said;
  EXPECT_EQ(said.find("G159"), std::string::npos) << said;
  // One line for each unreadable file across all three rounds.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
}

TEST_F(SpriteCache, InterfaceGraphicsNeedTheFirstSevenOnly) {
  const int16_t needed[] = {132, 136, 133, 134, 300, 301, 128};
  for (int16_t n : needed) write_graphic(n, image_of(2, 2, {{5, 5, 5, 255}}));
  // The seven files needed are written, and 135 and 137 are left out.
  EXPECT_TRUE(load_interface_graphics()) << "135 and 137 may be missing";
  for (int16_t n : needed) EXPECT_NE(interface_picture(n), nullptr) << n;
  EXPECT_EQ(interface_picture(135), nullptr);
  EXPECT_EQ(interface_picture(999), nullptr);
  EXPECT_EQ(interface_picture_slot(999), nullptr);

  // Loading again replaces the frame art and leaves the rest: no duplicate complaints for
  // 132, 136 and 133, but the others are duplicates and fail at 134.
  EXPECT_FALSE(load_interface_graphics());
  // 132, 136 and 133 are replaced without complaint; the next, 134, is a duplicate and stops the
  // load.
  EXPECT_EQ(test_support::newest_log_line(), "Error: Loading duplicate pict, graphic 134.");

  construct_global_tables();
  data_folder = folder_.path() + "/";
  // With 301 gone, loading goes in the listed order and stops there: 300 is loaded and 128 is not.
  std::filesystem::remove(folder_.path() + "/Graphics Core/G301.bmp");
  EXPECT_FALSE(load_interface_graphics());
  EXPECT_NE(interface_picture(300), nullptr);
  EXPECT_EQ(interface_picture(128), nullptr) << "loading stops at the first failure";
}

TEST_F(SpriteCache, CellsLieOnTheBorderedGrid) {
  sprite_entry e;
  e.cell_width = 46;
  e.cell_height = 64;
  struct cell_case {
    int16_t column, row;
    short_rect want;  // top, left, bottom, right
  };
  // The cells sit on a grid with a 1-pixel border, so left = 1 + column x (46 + 1) and top = 1 +
  // row x (64 + 1). Column 3 gives 142 .. 188 and row 5 gives 326 .. 390.
  const cell_case cases[] = {{0, 0, {1, 1, 65, 47}}, {3, 0, {1, 142, 65, 188}}, {2, 5, {326, 95, 390, 141}}};
  for (const cell_case& c : cases) {
    const short_rect r = sprite_cell_rect(e, c.column, c.row);
    EXPECT_EQ(r.top, c.want.top);
    EXPECT_EQ(r.left, c.want.left);
    EXPECT_EQ(r.bottom, c.want.bottom);
    EXPECT_EQ(r.right, c.want.right);
  }
}

TEST_F(SpriteCache, GraphicErrorIsReportedInRed) {
  party.console_shown = 1;
  // Template 12, sheet 3, logged with kind 1.
  report_graphic_error(12, 3);
  EXPECT_EQ(test_support::newest_log_line(), "Error 5: A Graphic (Template 12, Sheet 3) Couldn't Be Loaded.");
  EXPECT_EQ(test_support::newest_log_kind(), 1);
}

}  // namespace

TEST_F(SpriteCache, ZoneEntryPreloadsTheLayersSheetsAndFramesCountTheirMisses) {
  game_mode = game_mode_exploring;
  fill_cache(6);
  terrain_types[5].graphic = spec_of(80, 0);
  floor_types[2].graphic = spec_of(81, 1);
  graphic_templates[85].all_in_one_sheet = 1;
  // Template 85 keeps all its art on sheet 0, so sheet 4 loads as sheet 0 with the colour 0x10
  // kept.
  floor_types[3].graphic = spec_of(85, 4, 0x10);  // drawn from sheet 0 of its template
  object_types[7].graphic = spec_of(82, 0);
  creature_types[3].graphic = spec_of(83, 0, 0x20);
  // Sheets 0, 2 and 3 have frames. Only sheets 0 .. 2 are preloaded for a creature, so 0 and 2 are
  // loaded.
  const int16_t frames[10] = {2, 0, 4, 6, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 10; ++i) graphic_templates[83].num_icons[i] = frames[i];
  // Sheet 84/0 is written but nothing on the map uses it.
  for (const graphic_spec& s : {spec_of(80, 0), spec_of(81, 1), spec_of(85, 0), spec_of(82, 0), spec_of(83, 0),
                                spec_of(83, 2), spec_of(83, 3), spec_of(84, 0)})
    write_sheet(s);
  zone_map& m = current_zone_map();
  m.terrain[3][4] = 5;
  m.floor[9][9] = 2;
  m.floor[10][9] = 3;
  map_objects[2].type = 7;
  map_objects[2].body.layer = party.current_layer;
  place_creature(20, 3);
  // Misses before the frame, to count those the frame adds.
  const int32_t misses = sprite_load_misses;

  EXPECT_EQ(preload_zone_sheets(), 6) << "terrain, two floors, the object, creature sheets 0 and 2";
  for (const graphic_spec& s : {spec_of(80, 0), spec_of(81, 1), spec_of(85, 0, 0x10), spec_of(82, 0),
                                spec_of(83, 0, 0x20), spec_of(83, 2, 0x20)})
    EXPECT_GE(get_sprite(s), 6) << s.template_num << "/" << s.sheet;
  EXPECT_EQ(find_sprite(spec_of(83, 3, 0x20)), -1) << "only the first three sheets of a creature";
  EXPECT_EQ(sprite_load_misses, misses) << "everything the frame asked for was there";
  // A second preload finds everything already cached.
  EXPECT_EQ(preload_zone_sheets(), 0) << "nothing is loaded twice";

  // A sheet the preload did not foresee still loads when a frame asks, and is counted.
  EXPECT_GE(get_sprite(spec_of(84, 0)), 6);
  // The unforeseen sheet loads on request and adds one miss.
  EXPECT_EQ(sprite_load_misses, misses + 1);
}
