#pragma once
// The kit's picture object: an image held as a texture of the open game window, and the
// filled rectangles, lines and blits drawn with it. Positions are window pixels from the top
// left, taken through the window's world view; source rectangles are pixels of the image.
// Colours run 0..1; the colour multiplier may pass 1 to brighten (2 doubles a channel).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kit {

struct image_rgba;

// A step run over a picture's decoded pixels (RGBA bytes, rows from the top) before the colour
// key is applied; the game's recolouring hooks in here.
using pixel_transform = std::function<void(uint8_t* rgba, std::size_t pixel_count)>;

class picture {
 public:
  picture();
  ~picture();
  picture(const picture&) = delete;
  picture& operator=(const picture&) = delete;

  // Loading. Each load replaces what the picture held. Source rectangles are reckoned in a
  // square, its side (`texture_side`) the smallest power of two of at least 4 that holds the
  // image, with the image at its top left and transparent black around it; the texture itself
  // holds only the image, so a sheet costs its own size. Pixels whose colour (after the
  // transform) equals the colour key get alpha 0. A failure leaves the picture empty and says
  // why in `last_error()`.
  void set_colour_key(bool on, uint8_t red = 255, uint8_t green = 255, uint8_t blue = 255);
  void set_linear_filtering(bool on);
  bool load(const std::string& path, const pixel_transform& transform = nullptr);
  // From 32-bit pixels whose bytes in memory are red, green, blue, alpha; row y starts at
  // pixel y * width.
  bool load_pixels(const uint32_t* pixels, int width, int height, const pixel_transform& transform = nullptr);
  bool load_image(const image_rgba& image, const pixel_transform& transform = nullptr);
  // Deletes the image; the picture can still fill and draw lines.
  void unload();

  bool is_loaded() const { return width_ > 0; }
  int width() const { return width_; }  // of the image, not the texture
  int height() const { return height_; }
  int texture_side() const { return side_; }
  const std::string& last_error() const { return error_; }

  // Reads the image back as RGBA bytes, width x height x 4, rows from the top.
  bool read_pixels(std::vector<uint8_t>& rgba) const;
  // Whether the image's pixel (x, y) shows, its alpha (after the colour key) at least half;
  // false outside the image. Kept from the load, so asking never reads the texture back.
  bool opaque_at(int x, int y) const;

  // Drawing state shared by every picture: the colour multiplier of the coloured and turned
  // blits, and the blend mode of everything drawn (normal: source alpha, one minus source
  // alpha; additive: source alpha, one).
  static void set_colour(float red, float green, float blue, float alpha);
  static void set_additive_blending(bool on);

  // A filled rectangle from (left, top) to (right, bottom), right and bottom outside.
  void fill_rect(float left, float top, float right, float bottom, float red, float green, float blue,
                 float alpha) const;
  // A one-pixel line, both end pixels included.
  void draw_line(float x1, float y1, float x2, float y2, float red, float green, float blue, float alpha) const;

  // The source rectangle (left, top, right, bottom) at (x, y), unscaled and opaque apart from
  // the image's own alpha; the colour multiplier does not apply.
  void blit(float src_left, float src_top, float src_right, float src_bottom, float x, float y,
            bool mirror_left_right = false) const;
  // The source rectangle stretched over the destination rectangle at `alpha`, turned by
  // `angle` degrees about the destination's centre, with the multiplier's colour.
  void blit_stretched(float src_left, float src_top, float src_right, float src_bottom, float dest_left, float dest_top,
                      float dest_right, float dest_bottom, float alpha, float angle = 0,
                      bool mirror_left_right = false) const;
  // The source rectangle at (x, y), unscaled, times the colour multiplier (its alpha
  // included). `mirror`: bit 0 left-right, bit 1 top-bottom.
  void blit_coloured(float src_left, float src_top, float src_right, float src_bottom, float x, float y,
                     int mirror = 0) const;
  // The source rectangle placed as an unscaled blit at (x, y) would be, then zoomed and
  // turned `angle` degrees counter-clockwise about its centre, at `alpha`, with the
  // multiplier's colour. `mirror` as above.
  void blit_rotated(float src_left, float src_top, float src_right, float src_bottom, float x, float y, float angle,
                    float zoom, float alpha, int mirror = 0) const;

 private:
  // Checks that set error_ when they fail.
  bool holds_pixels(const image_rgba& image);
  bool fits_texture(int width, int height);
  // Takes the checked pixels over: transform, colour key, then the texture.
  bool prepare(std::vector<uint8_t> image, int width, int height, const pixel_transform& transform);
  uint32_t ready_texture() const;
  void draw_textured(float src_left, float src_top, float src_right, float src_bottom, float centre_x, float centre_y,
                     float width, float height, float angle, bool flip_x, bool flip_y, float r, float g, float b,
                     float a) const;

  int width_ = 0, height_ = 0, side_ = 0;
  bool key_on_ = false;
  uint8_t key_r_ = 255, key_g_ = 255, key_b_ = 255;
  bool linear_ = false;
  mutable uint32_t texture_ = 0;
  mutable uint32_t texture_generation_ = 0;
  mutable std::vector<uint8_t> pending_;  // texture pixels waiting for a window to upload to
  std::vector<uint8_t> opaque_;           // one bit a pixel, rows from the top: alpha >= 128
  std::string error_;
};

}  // namespace kit
