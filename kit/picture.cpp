/*
 * Loads images into a picture and draws them through the current backend. Every load passes the
 * size checks, then prepare applies the transform and colour key, builds the opacity mask and
 * keeps the pixels pending. ready_texture uploads them only once a backend exists, and forgets a
 * texture from an earlier backend generation. Each blit turns its arguments into a centre, size
 * and angle for draw_textured. That method rejects bad input, trims any part past the image and
 * hands the draw to the backend through placed(). The colour multiplier and blend mode live in one
 * file-level state shared by every picture.
 */
#include "kit/picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "kit/backend.h"
#include "kit/image.h"
#include "kit/window.h"

namespace kit {

namespace {

// The largest texture side taken even where the driver allows more: a square of 8192 is
// already 256 MB, and a wild size in a damaged file must not take the machine's memory.
constexpr int largest_side = 8192;

// One instance serves all pictures: the static setters write it and each draw reads it at that
// moment, so a change applies to every later draw of any picture.
struct shared_draw_state {
  detail::colour_f colour;
  detail::blend_mode blend = detail::blend_mode::normal;
};
shared_draw_state draw_state;

// Needed because a NaN fails every comparison, so the range checks below would not catch it alone.
bool finite(float v) { return std::isfinite(v); }

// Doubles from 4 until both sides fit: 100 x 30 goes 4, 8, 16, 32, 64, 128 and gives 128; 64 x 64
// gives 64. fits_texture caps sides at 8192 first, so the doubling cannot overflow.
int texture_side_for(int width, int height) {
  int side = 4;
  while (side < width || side < height) side *= 2;
  return side;
}

// Moves a point drawn in the world view into window pixels.
void through_view(float& x, float& y) {
  // With no window the point stays in world coordinates.
  const window* w = window::current();
  if (w == nullptr) return;
  const window::view_transform& v = w->view();
  // Zoom first, then the view's turn, then the translation; with zoom 1, cos 1 and sin 0 the point
  // only shifts by the translation.
  float zx = x * v.zoom, zy = y * v.zoom;
  x = v.translate_x + zx * v.cos + zy * v.sin;
  y = v.translate_y - zx * v.sin + zy * v.cos;
}

// The centre goes through the view, the size is scaled by its zoom and its rotation is added to
// the angle. Without a window these are zoom 1 and turn 0.
detail::placed_rect placed(float centre_x, float centre_y, float width, float height, float angle) {
  through_view(centre_x, centre_y);
  const window* w = window::current();
  float zoom = w != nullptr ? w->view().zoom : 1.0f;
  float turn = w != nullptr ? w->view().rotation : 0.0f;
  return {centre_x, centre_y, width * zoom, height * zoom, angle + turn};
}

}  // namespace

picture::picture() = default;

picture::~picture() { unload(); }

void picture::set_colour(float red, float green, float blue, float alpha) {
  draw_state.colour = {red, green, blue, alpha};
}

void picture::set_additive_blending(bool on) {
  draw_state.blend = on ? detail::blend_mode::additive : detail::blend_mode::normal;
}

void picture::set_colour_key(bool on, uint8_t red, uint8_t green, uint8_t blue) {
  key_on_ = on;
  key_r_ = red;
  key_g_ = green;
  key_b_ = blue;
}

// Kept for later uploads. It is applied to an existing texture only if that texture belongs to the
// current backend generation.
void picture::set_linear_filtering(bool on) {
  linear_ = on;
  detail::backend* b = detail::current_backend();
  if (texture_ != 0 && b != nullptr && texture_generation_ == detail::backend_generation())
    b->set_texture_filter(texture_, on);
}

// A texture from an older backend generation is only forgotten, not destroyed. The colour key,
// filtering and last error survive the unload.
void picture::unload() {
  detail::backend* b = detail::current_backend();
  if (texture_ != 0 && b != nullptr && texture_generation_ == detail::backend_generation())
    b->destroy_texture(texture_);
  texture_ = 0;
  pending_.clear();
  pending_.shrink_to_fit();
  opaque_.clear();
  opaque_.shrink_to_fit();
  width_ = height_ = side_ = 0;
}

bool picture::load(const std::string& path, const pixel_transform& transform) {
  unload();
  image_rgba image;
  std::string reason;
  // A decoder that gives no reason still leaves a message naming the file.
  if (!decode_image_file(path, image, reason)) {
    error_ = reason.empty() ? "The image " + path + " could not be read." : reason;
    return false;
  }
  if (!holds_pixels(image) || !fits_texture(image.width, image.height)) return false;
  // The decoded pixels become the picture's own: a sheet is never held twice while loading.
  return prepare(std::move(image.pixels), image.width, image.height, transform);
}

bool picture::load_pixels(const uint32_t* pixels, int width, int height, const pixel_transform& transform) {
  unload();
  if (pixels == nullptr) {
    error_ = "No pixels were given for the picture.";
    return false;
  }
  // The size is checked before width * height * 4 bytes are read from `pixels`; the caller must
  // supply that many.
  if (!fits_texture(width, height)) return false;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(pixels);
  return prepare(std::vector<uint8_t>(bytes, bytes + static_cast<size_t>(width) * height * 4), width, height,
                 transform);
}

bool picture::load_image(const image_rgba& image, const pixel_transform& transform) {
  unload();
  if (!holds_pixels(image) || !fits_texture(image.width, image.height)) return false;
  // The image is const, so its pixels are copied here rather than moved.
  return prepare(image.pixels, image.width, image.height, transform);
}

bool picture::holds_pixels(const image_rgba& image) {
  if (image.width < 1 || image.height < 1 ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) {
    error_ = "The image has no pixels.";
    return false;
  }
  return true;
}

// error_ is cleared first, so a load that succeeds leaves last_error() empty. The limit is the
// smaller of the backend's and 8192, or 8192 with no backend.
bool picture::fits_texture(int width, int height) {
  error_.clear();
  detail::backend* b = detail::current_backend();
  const int max_side = b != nullptr ? std::min(b->max_texture_side(), largest_side) : largest_side;
  if (width < 1 || height < 1 || width > max_side || height > max_side) {
    error_ = "A picture of " + std::to_string(width) + " x " + std::to_string(height) +
             " pixels does not fit a texture (at most " + std::to_string(max_side) + ").";
    return false;
  }
  return true;
}

bool picture::prepare(std::vector<uint8_t> image, int width, int height, const pixel_transform& transform) {
  // The transform runs before the key, so the key matches the recoloured colours.
  if (transform) transform(image.data(), static_cast<size_t>(width) * height);
  if (key_on_) {
    for (size_t i = 0; i < image.size(); i += 4)
      if (image[i] == key_r_ && image[i + 1] == key_g_ && image[i + 2] == key_b_) image[i + 3] = 0;
  }

  width_ = width;
  height_ = height;
  side_ = texture_side_for(width, height);
  const size_t pixels = static_cast<size_t>(width) * height;
  // Pixel i is bit i % 8 of byte i / 8: pixel 10 is bit 2 of byte 1. Alpha 128 or more counts as
  // shown.
  opaque_.assign((pixels + 7) / 8, 0);
  for (size_t i = 0; i < pixels; ++i)
    if (image[i * 4 + 3] >= 128) opaque_[i / 8] = static_cast<uint8_t>(opaque_[i / 8] | (1u << (i % 8)));
  pending_ = std::move(image);
  // With a backend the upload is tried now, so a driver refusal fails the load. Without one the
  // pixels wait in pending_ for a window.
  if (detail::current_backend() != nullptr && ready_texture() == 0) {
    error_ = "The graphics driver could not hold a texture of " + std::to_string(width) + " x " +
             std::to_string(height) + ".";
    unload();
    return false;
  }
  return true;
}

// The picture's texture on the open window, uploaded on first need; 0 when there is none.
uint32_t picture::ready_texture() const {
  detail::backend* b = detail::current_backend();
  if (b == nullptr) return 0;
  // The old handle is dropped. A new upload follows only while pending_ still holds pixels, and
  // those are released after a successful upload.
  if (texture_ != 0 && texture_generation_ != detail::backend_generation()) texture_ = 0;
  if (texture_ == 0 && !pending_.empty()) {
    texture_ = b->create_texture(width_, height_, pending_.data(), linear_);
    if (texture_ != 0) {
      texture_generation_ = detail::backend_generation();
      pending_.clear();
      pending_.shrink_to_fit();
    }
  }
  return texture_;
}

bool picture::read_pixels(std::vector<uint8_t>& rgba) const {
  rgba.clear();
  if (!is_loaded()) return false;
  rgba.resize(static_cast<size_t>(width_) * height_ * 4);
  // Pixels not yet uploaded are copied as they are; otherwise the texture is read back.
  if (!pending_.empty()) {
    rgba = pending_;
    return true;
  }
  uint32_t texture = ready_texture();
  detail::backend* b = detail::current_backend();
  if (texture == 0 || b == nullptr || !b->read_texture(texture, width_, height_, rgba.data())) {
    rgba.clear();
    return false;
  }
  return true;
}

bool picture::opaque_at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  const size_t i = static_cast<size_t>(y) * width_ + x;
  // The size test also covers an empty mask after unload.
  return i / 8 < opaque_.size() && (opaque_[i / 8] & (1u << (i % 8))) != 0;
}

void picture::fill_rect(float left, float top, float right, float bottom, float red, float green, float blue,
                        float alpha) const {
  detail::backend* b = detail::current_backend();
  // Written as !(a > b) so NaN, empty and inverted rectangles are all skipped.
  if (b == nullptr || !(right > left) || !(bottom > top)) return;
  if (!finite(left) || !finite(top) || !finite(right) || !finite(bottom)) return;
  float w = right - left, h = bottom - top;
  // The rectangle becomes a centre and size with angle 0, so placed() applies the view like a
  // blit.
  b->fill(placed(left + w * 0.5f, top + h * 0.5f, w, h, 0), {red, green, blue, alpha}, draw_state.blend);
}

void picture::draw_line(float x1, float y1, float x2, float y2, float red, float green, float blue, float alpha) const {
  detail::backend* b = detail::current_backend();
  if (b == nullptr || !finite(x1) || !finite(y1) || !finite(x2) || !finite(y2)) return;
  // Only the end points go through the view; the line stays one pixel wide at any zoom.
  through_view(x1, y1);
  through_view(x2, y2);
  b->line(x1, y1, x2, y2, {red, green, blue, alpha}, draw_state.blend);
}

void picture::draw_textured(float src_left, float src_top, float src_right, float src_bottom, float centre_x,
                            float centre_y, float width, float height, float angle, bool flip_x, bool flip_y, float r,
                            float g, float b, float a) const {
  detail::backend* back = detail::current_backend();
  if (back == nullptr || !is_loaded()) return;
  const float values[] = {src_left, src_top, src_right, src_bottom, centre_x, centre_y, width,
                          height,   angle,   r,         g,          b,        a};
  for (float v : values)
    if (!finite(v)) return;
  // A source outside the texture would read what is not the picture's.
  const float side = static_cast<float>(side_);
  // Bounds are checked against the power-of-two square, not the image, as source rectangles are
  // reckoned in it.
  if (!(src_right > src_left) || !(src_bottom > src_top) || src_left < 0 || src_top < 0 || src_right > side ||
      src_bottom > side)
    return;
  // A zero or negative alpha would draw nothing visible.
  if (!(width > 0) || !(height > 0) || a <= 0) return;
  // The texture holds the image alone; the rest of the square it is reckoned in is clear, so
  // a source reaching past the image draws only its part inside, over the same place.
  const float image_w = static_cast<float>(width_), image_h = static_cast<float>(height_);
  // A source lying wholly in the clear part of the square has nothing to draw.
  if (src_left >= image_w || src_top >= image_h) return;
  // Example: image 100 wide, side 128, source x 80..120 drawn 80 wide. cut_x is 20 and scale_x is
  // 2, so dx is -20. The width becomes 40 and src_right becomes 100: the centre moves left by 20
  // and the left edge stays put.
  if (src_right > image_w || src_bottom > image_h) {
    const float cut_x = std::max(0.0f, src_right - image_w), cut_y = std::max(0.0f, src_bottom - image_h);
    const float scale_x = width / (src_right - src_left), scale_y = height / (src_bottom - src_top);
    // The part cut off lies on the right and bottom of the source: on the left or top of the
    // drawing when it is mirrored. The centre moves by half the cut, turned with the drawing.
    const float dx = (flip_x ? 0.5f : -0.5f) * cut_x * scale_x;
    const float dy = (flip_y ? 0.5f : -0.5f) * cut_y * scale_y;
    // Degrees to radians; the rotation uses the same sign convention as through_view.
    const float turn = angle * 3.14159265358979f / 180.0f;
    const float c = std::cos(turn), s = std::sin(turn);
    centre_x += dx * c + dy * s;
    centre_y += -dx * s + dy * c;
    width -= cut_x * scale_x;
    height -= cut_y * scale_y;
    src_right -= cut_x;
    src_bottom -= cut_y;
  }
  // The first upload may happen here, after every check has passed.
  uint32_t texture = ready_texture();
  if (texture == 0) return;
  detail::textured_draw d;
  d.texture = texture;
  d.src_left = src_left;
  d.src_top = src_top;
  d.src_right = src_right;
  d.src_bottom = src_bottom;
  d.dest = placed(centre_x, centre_y, width, height, angle);
  d.flip_x = flip_x;
  d.flip_y = flip_y;
  d.colour = {r, g, b, a};
  d.blend = draw_state.blend;
  back->draw(d);
}

// The colour is fixed at 1, 1, 1, 1, so the multiplier is ignored. The centre is the top left plus
// half the source size.
void picture::blit(float src_left, float src_top, float src_right, float src_bottom, float x, float y,
                   bool mirror_left_right) const {
  const float w = src_right - src_left, h = src_bottom - src_top;
  draw_textured(src_left, src_top, src_right, src_bottom, x + w * 0.5f, y + h * 0.5f, w, h, 0, mirror_left_right, false,
                1, 1, 1, 1);
}

// The alpha argument replaces the multiplier's alpha; its red, green and blue still apply.
void picture::blit_stretched(float src_left, float src_top, float src_right, float src_bottom, float dest_left,
                             float dest_top, float dest_right, float dest_bottom, float alpha, float angle,
                             bool mirror_left_right) const {
  const float w = dest_right - dest_left, h = dest_bottom - dest_top;
  const detail::colour_f& c = draw_state.colour;
  draw_textured(src_left, src_top, src_right, src_bottom, dest_left + w * 0.5f, dest_top + h * 0.5f, w, h, angle,
                mirror_left_right, false, c.r, c.g, c.b, alpha);
}

// Bit 0 of `mirror` flips left-right and bit 1 flips top-bottom.
void picture::blit_coloured(float src_left, float src_top, float src_right, float src_bottom, float x, float y,
                            int mirror) const {
  const float w = src_right - src_left, h = src_bottom - src_top;
  const detail::colour_f& c = draw_state.colour;
  draw_textured(src_left, src_top, src_right, src_bottom, x + w * 0.5f, y + h * 0.5f, w, h, 0, (mirror & 1) != 0,
                (mirror & 2) != 0, c.r, c.g, c.b, c.a);
}

void picture::blit_rotated(float src_left, float src_top, float src_right, float src_bottom, float x, float y,
                           float angle, float zoom, float alpha, int mirror) const {
  // The centre comes from the unzoomed size, so zoom and turn act about the spot an unscaled blit
  // would centre on.
  const float w = src_right - src_left, h = src_bottom - src_top;
  const detail::colour_f& c = draw_state.colour;
  draw_textured(src_left, src_top, src_right, src_bottom, x + w * 0.5f, y + h * 0.5f, w * zoom, h * zoom, angle,
                (mirror & 1) != 0, (mirror & 2) != 0, c.r, c.g, c.b, alpha);
}

}  // namespace kit
