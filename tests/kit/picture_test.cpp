// The kit picture: loading, its texture rule and colour key, and one scene drawn with both
// back ends, compared with each other and with the colours it must give.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/image.h"
#include "kit/picture.h"
#include "kit/window.h"
#include "support/renderer_kinds.h"
#include "support/image_files.h"
#include "support/scratch_folder.h"

namespace {

using test_support::renderer_name;

// Channels are held as int rather than uint8_t, so a difference between two colours can go
// negative before std::abs is applied.
struct rgb {
  int r, g, b;
};

// RGBA bytes in memory order, as a 32-bit pixel of the pixel-array load.
uint32_t pixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  // The word is built by copying bytes rather than by shifting, so r sits at the lowest address on
  // any byte order. Read back as four bytes, the word gives r, g, b, a; for example pixel(1, 2, 3)
  // is the bytes 1, 2, 3, 255.
  uint32_t p;
  const uint8_t bytes[4] = {r, g, b, a};
  std::memcpy(&p, bytes, 4);
  return p;
}

// Returns the largest absolute difference over the three channels, and alpha is ignored. For
// example, (100, 0, 0) against (98, 3, 0) gives max(2, 3, 0) = 3. Every tolerance below (2 exact,
// 8 loose) is compared with this one number.
int difference(rgb a, rgb b) { return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}); }

// The parameter is the renderer kind, and each test gets a fresh 64 x 64 window from it. A fatal
// failure in SetUp stops gtest from running that test's body.
class PictureKinds : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    window_ = std::make_unique<kit::window>(GetParam());
    ASSERT_TRUE(window_->create(64, 64, 32, true, "picture test")) << window_->last_error();
  }
  // The window is held through a pointer so that a test can destroy it partway through with reset
  // and then go on using pictures without it.
  std::unique_ptr<kit::window> window_;
};

TEST_P(PictureKinds, TextureIsTheSmallestPowerOfTwoOfAtLeastFour) {
  struct size_case {
    int width, height, side;
  };
  // The side is the smallest power of two that is at least the larger of width and height, and
  // never below 4. So 1 x 1 gives 4, 5 x 3 gives 8, 3 x 9 gives 16, 64 x 65 gives 128 and 300 x 20
  // gives 512.
  const size_case cases[] = {{1, 1, 4}, {4, 4, 4}, {5, 3, 8}, {3, 9, 16}, {64, 65, 128}, {300, 20, 512}};
  for (const size_case& c : cases) {
    // Every pixel has the same colour, because only the sizes matter here.
    std::vector<uint32_t> pixels(static_cast<size_t>(c.width) * c.height, pixel(1, 2, 3));
    kit::picture p;
    ASSERT_TRUE(p.load_pixels(pixels.data(), c.width, c.height)) << p.last_error();
    EXPECT_EQ(p.width(), c.width);
    EXPECT_EQ(p.height(), c.height);
    EXPECT_EQ(p.texture_side(), c.side) << c.width << " x " << c.height;
  }
}

// The opacity a hit test asks for follows the alpha after the key: half or more shows.
TEST_P(PictureKinds, PixelArrayReadsBackWithTheColourKeyApplied) {
  // The six pixels form an image 3 wide and 2 high, so index i sits at (i % 3, i / 3). They
  // include an opaque white, a white off by one in blue, an opaque black, a half alpha of 128 and
  // a white whose alpha is already 7.
  const uint32_t pixels[6] = {pixel(255, 255, 255), pixel(10, 20, 30),      pixel(0, 0, 0),
                              pixel(255, 255, 254), pixel(40, 50, 60, 128), pixel(255, 255, 255, 7)};
  struct key_case {
    bool on;
    uint8_t r, g, b;
    std::vector<uint8_t> alphas;
  };
  // With the key off, alphas are unchanged. A white key zeroes only the exact whites, including
  // the one at alpha 7, and leaves 255, 255, 254 alone. A black key zeroes only pixel 2. The key
  // matches on r, g and b alone, and alpha 128 survives every case.
  const key_case cases[] = {{false, 255, 255, 255, {255, 255, 255, 255, 128, 7}},
                            {true, 255, 255, 255, {0, 255, 255, 255, 128, 0}},
                            {true, 0, 0, 0, {255, 255, 0, 255, 128, 7}}};
  for (const key_case& c : cases) {
    kit::picture p;
    p.set_colour_key(c.on, c.r, c.g, c.b);
    ASSERT_TRUE(p.load_pixels(pixels, 3, 2)) << p.last_error();
    std::vector<uint8_t> back;
    ASSERT_TRUE(p.read_pixels(back));
    // Read-back is sized by the image (3 x 2 x 4 bytes), not by its square texture of side 4.
    ASSERT_EQ(back.size(), 6u * 4);
    for (int i = 0; i < 6; ++i) {
      uint8_t expected[4];
      // The expected colour bytes come from the same memcpy order that pixel() used, so they
      // compare in RGBA order.
      std::memcpy(expected, &pixels[i], 4);
      EXPECT_EQ(back[i * 4], expected[0]) << "pixel " << i;
      EXPECT_EQ(back[i * 4 + 1], expected[1]) << "pixel " << i;
      EXPECT_EQ(back[i * 4 + 2], expected[2]) << "pixel " << i;
      EXPECT_EQ(back[i * 4 + 3], c.alphas[i]) << "pixel " << i << " key " << c.on;
      // The threshold sits at 128: alpha 128 counts as opaque, while 7 and 0 do not.
      EXPECT_EQ(p.opaque_at(i % 3, i / 3), c.alphas[i] >= 128) << "pixel " << i << " key " << c.on;
    }
    // The coordinates are checked against the image, not the texture. Negative x, x = 3 and y = 2
    // all lie outside the 3 x 2 image.
    EXPECT_FALSE(p.opaque_at(-1, 0));
    EXPECT_FALSE(p.opaque_at(3, 0)) << "past the image, inside its texture";
    EXPECT_FALSE(p.opaque_at(0, 2));
  }
}

// The 2 x 1 image has a texture of side 4, so the transform would see 16 pixels if the padding
// reached it. The check on seen proves it was given only the image's 2.
TEST_P(PictureKinds, TransformRunsOverTheImageBeforeTheColourKey) {
  // The transform turns pure red into pure white, which the key then removes; the texture
  // padding never reaches the transform.
  const uint32_t pixels[2] = {pixel(255, 0, 0), pixel(1, 2, 3)};
  size_t seen = 0;
  // The transform gets the RGBA bytes and a pixel count, and edits in place. Any pixel with r =
  // 255 and g = 0 has its g and b raised to 255.
  kit::pixel_transform red_to_white = [&seen](uint8_t* rgba, std::size_t count) {
    seen = count;
    for (size_t i = 0; i < count; ++i)
      if (rgba[i * 4] == 255 && rgba[i * 4 + 1] == 0) rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
  };
  kit::picture p;
  // set_colour_key(true) with no colour is expected to key white here, because the pixel turned
  // white is the one that ends up at alpha 0.
  p.set_colour_key(true);
  ASSERT_TRUE(p.load_pixels(pixels, 2, 1, red_to_white));
  EXPECT_EQ(seen, 2u);
  std::vector<uint8_t> back;
  ASSERT_TRUE(p.read_pixels(back));
  // Byte 3 is pixel 0's alpha and byte 7 is pixel 1's alpha.
  EXPECT_EQ(back[3], 0);    // became white, then keyed
  EXPECT_EQ(back[7], 255);  // untouched
}

TEST_P(PictureKinds, LoadsAFileAndFailsCleanlyOnABrokenOne) {
  test_support::scratch_folder folder;
  kit::image_rgba image = test_support::patterned_image(7, 5, 6);
  // The image is written as a BMP through the support helpers. Cutting its bytes in half just
  // below yields a file that must fail to load.
  std::vector<uint8_t> bmp = test_support::bmp_file(image, 24, false);
  test_support::write_bytes(folder.file("whole.bmp"), bmp);
  bmp.resize(bmp.size() / 2);
  test_support::write_bytes(folder.file("broken.bmp"), bmp);

  kit::picture p;
  ASSERT_TRUE(p.load(folder.file("whole.bmp"))) << p.last_error();
  EXPECT_EQ(p.width(), 7);
  EXPECT_EQ(p.height(), 5);
  EXPECT_EQ(p.texture_side(), 8);
  std::vector<uint8_t> back;
  ASSERT_TRUE(p.read_pixels(back));
  // The pixels read back must equal the source image byte for byte, including alpha.
  EXPECT_EQ(back, image.pixels);

  EXPECT_FALSE(p.load(folder.file("broken.bmp")));
  EXPECT_FALSE(p.last_error().empty());
  // Even though the picture held whole.bmp before, a failed load leaves it unloaded rather than
  // keeping the old image.
  EXPECT_FALSE(p.is_loaded());  // the failed load left it empty
  EXPECT_FALSE(p.load(folder.file("missing.png")));
  EXPECT_FALSE(p.last_error().empty());
  // An empty picture draws nothing and does not fail.
  p.blit(0, 0, 7, 5, 0, 0);
  // These calls only need to return without crashing, since the picture holds no image.
  p.blit_rotated(0, 0, 7, 5, 0, 0, 30, 2, 1, 3);
}

// A row 20000 wide would need a texture side of 32768, the next power of two, and the error text
// names that reason. Zero width and null pixels are refused too, and after all three the picture
// stays unloaded.
TEST_P(PictureKinds, RefusesPicturesNoTextureCanHold) {
  kit::picture p;
  std::vector<uint32_t> row(20000, pixel(1, 1, 1));
  EXPECT_FALSE(p.load_pixels(row.data(), 20000, 1));
  EXPECT_NE(p.last_error().find("does not fit a texture"), std::string::npos) << p.last_error();
  EXPECT_FALSE(p.load_pixels(row.data(), 0, 1));
  EXPECT_FALSE(p.load_pixels(nullptr, 1, 1));
  EXPECT_FALSE(p.is_loaded());
}

// The 1 x 1 image has a texture of side 4. Each source here either starts left of the texture,
// ends past its right edge or has zero width.
TEST_P(PictureKinds, SourcesOutsideTheTextureDrawNothing) {
  const uint32_t pixels[1] = {pixel(255, 255, 255)};
  kit::picture p;
  ASSERT_TRUE(p.load_pixels(pixels, 1, 1));
  // set_view is called with the same arguments before every direct draw in this file.
  window_->set_view(0, 0, 0, 1, true);
  p.blit(-1, 0, 1, 1, 10, 10);
  p.blit(0, 0, 5, 1, 10, 10);  // side 4
  p.blit(0, 0, 0, 1, 10, 10);
  p.blit_stretched(0, 0, 1, 1, 20, 20, 10, 30, 1);
  uint8_t rgba[4 * 64];
  // Only row 10 is read back, the row where the three plain blits would land, and the red channel
  // must be 0 across all 64 pixels.
  ASSERT_TRUE(window_->read_pixels(0, 10, 64, 1, rgba));
  for (int i = 0; i < 64; ++i) EXPECT_EQ(rgba[i * 4], 0) << i;
}

// Here the 5 x 3 image has a texture of side 8. The plain blit draws red at x 10 to 14 and y 10 to
// 12. Mirrored, the 8-wide source puts its 3 clear columns first, so red lands at x 13 to 17.
// Stretched from 8 x 4 to 16 x 8, the image becomes 10 x 6 at x 30 to 39 and y 40 to 45. The blit
// of columns 5 to 8 draws nothing.
TEST_P(PictureKinds, ASourceReachingPastTheImageDrawsOnlyTheImageWhereItStood) {
  // The texture holds the 5 x 3 image alone; the square of 8 its sources are reckoned in is
  // clear past it. A source over the clear part draws the image's part in the same place, and
  // mirrored, the clear part comes first.
  std::vector<uint32_t> pixels(5 * 3, pixel(255, 0, 0));
  kit::picture p;
  ASSERT_TRUE(p.load_pixels(pixels.data(), 5, 3));
  window_->set_view(0, 0, 0, 1, true);
  p.blit(0, 0, 8, 8, 10, 10);
  p.blit(0, 0, 8, 3, 10, 30, true);
  p.blit_stretched(0, 0, 8, 4, 30, 40, 46, 48, 1);  // doubled across, doubled down
  p.blit(5, 0, 8, 3, 40, 10);                       // the clear part alone
  std::vector<uint8_t> frame(64 * 64 * 4);
  ASSERT_TRUE(window_->read_pixels(0, 0, 64, 64, frame.data()));
  // The image is pure red on a black clear, so a red channel above 128 is enough to tell the two
  // apart.
  auto red = [&](int x, int y) { return frame[(static_cast<size_t>(y) * 64 + x) * 4] > 128; };
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // Every pixel of the 64 x 64 frame is checked, so a stray pixel outside these rectangles
      // fails as surely as a missing one inside them.
      const bool plain = x >= 10 && x < 15 && y >= 10 && y < 13;
      const bool mirrored = x >= 13 && x < 18 && y >= 30 && y < 33;
      const bool stretched = x >= 30 && x < 40 && y >= 40 && y < 46;
      EXPECT_EQ(red(x, y), plain || mirrored || stretched) << renderer_name(GetParam()) << " at " << x << ", " << y;
    }
}

// A faded or mirrored piece drawn again after its sheet took other pixels or another filter
// shows the sheet as it now is, in both mirrors at both opacities.
TEST_P(PictureKinds, FadedAndMirroredPiecesFollowTheirSheet) {
  // One picture is reused for every step, so each draw must reflect the latest reload and filter
  // setting rather than anything built earlier.
  kit::picture p;
  struct step {
    const char* what;
    uint32_t colour;
    bool linear;
    // Half alpha over black halves the 200 of the sheet to 100. Because the piece is mirrored left
    // to right, the left probe shows the sheet's right half.
    rgb left, right;  // at alpha 0.5 over black, the piece mirrored left-right
  };
  // The colour field picks the sheet: 0 is red left and blue right, 1 is green left and white
  // (200, 200, 200) right.
  const step steps[] = {
      {"red beside blue", 0, false, {0, 0, 100}, {100, 0, 0}},
      {"the same again", 0, false, {0, 0, 100}, {100, 0, 0}},
      {"reloaded green beside white", 1, false, {100, 100, 100}, {0, 100, 0}},
      {"filtered linearly", 1, true, {100, 100, 100}, {0, 100, 0}},
      {"reloaded red beside blue", 0, true, {0, 0, 100}, {100, 0, 0}},
  };
  for (const step& s : steps) {
    std::vector<uint32_t> pixels(8 * 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x)
        pixels[y * 8 + x] = s.colour == 0 ? (x < 4 ? pixel(200, 0, 0) : pixel(0, 0, 200))
                                          : (x < 4 ? pixel(0, 200, 0) : pixel(200, 200, 200));
    p.set_linear_filtering(s.linear);
    ASSERT_TRUE(p.load_pixels(pixels.data(), 8, 4));
    window_->set_view(0, 0, 0, 1, true);
    // set_colour is static and is shared by every picture. It is put back to full at 281 so the
    // multiplier does not reach later draws.
    kit::picture::set_colour(1, 1, 1, 0.5f);
    p.blit_coloured(0, 0, 8, 4, 10, 10, 1);
    // The mirror value 3 flips both ways. Each column of the sheet is one colour from top to
    // bottom, so the top-to-bottom flip does not change the colours, and row 21 expects the same
    // as row 11.
    p.blit_coloured(0, 0, 8, 4, 10, 20, 3);
    kit::picture::set_colour(1, 1, 1, 1);
    std::vector<uint8_t> frame(64 * 64 * 4);
    ASSERT_TRUE(window_->read_pixels(0, 0, 64, 64, frame.data()));
    window_->flip();
    // The piece covers x 10 to 17, so x 11 falls in its left half and x 16 in its right half. Rows
    // 11 and 21 fall inside the two draws at y 10 and y 20.
    for (int row : {11, 21})
      for (auto [x, want] : {std::pair{11, s.left}, std::pair{16, s.right}}) {
        const uint8_t* got = frame.data() + (static_cast<size_t>(row) * 64 + x) * 4;
        EXPECT_LE(difference(rgb{got[0], got[1], got[2]}, want), 2)
            << renderer_name(GetParam()) << ", " << s.what << " at " << x << ", " << row << ": got " << int(got[0])
            << ", " << int(got[1]) << ", " << int(got[2]);
      }
  }
}

// A picture loaded again over itself reads back and draws its new pixels every way it can be
// drawn, never the old ones or anything made from them.
TEST_P(PictureKinds, APictureLoadedAgainReadsBackAndDrawsItsNewPixels) {
  kit::picture p;
  const rgb colours[] = {{200, 0, 0}, {0, 160, 0}, {30, 60, 240}};
  for (const rgb& c : colours) {
    // Each round loads an 8 x 8 image of one colour over the previous one in the same picture.
    const uint32_t texel = pixel(static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b));
    const std::vector<uint32_t> pixels(8 * 8, texel);
    ASSERT_TRUE(p.load_pixels(pixels.data(), 8, 8));
    window_->set_view(0, 0, 0, 1, true);
    std::vector<uint8_t> back;
    ASSERT_TRUE(p.read_pixels(back));
    ASSERT_EQ(back.size(), pixels.size() * 4);
    // The bytes can be compared directly because pixel() laid each word out as r, g, b, a in
    // memory.
    EXPECT_EQ(std::memcmp(back.data(), pixels.data(), back.size()), 0) << renderer_name(GetParam());

    // Each of the four ways of drawing goes to its own spot: plain at 2, 2, faded and mirrored at
    // 20, 2, turned at 2, 20 and stretched to 20..36. Each spot holds a probe.
    p.blit(0, 0, 8, 8, 2, 2);
    kit::picture::set_colour(1, 1, 1, 0.5f);
    p.blit_coloured(0, 0, 8, 8, 20, 2, 1);
    kit::picture::set_colour(1, 1, 1, 1);
    // The image is one colour throughout, so turning or mirroring it cannot change a probe's
    // colour, only whether the probe is covered.
    p.blit_rotated(0, 0, 8, 8, 2, 20, 90, 1, 1);
    p.blit_stretched(0, 0, 8, 8, 20, 20, 36, 36, 1);
    std::vector<uint8_t> frame(64 * 64 * 4);
    ASSERT_TRUE(window_->read_pixels(0, 0, 64, 64, frame.data()));
    window_->flip();
    struct probe {
      const char* what;
      int x, y;
      int eighths;  // of the colour over black
    };
    for (const probe& at : {probe{"plain", 5, 5, 8}, probe{"faded and mirrored", 23, 5, 4}, probe{"turned", 5, 23, 8},
                            probe{"stretched", 28, 28, 8}}) {
      const uint8_t* got = frame.data() + (static_cast<size_t>(at.y) * 64 + at.x) * 4;
      // Integer arithmetic sets the expected colour. For example, red 200 at 4 eighths over black
      // gives 100, while full strength stays 200.
      const rgb want{c.r * at.eighths / 8, c.g * at.eighths / 8, c.b * at.eighths / 8};
      EXPECT_LE(difference(rgb{got[0], got[1], got[2]}, want), 2)
          << renderer_name(GetParam()) << ", " << at.what << ": got " << int(got[0]) << ", " << int(got[1]) << ", "
          << int(got[2]) << "; want " << want.r << ", " << want.g << ", " << want.b;
    }
  }
}

TEST_P(PictureKinds, PicturesLoadedBeforeTheWindowUploadOnFirstUse) {
  // The window is destroyed first, so the picture below is loaded while no window exists at all.
  window_.reset();
  const uint32_t pixels[1] = {pixel(0, 255, 0)};
  kit::picture early;
  ASSERT_TRUE(early.load_pixels(pixels, 1, 1));
  kit::window w(GetParam());
  ASSERT_TRUE(w.create(16, 16, 32, true, "picture test")) << w.last_error();
  w.set_view(0, 0, 0, 1, true);
  // The first draw after the new window opens must upload the picture. The green channel of the
  // one pixel it covers must then be full.
  early.blit(0, 0, 1, 1, 3, 4);
  uint8_t rgba[4];
  ASSERT_TRUE(w.read_pixels(3, 4, 1, 1, rgba));
  EXPECT_EQ(rgba[1], 255);
}

// The picture is drawn once with its window, then the window is destroyed. Later blits, a filter
// change and unload must not crash, and read_pixels reports failure once the window is gone.
TEST_P(PictureKinds, PicturesOutlivingTheirWindowAreHarmless) {
  const uint32_t pixels[1] = {pixel(0, 255, 0)};
  kit::picture p;
  ASSERT_TRUE(p.load_pixels(pixels, 1, 1));
  p.blit(0, 0, 1, 1, 0, 0);
  window_.reset();
  p.blit(0, 0, 1, 1, 0, 0);
  p.set_linear_filtering(true);
  std::vector<uint8_t> back;
  EXPECT_FALSE(p.read_pixels(back));
  p.unload();
}

// SDL's software renderer drawing on a frame of its own, as the 2D back end's pictures must
// come out: the frame and sheets of a test, and the two frames compared pixel for pixel.
class Soft2D : public ::testing::Test {
 protected:
  // The frame is 64 x 64, and the sprite sheet is 24 x 12, small enough for several copies to
  // overlap in one frame.
  static constexpr int side = 64, sheet_w = 24, sheet_h = 12;

  void SetUp() override {
    ASSERT_TRUE(window_.create(side, side, 32, true, "picture test")) << window_.last_error();
    // The background gradient gives each pixel a distinct colour: r = 4x, g = 4y, and b = x * y
    // cut to 8 bits by the cast. For example, (63, 63) gives b = 3969 mod 256 = 129. Every
    // background pixel is opaque.
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x)
        back_[y * side + x] =
            pixel(static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4), static_cast<uint8_t>(x * y));
    for (int y = 0; y < sheet_h; ++y)
      for (int x = 0; x < sheet_w; ++x) {
        // In the top four rows alpha is graded, for example x = 23, y = 3 gives (253 + 192) mod
        // 256 = 189. Below them alpha is only 0 or 255, in bands three columns wide that shift by
        // one column each row.
        const int alpha = y < 4 ? (x * 11 + y * 64) % 256 : (x / 3 + y) % 3 == 0 ? 0 : 255;
        // The colour stays within 0..255 for every x below 24 and y below 12: r runs from 255 down
        // to 48, g up to 220 and b up to 201.
        sheet_[y * sheet_w + x] = pixel(static_cast<uint8_t>(255 - x * 9), static_cast<uint8_t>(y * 20),
                                        static_cast<uint8_t>(x * 7 + 40), static_cast<uint8_t>(alpha));
      }
    ASSERT_TRUE(background_.load_pixels(back_.data(), side, side));
    ASSERT_TRUE(sprites_.load_pixels(sheet_.data(), sheet_w, sheet_h));
    // This surface is the reference frame, which SDL's software renderer draws into alongside the
    // window.
    frame_ = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(frame_, nullptr);
    sdl_ = SDL_CreateSoftwareRenderer(frame_);
    ASSERT_NE(sdl_, nullptr) << SDL_GetError();
    sdl_back_ = texture_of(back_, side, side);
    sdl_sheet_ = texture_of(sheet_, sheet_w, sheet_h);
    // The background is fully opaque, so blending it gives the same pixels as a plain copy.
    SDL_SetTextureBlendMode(sdl_back_, SDL_BLENDMODE_BLEND);
  }
  void TearDown() override {
    // The renderer is destroyed before the surface it draws into, and SDL frees the renderer's
    // textures along with it.
    if (sdl_ != nullptr) SDL_DestroyRenderer(sdl_);
    if (frame_ != nullptr) SDL_FreeSurface(frame_);
  }

  // Textures in the renderer's own order, as the back end makes them: SDL blends other orders
  // with other blitters.
  SDL_Texture* texture_of(const std::vector<uint32_t>& rgba, int width, int height) {
    std::vector<uint32_t> argb(rgba.size());
    // The RGBA32 bytes are converted to ARGB8888, with the pitch equal to width x 4 in both
    // formats.
    SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4, SDL_PIXELFORMAT_ARGB8888,
                      argb.data(), width * 4);
    SDL_Texture* t = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
    SDL_UpdateTexture(t, nullptr, argb.data(), width * 4);
    return t;
  }

  // Both frames begin with the background copied whole.
  void draw_background() {
    window_.set_view(0, 0, 0, 1, true);
    // The background is copied once to each side, so both start from identical frames.
    background_.blit(0, 0, side, side, 0, 0);
    SDL_Rect whole{0, 0, side, side};
    SDL_RenderCopy(sdl_, sdl_back_, &whole, &whole);
  }

  void expect_sdls_pixels() {
    // The two frames are compared on their RGB bytes only. Reporting stops after five differing
    // pixels so that one misplaced copy does not flood the output.
    std::vector<uint8_t> got(side * side * 4), expected(side * side * 4);
    ASSERT_TRUE(window_.read_pixels(0, 0, side, side, got.data()));
    ASSERT_EQ(SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGBA32, expected.data(), side * 4), 0);
    int wrong = 0;
    for (int i = 0; i < side * side && wrong < 5; ++i)
      if (std::memcmp(&got[i * 4], &expected[i * 4], 3) != 0) {
        ++wrong;
        ADD_FAILURE() << "at " << i % side << ", " << i / side << ": got " << int(got[i * 4]) << ", "
                      << int(got[i * 4 + 1]) << ", " << int(got[i * 4 + 2]) << "; SDL gives " << int(expected[i * 4])
                      << ", " << int(expected[i * 4 + 1]) << ", " << int(expected[i * 4 + 2]);
      }
  }

  // This window uses the 2D back end, the one whose output is checked against SDL's renderer.
  kit::window window_{kit::renderer_2d};
  std::vector<uint32_t> back_ = std::vector<uint32_t>(side * side), sheet_ = std::vector<uint32_t>(sheet_w * sheet_h);
  kit::picture background_, sprites_;
  SDL_Surface* frame_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  SDL_Texture *sdl_back_ = nullptr, *sdl_sheet_ = nullptr;
};

// The 2D back end makes plain copies (unscaled, at full opacity, normal or additive) and
// unturned fills itself. They give SDL's own pixels to the bit: placed where SDL's renderer
// places them and blended as it blends.
TEST_F(Soft2D, OwnCopiesAndFillsAreSdlsToTheBit) {
  struct call {
    bool fill;
    float x, y;     // a copy's top left, or a fill's left and top
    SDL_Rect from;  // a copy's piece
    float w, h;     // a fill's size
    bool additive;
    uint8_t alpha;  // a fill's
  };
  // The copies sit at fractional positions, partly off either edge, and with normal or additive
  // blending. The fills have fractional edges, a size under one pixel, alpha 1, and one that runs
  // past the top and right of the frame.
  const call calls[] = {
      {false, 3, 2, {0, 0, sheet_w, sheet_h}, 0, 0, false, 0},
      {false, 30.75f, 5.5f, {0, 0, sheet_w, sheet_h}, 0, 0, false, 0},
      {false, -5.5f, 40.25f, {2, 1, 20, 11}, 0, 0, false, 0},
      {false, 50, 55.75f, {0, 0, sheet_w, sheet_h}, 0, 0, true, 0},
      {false, 10.5f, 20.5f, {5, 0, 12, 8}, 0, 0, true, 0},
      {false, -3, -4, {0, 0, sheet_w, sheet_h}, 0, 0, false, 0},
      {true, 4.5f, 30.25f, {}, 20.25f, 6.5f, false, 100},
      {true, -2.5f, 50.5f, {}, 9, 30, true, 200},
      {true, 40.25f, 3.75f, {}, 0.5f, 0.25f, false, 255},  // under a pixel still fills one
      {true, 56, -4, {}, 30, 10, false, 1},
      {true, 20, 40, {}, 12, 12, false, 255},
  };
  draw_background();
  for (const call& c : calls) {
    // The additive setting is static, so it is set before each call to match the blend mode given
    // to SDL for that same call.
    kit::picture::set_additive_blending(c.additive);
    const SDL_BlendMode mode = c.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    if (c.fill) {
      const uint8_t r = 250, g = 120, b = 33;
      // fill_rect takes right and bottom edges where SDL takes a width and height, so x + w and y
      // + h are passed here.
      background_.fill_rect(c.x, c.y, c.x + c.w, c.y + c.h, r / 255.0f, g / 255.0f, b / 255.0f, c.alpha / 255.0f);
      SDL_SetRenderDrawBlendMode(sdl_, mode);
      SDL_SetRenderDrawColor(sdl_, r, g, b, c.alpha);
      const SDL_FRect to{c.x, c.y, c.w, c.h};
      SDL_RenderFillRectF(sdl_, &to);
    } else {
      // blit takes the source as left, top, right and bottom, so the SDL_Rect's width and height
      // are added to its corner. The destination keeps the piece's size on both sides.
      sprites_.blit(static_cast<float>(c.from.x), static_cast<float>(c.from.y), static_cast<float>(c.from.x + c.from.w),
                    static_cast<float>(c.from.y + c.from.h), c.x, c.y);
      SDL_SetTextureBlendMode(sdl_sheet_, mode);
      const SDL_FRect to{c.x, c.y, static_cast<float>(c.from.w), static_cast<float>(c.from.h)};
      SDL_RenderCopyF(sdl_, sdl_sheet_, &c.from, &to);
    }
  }
  // The static setting would outlast the test, so it is switched back off before the frames are
  // compared.
  kit::picture::set_additive_blending(false);
  expect_sdls_pixels();
}

// What the 2D back end leaves to SDL (turned, zoomed and stretched copies, lines) is SDL's own
// drawing of the sheet, though SDL draws a piece made from the sheet in the back end's memory,
// and it lands in order among the copies and fills made by the back end itself.
TEST_F(Soft2D, CopiesLeftToSdlAreSdlsDrawingOfTheSheetInTheirPlaceAmongTheOthers) {
  kit::picture smooth;
  // Linear filtering is set before the load, and the SDL texture is given linear scaling to match
  // it.
  smooth.set_linear_filtering(true);
  ASSERT_TRUE(smooth.load_pixels(sheet_.data(), sheet_w, sheet_h));
  SDL_Texture* sdl_smooth = texture_of(sheet_, sheet_w, sheet_h);
  SDL_SetTextureScaleMode(sdl_smooth, SDL_ScaleModeLinear);
  struct call {
    enum { plain, turned, stretched, line } kind;
    bool smooth, additive;
    SDL_Rect from;            // the piece; a line's ends as x, y to w, h
    float x, y;               // a plain or turned copy's unturned top left
    float angle, zoom, w, h;  // turned: angle and zoom; stretched: the size
    int mirror;
    uint8_t alpha;  // a line's
  };
  // The calls mix back-end copies with SDL-drawn turns, stretches and lines in one sequence. If
  // SDL's work landed out of order, a later copy would be covered or would show through.
  const call calls[] = {
      {call::plain, false, false, {0, 0, sheet_w, sheet_h}, 2, 3, 0, 1, 0, 0, 0, 255},
      {call::turned, false, false, {0, 0, sheet_w, sheet_h}, 6, 5, 30, 1, 0, 0, 0, 255},
      {call::plain, false, false, {4, 2, 12, 9}, 10, 6, 0, 1, 0, 0, 0, 255},
      {call::turned, false, true, {2, 1, 18, 10}, 30, 30, 90, 1.5f, 0, 0, 1, 255},
      {call::turned, false, false, {0, 0, sheet_w, sheet_h}, 36, 8, 200, 0.75f, 0, 0, 0, 255},
      {call::stretched, false, false, {0, 4, 20, 8}, 4, 40, 0, 1, 37.5f, 13, 0, 255},
      {call::stretched, true, false, {0, 0, sheet_w, sheet_h}, 30, 44, 0, 1, 31, 19, 0, 255},
      {call::line, false, false, {3, 50, 60, 50}, 0, 0, 0, 1, 0, 0, 0, 160},
      {call::plain, false, true, {0, 0, sheet_w, sheet_h}, 20, 45, 0, 1, 0, 0, 0, 255},
      {call::line, false, true, {12, 2, 12, 60}, 0, 0, 0, 1, 0, 0, 0, 255},
      {call::turned, true, false, {0, 0, sheet_w, sheet_h}, 40, 30, -45, 1.25f, 0, 0, 0, 255},
  };
  draw_background();
  for (const call& c : calls) {
    kit::picture::set_additive_blending(c.additive);
    const SDL_BlendMode mode = c.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    const kit::picture& picture = c.smooth ? smooth : sprites_;
    SDL_Texture* texture = c.smooth ? sdl_smooth : sdl_sheet_;
    SDL_SetTextureBlendMode(texture, mode);
    const float left = static_cast<float>(c.from.x), top = static_cast<float>(c.from.y);
    const float right = left + static_cast<float>(c.from.w), bottom = top + static_cast<float>(c.from.h);
    if (c.kind == call::line) {
      const uint8_t r = 90, g = 250, b = 140;
      // For a line the SDL_Rect holds the two ends: x, y is the first end and w, h the second.
      background_.draw_line(left, top, static_cast<float>(c.from.w), static_cast<float>(c.from.h), r / 255.0f,
                            g / 255.0f, b / 255.0f, c.alpha / 255.0f);
      SDL_SetRenderDrawBlendMode(sdl_, mode);
      SDL_SetRenderDrawColor(sdl_, r, g, b, c.alpha);
      SDL_RenderDrawLine(sdl_, c.from.x, c.from.y, c.from.w, c.from.h);
    } else if (c.kind == call::plain) {
      picture.blit(left, top, right, bottom, c.x, c.y);
      const SDL_FRect to{c.x, c.y, static_cast<float>(c.from.w), static_cast<float>(c.from.h)};
      SDL_RenderCopyF(sdl_, texture, &c.from, &to);
    } else if (c.kind == call::stretched) {
      picture.blit_stretched(left, top, right, bottom, c.x, c.y, c.x + c.w, c.y + c.h, 1);
      const SDL_FRect to{c.x, c.y, c.w, c.h};
      SDL_RenderCopyF(sdl_, texture, &c.from, &to);
    } else {
      picture.blit_rotated(left, top, right, bottom, c.x, c.y, c.angle, c.zoom, 1, c.mirror);
      // The kit call takes the unturned piece's top left plus a zoom, while SDL takes the
      // destination rectangle, so the zoomed rectangle is centred on the piece's centre. For
      // example, a 24 x 12 piece at (36, 8) with zoom 0.75 becomes 18 x 9 at (39, 9.5).
      const float w = static_cast<float>(c.from.w) * c.zoom, h = static_cast<float>(c.from.h) * c.zoom;
      const SDL_FRect to{c.x + static_cast<float>(c.from.w) * 0.5f - w * 0.5f,
                         c.y + static_cast<float>(c.from.h) * 0.5f - h * 0.5f, w, h};
      // The angle is negated because SDL turns clockwise for a positive angle, while this
      // picture's 90 is a counter-clockwise quarter turn. A null centre turns about the middle of
      // the destination, and any nonzero mirror is given to SDL as a horizontal flip.
      SDL_RenderCopyExF(sdl_, texture, &c.from, &to, -c.angle, nullptr,
                        c.mirror != 0 ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    }
  }
  kit::picture::set_additive_blending(false);
  expect_sdls_pixels();
}

// Every PictureKinds test runs once for each renderer kind in both_renderers.
INSTANTIATE_TEST_SUITE_P(BothRenderers, PictureKinds, ::testing::ValuesIn(test_support::both_renderers),
                         test_support::renderer_test_name);

// ---------------------------------------------------------------------------------------
// The scene: each step draws into its own 40 x 40 cell of a 320 x 240 window cleared to
// (40, 40, 40). Probes are cell-relative.

constexpr int scene_width = 320, scene_height = 240, cell = 40, columns = scene_width / cell;
// The clear colour is 40 in every channel. Many of the expected colours below are this 40 blended
// with the drawn colour.
constexpr int bg = 40;

// x and y are relative to the top left of the probe's cell.
struct probe {
  int x, y;
  rgb colour;
};

struct pictures {
  // blank is never loaded. It is used only for fill_rect and draw_line.
  kit::picture blank;   // no image: fills and lines
  kit::picture quads;   // 16 x 16: red, green / blue, grey quadrants
  kit::picture smooth;  // the same with linear filtering
  // The key removes the white ring, leaving only the 4 x 4 middle visible.
  kit::picture keyed;   // 8 x 8: white ring (the key) around a blue-green middle
};

// Loose raises the tolerance from 2 to 8, and in the comparison of the two back ends it also
// allows a neighbouring pixel to match.
enum class match { exact, loose };  // loose: turned, zoomed or filtered

struct scene_step {
  const char* name;
  match tolerance;
  // draw receives the top left of the step's cell, in pixels.
  std::function<void(pictures&, float x, float y)> draw;
  std::vector<probe> probes;
};

const rgb red{200, 0, 0}, green{0, 200, 0}, blue{0, 0, 200}, grey{100, 100, 100};
const rgb back{bg, bg, bg};

// A step's place in the list fixes its cell: step i goes to column i % 8 and row i / 8. The list
// is rebuilt on each call, so drawing and checking see the same order.
std::vector<scene_step> scene_steps() {
  using kit::picture;
  return {
      {"fill",
       match::exact,
       [](pictures& p, float x, float y) { p.blank.fill_rect(x + 4, y + 4, x + 36, y + 36, 1, 0.5f, 0, 1); },
       {{20, 20, {255, 128, 0}}, {4, 4, {255, 128, 0}}, {35, 35, {255, 128, 0}}, {3, 3, back}, {36, 36, back}}},
      {"fill at alpha 0.5",
       match::exact,
       [](pictures& p, float x, float y) { p.blank.fill_rect(x + 4, y + 4, x + 36, y + 36, 1, 1, 1, 0.5f); },
       {{20, 20, {148, 148, 148}}}},
      {"lines, both ends drawn",
       match::exact,
       [](pictures& p, float x, float y) {
         // Both ends are inclusive: the green line covers x 4 through 35 and is missing at 36. The
         // blue line drawn second covers their crossing at (20, 20).
         p.blank.draw_line(x + 4, y + 20, x + 35, y + 20, 0, 1, 0, 1);
         p.blank.draw_line(x + 20, y + 4, x + 20, y + 35, 0, 0, 1, 1);
       },
       {{4, 20, {0, 255, 0}},
        {10, 20, {0, 255, 0}},
        {35, 20, {0, 255, 0}},
        {36, 20, back},
        {10, 21, back},
        {20, 4, {0, 0, 255}},
        {20, 35, {0, 0, 255}},
        {20, 36, back},
        {20, 20, {0, 0, 255}}}},
      {"diagonal line at alpha 0.5",
       match::exact,
       [](pictures& p, float x, float y) { p.blank.draw_line(x + 4, y + 4, x + 35, y + 35, 1, 1, 1, 0.5f); },
       {{4, 4, {148, 148, 148}}, {20, 20, {148, 148, 148}}, {35, 35, {148, 148, 148}}, {21, 20, back}}},
      {"plain blit",
       match::exact,
       [](pictures& p, float x, float y) { p.quads.blit(0, 0, 16, 16, x + 12, y + 12); },
       {{12, 12, red}, {27, 12, green}, {12, 27, blue}, {27, 27, grey}, {11, 11, back}, {28, 28, back}}},
      {"plain blit mirrored",
       match::exact,
       [](pictures& p, float x, float y) { p.quads.blit(0, 0, 16, 16, x + 12, y + 12, true); },
       {{14, 14, green}, {26, 14, red}, {14, 26, grey}, {26, 26, blue}}},
      {"plain blit ignores the multiplier",
       match::exact,
       [](pictures& p, float x, float y) {
         // blit is expected to ignore the shared colour entirely, so the quadrants keep their
         // plain colours.
         picture::set_colour(0.5f, 0, 0.5f, 0.25f);
         p.quads.blit(0, 0, 16, 16, x + 12, y + 12);
       },
       {{14, 14, red}, {26, 26, grey}}},
      {"plain blit of a part",
       match::exact,
       [](pictures& p, float x, float y) { p.quads.blit(8, 0, 16, 8, x + 16, y + 16); },
       {{16, 16, green}, {23, 23, green}, {24, 23, back}, {23, 24, back}}},
      {"stretched to twice the size",
       match::exact,
       [](pictures& p, float x, float y) { p.quads.blit_stretched(0, 0, 16, 16, x + 4, y + 4, x + 36, y + 36, 1); },
       {{4, 4, red},
        {19, 19, red},
        {20, 19, green},
        {35, 4, green},
        {4, 35, blue},
        {20, 20, grey},
        {35, 35, grey},
        {36, 36, back}}},
      {"stretched at alpha 0.5, mirrored",
       match::exact,
       [](pictures& p, float x, float y) {
         // At half alpha over 40, green 200 becomes 100 + 20 = 120 and grey 100 becomes 50 + 20 =
         // 70. The zero channels become 20.
         p.quads.blit_stretched(0, 0, 16, 16, x + 4, y + 4, x + 36, y + 36, 0.5f, 0, true);
       },
       {{8, 8, {20, 120, 20}}, {32, 8, {120, 20, 20}}, {8, 32, {70, 70, 70}}, {32, 32, {20, 20, 120}}}},
      {"stretched wide and shrunk high",
       match::exact,
       [](pictures& p, float x, float y) { p.quads.blit_stretched(0, 0, 16, 16, x + 4, y + 16, x + 36, y + 24, 1); },
       {{8, 17, red}, {32, 17, green}, {8, 22, blue}, {32, 22, grey}, {8, 15, back}, {8, 24, back}}},
      {"multiplier 2 brightens",
       match::exact,
       [](pictures& p, float x, float y) {
         // A multiplier of 2 clamps red's 200 at 255 and doubles grey's 100 to 200.
         picture::set_colour(2, 2, 2, 1);
         p.quads.blit_coloured(0, 0, 16, 16, x + 12, y + 12);
       },
       {{14, 14, {255, 0, 0}}, {26, 14, {0, 255, 0}}, {26, 26, {200, 200, 200}}}},
      {"multiplier per channel, both mirrors",
       match::exact,
       [](pictures& p, float x, float y) {
         // The multiplier halves only green, and the piece is flipped both ways. The top left
         // shows grey as (100, 50, 100), and the bottom left shows green as (0, 100, 0).
         picture::set_colour(1, 0.5f, 1, 1);
         p.quads.blit_coloured(0, 0, 16, 16, x + 12, y + 12, 3);
       },
       {{14, 14, {100, 50, 100}}, {26, 14, blue}, {14, 26, {0, 100, 0}}, {26, 26, red}}},
      {"one piece at two tints, then the first again",
       match::exact,
       // Each tint of a piece is its own: a second tint must not reuse the first one's colours.
       [](pictures& p, float x, float y) {
         // The grey quadrant at 0.5 gives 50 and at 1.5 gives 150. The third draw must show 50
         // again, not the 150 left over from the second.
         picture::set_colour(0.5f, 0.5f, 0.5f, 1);
         p.quads.blit_coloured(8, 8, 16, 16, x + 4, y + 4);
         picture::set_colour(1.5f, 1.5f, 1.5f, 1);
         p.quads.blit_coloured(8, 8, 16, 16, x + 20, y + 4);
         picture::set_colour(0.5f, 0.5f, 0.5f, 1);
         p.quads.blit_coloured(8, 8, 16, 16, x + 4, y + 20);
       },
       {{6, 6, {50, 50, 50}}, {22, 6, {150, 150, 150}}, {6, 22, {50, 50, 50}}, {22, 22, back}}},
      {"coloured blit mirrored top to bottom",
       match::exact,
       [](pictures& p, float x, float y) { p.quads.blit_coloured(0, 0, 16, 16, x + 12, y + 12, 2); },
       {{14, 14, blue}, {26, 14, grey}, {14, 26, red}, {26, 26, green}}},
      {"multiplier 2 at alpha 0.5",
       match::exact,
       [](pictures& p, float x, float y) {
         // Grey doubled stays below full intensity, where one pass and two agree.
         picture::set_colour(2, 2, 2, 0.5f);
         // Grey doubled is 200, and at half alpha over 40 that gives 100 + 20 = 120.
         p.quads.blit_coloured(8, 8, 16, 16, x + 16, y + 16);
       },
       {{20, 20, {120, 120, 120}}}},
      {"turned a quarter counter-clockwise",
       match::loose,
       [](pictures& p, float x, float y) { p.quads.blit_rotated(0, 0, 16, 16, x + 12, y + 12, 90, 1, 1); },
       {{14, 14, green}, {26, 14, grey}, {14, 26, red}, {26, 26, blue}}},
      {"zoom 2, mirrored left to right",
       match::loose,
       [](pictures& p, float x, float y) { p.quads.blit_rotated(0, 0, 16, 16, x + 12, y + 12, 0, 2, 1, 1); },
       {{8, 8, green}, {32, 8, red}, {8, 32, grey}, {32, 32, blue}, {2, 2, back}}},
      {"zoom 2 at alpha 0.5, mirrored top to bottom",
       match::loose,
       [](pictures& p, float x, float y) { p.quads.blit_rotated(0, 0, 16, 16, x + 12, y + 12, 0, 2, 0.5f, 2); },
       {{8, 8, {20, 20, 120}}, {32, 32, {20, 120, 20}}}},
      {"turned a quarter, zoom 2, both mirrors",
       match::loose,
       [](pictures& p, float x, float y) { p.quads.blit_rotated(0, 0, 16, 16, x + 12, y + 12, 90, 2, 1, 3); },
       {{8, 8, blue}, {32, 8, red}, {8, 32, grey}, {32, 32, green}}},
      {"mirrored left to right, then turned a quarter",
       match::loose,
       [](pictures& p, float x, float y) { p.quads.blit_rotated(0, 0, 16, 16, x + 12, y + 12, 90, 1, 1, 1); },
       {{14, 14, red}, {26, 14, blue}, {14, 26, green}, {26, 26, grey}}},
      {"turned 30 degrees at alpha 0.5",
       match::loose,
       // 24 x 24 about (20, 20); each quadrant's middle turned 30 degrees.
       [](pictures& p, float x, float y) { p.quads.blit_rotated(0, 0, 16, 16, x + 12, y + 12, 30, 1.5f, 0.5f); },
       {{12, 18, {120, 20, 20}},
        {22, 12, {20, 120, 20}},
        {18, 28, {20, 20, 120}},
        {28, 22, {70, 70, 70}},
        {6, 6, back},
        {34, 34, back}}},
      {"turned with the multiplier",
       match::loose,
       [](pictures& p, float x, float y) {
         // Turned 180 degrees, the grey quadrant comes to the top left and becomes (50, 100, 100),
         // and red at the bottom right becomes (100, 0, 0). The full alpha of 1 from the call is
         // what shows, not the 0.25.
         picture::set_colour(0.5f, 1, 1, 0.25f);  // the blit's own alpha wins over this one
         p.quads.blit_rotated(0, 0, 16, 16, x + 12, y + 12, 180, 1, 1);
       },
       {{14, 14, {50, 100, 100}}, {26, 26, {100, 0, 0}}}},
      {"zoom 2 with multiplier 2",
       match::loose,
       // The tinted path of a scaled blit brightens as the unscaled one does.
       [](pictures& p, float x, float y) {
         picture::set_colour(2, 2, 2, 1);
         // The piece is 32 x 32 around the same centre, so the probes at 8 and 32 fall in its red
         // and grey quadrants.
         p.quads.blit_rotated(0, 0, 16, 16, x + 12, y + 12, 0, 2, 1);
       },
       {{8, 8, {255, 0, 0}}, {32, 32, {200, 200, 200}}}},
      {"additive",
       match::exact,
       [](pictures& p, float x, float y) {
         picture::set_additive_blending(true);
         // With additive blending the draw adds to the background: red becomes 200 + 40 = 240 with
         // 40 in the other channels, and grey becomes 140.
         p.quads.blit(0, 0, 16, 16, x + 12, y + 12);
       },
       {{14, 14, {240, 40, 40}}, {26, 26, {140, 140, 140}}}},
      {"a part mirrored both ways at two opacities",
       match::exact,
       [](pictures& p, float x, float y) {
         picture::set_colour(1, 1, 1, 0.25f);
         // The piece is the right column, green over grey, and flipping it both ways puts grey on
         // top. At alpha 0.25, grey gives 25 + 30 = 55 and green gives (30, 80, 30). At 0.75 they
         // give 85 and (10, 160, 10).
         p.quads.blit_coloured(8, 0, 16, 16, x + 12, y + 12, 3);
         picture::set_colour(1, 1, 1, 0.75f);
         p.quads.blit_coloured(8, 0, 16, 16, x + 24, y + 12, 3);
       },
       {{14, 14, {55, 55, 55}},
        {14, 24, {30, 80, 30}},
        {26, 14, {85, 85, 85}},
        {26, 24, {10, 160, 10}},
        {22, 14, back}}},
      {"tinted, faded and mirrored",
       match::exact,
       [](pictures& p, float x, float y) {
         picture::set_colour(0.5f, 1, 2, 0.5f);
         // Only the top half is drawn, so y 21 is background. Mirrored, green comes first: (0,
         // 200, 0) x 0.5 alpha + 20 gives (20, 120, 20), and red halved twice plus 20 gives (70,
         // 20, 20).
         p.quads.blit_coloured(0, 0, 16, 8, x + 12, y + 12, 1);
       },
       {{14, 14, {20, 120, 20}}, {26, 14, {70, 20, 20}}, {14, 21, back}}},
      {"additive at alpha 0.5",
       match::exact,
       [](pictures& p, float x, float y) {
         picture::set_additive_blending(true);
         // Additive at half alpha adds half the colour to 40: red gives 140 and grey gives 50 + 40
         // = 90.
         p.quads.blit_stretched(0, 0, 16, 16, x + 4, y + 4, x + 36, y + 36, 0.5f);
       },
       {{8, 8, {140, 40, 40}}, {32, 32, {90, 90, 90}}}},
      {"additive with multiplier 2",
       match::exact,
       [](pictures& p, float x, float y) {
         picture::set_additive_blending(true);
         picture::set_colour(2, 2, 2, 1);
         // Grey doubled to 200, then added to 40, gives 240.
         p.quads.blit_coloured(8, 8, 16, 16, x + 16, y + 16);
       },
       {{20, 20, {240, 240, 240}}}},
      {"additive fill",
       match::exact,
       [](pictures& p, float x, float y) {
         picture::set_additive_blending(true);
         // The fill adds colour x 255 x 0.5 to 40: 25.5, 51 and 76.5 give 66, 91 and 117 after
         // rounding.
         p.blank.fill_rect(x + 4, y + 4, x + 36, y + 36, 0.2f, 0.4f, 0.6f, 0.5f);
       },
       {{20, 20, {66, 91, 117}}}},
      {"linear filtering, stretched",
       match::loose,
       [](pictures& p, float x, float y) { p.smooth.blit_stretched(0, 0, 16, 16, x + 4, y + 4, x + 36, y + 36, 1); },
       {{8, 8, red}, {32, 8, green}, {8, 32, blue}, {30, 30, grey}}},
      {"colour key",
       match::exact,
       [](pictures& p, float x, float y) { p.keyed.blit(0, 0, 8, 8, x + 16, y + 16); },
       {{16, 16, back}, {17, 22, back}, {19, 19, {0, 150, 250}}, {20, 20, {0, 150, 250}}}},
  };
}

// Returns the whole RGBA frame for one renderer kind. An empty vector means the window did not
// open, which callers check with ASSERT_FALSE(empty()).
std::vector<uint8_t> draw_scene(int kind) {
  kit::window w(kind);
  EXPECT_TRUE(w.create(scene_width, scene_height, 32, true, "scene")) << w.last_error();
  if (!w.is_open()) return {};
  pictures p;
  std::vector<uint32_t> quads(16 * 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      rgb c = y < 8 ? (x < 8 ? red : green) : (x < 8 ? blue : grey);
      quads[y * 16 + x] = pixel(c.r, c.g, c.b);
    }
  EXPECT_TRUE(p.quads.load_pixels(quads.data(), 16, 16));
  p.smooth.set_linear_filtering(true);
  EXPECT_TRUE(p.smooth.load_pixels(quads.data(), 16, 16));
  std::vector<uint32_t> keyed(8 * 8, pixel(255, 255, 255));
  for (int y = 2; y < 6; ++y)
    for (int x = 2; x < 6; ++x) keyed[y * 8 + x] = pixel(0, 150, 250);
  // The key is set before the load, so it applies as the pixels arrive.
  p.keyed.set_colour_key(true);
  EXPECT_TRUE(p.keyed.load_pixels(keyed.data(), 8, 8));

  w.set_clear_colour(bg / 255.0f, bg / 255.0f, bg / 255.0f);
  w.set_view(0, 0, 0, 1, true);
  std::vector<scene_step> steps = scene_steps();
  // The static colour and additive state are reset before each step, so a step that sets them
  // cannot change the next. Step 9, for example, draws at column 1, row 1, that is (40, 40).
  for (size_t i = 0; i < steps.size(); ++i) {
    kit::picture::set_colour(1, 1, 1, 1);
    kit::picture::set_additive_blending(false);
    steps[i].draw(p, static_cast<float>(i % columns * cell), static_cast<float>(i / columns * cell));
  }
  // The static state is reset once more, so nothing drawn later in the process inherits the last
  // step's settings.
  kit::picture::set_colour(1, 1, 1, 1);
  kit::picture::set_additive_blending(false);
  w.flip();
  // The frame is read out as 320 x 240 x 4 bytes.
  std::vector<uint8_t> frame(static_cast<size_t>(scene_width) * scene_height * 4);
  EXPECT_TRUE(w.read_pixels(0, 0, scene_width, scene_height, frame.data()));
  return frame;
}

// Each back end's scene, drawn once for all the tests below.
const std::vector<uint8_t>& scene(int kind) {
  // Each kind's scene is drawn at most once per process, even though both the probe checks and the
  // comparison of the two back ends read it. A reference into a std::map stays valid when later
  // kinds are added.
  static std::map<int, std::vector<uint8_t>> drawn;
  auto found = drawn.find(kind);
  if (found == drawn.end()) found = drawn.emplace(kind, draw_scene(kind)).first;
  return found->second;
}

rgb scene_pixel(const std::vector<uint8_t>& frame, int x, int y) {
  // Each row is scene_width pixels of 4 bytes, and only r, g and b are returned.
  const uint8_t* p = frame.data() + (static_cast<size_t>(y) * scene_width + x) * 4;
  return {p[0], p[1], p[2]};
}

class SceneKinds : public ::testing::TestWithParam<int> {};

TEST_P(SceneKinds, GivesTheExpectedColoursAtTheProbes) {
  const std::vector<uint8_t>& frame = scene(GetParam());
  ASSERT_FALSE(frame.empty());
  std::vector<scene_step> steps = scene_steps();
  // This checks that every step has a cell: 8 columns times 6 rows allows at most 48 steps.
  ASSERT_LE(steps.size(), static_cast<size_t>(columns * (scene_height / cell)));
  for (size_t i = 0; i < steps.size(); ++i) {
    const int cx = static_cast<int>(i % columns) * cell, cy = static_cast<int>(i / columns) * cell;
    // Exact steps allow 2 per channel, and loose steps allow 8 because turning, zooming or
    // filtering shifts edges and blends colours.
    const int tolerance = steps[i].tolerance == match::exact ? 2 : 8;
    for (const probe& pr : steps[i].probes) {
      rgb got = scene_pixel(frame, cx + pr.x, cy + pr.y);
      EXPECT_LE(difference(got, pr.colour), tolerance)
          << renderer_name(GetParam()) << ", " << steps[i].name << " at (" << pr.x << ", " << pr.y << "): got " << got.r
          << ", " << got.g << ", " << got.b << "; want " << pr.colour.r << ", " << pr.colour.g << ", " << pr.colour.b;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothRenderers, SceneKinds, ::testing::ValuesIn(test_support::both_renderers),
                         test_support::renderer_test_name);

// Fills, lines and axis-aligned blits agree within 2 per channel everywhere; turned, zoomed
// and filtered blits may be a pixel apart along their edges, so each pixel there need only
// match the other back end's pixel or one of its neighbours within 8.
TEST(Scene, BothBackEndsGiveTheSamePixels) {
  // The two frames come from the same cache the probe checks use, so no scene is drawn twice.
  const std::vector<uint8_t>& soft = scene(kit::renderer_2d);
  const std::vector<uint8_t>& gl = scene(kit::renderer_opengl);
  ASSERT_FALSE(soft.empty());
  ASSERT_FALSE(gl.empty());
  std::vector<scene_step> steps = scene_steps();
  for (size_t i = 0; i < steps.size(); ++i) {
    const int cx = static_cast<int>(i % columns) * cell, cy = static_cast<int>(i / columns) * cell;
    int failures = 0;
    // Each cell stops reporting after three mismatched pixels.
    for (int y = cy; y < cy + cell && failures < 3; ++y)
      for (int x = cx; x < cx + cell && failures < 3; ++x) {
        rgb a = scene_pixel(soft, x, y);
        int best = difference(a, scene_pixel(gl, x, y));
        int allowed = 2;
        // For loose steps the best match is searched over the other back end's 3 x 3
        // neighbourhood, staying inside the same cell. For example, an edge that OpenGL draws one
        // pixel further right still finds its match in the neighbour.
        if (steps[i].tolerance == match::loose) {
          allowed = 8;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
              int nx = x + dx, ny = y + dy;
              if (nx < cx || ny < cy || nx >= cx + cell || ny >= cy + cell) continue;
              best = std::min(best, difference(a, scene_pixel(gl, nx, ny)));
            }
        }
        // Only the difference from the pixel at the same place is reported, even when neighbours
        // were searched.
        if (best > allowed) {
          rgb b = scene_pixel(gl, x, y);
          ADD_FAILURE() << steps[i].name << " at (" << x - cx << ", " << y - cy << "): 2D gives " << a.r << ", " << a.g
                        << ", " << a.b << "; OpenGL " << b.r << ", " << b.g << ", " << b.b;
          ++failures;
        }
      }
  }
}

}  // namespace
