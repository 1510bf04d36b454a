// The 2D-renderer drawing back end of the DirectX edition: SDL's 2D renderer with any driver
// but OpenGL (Direct3D where SDL offers it, the software renderer here). This edition exists
// for machines whose OpenGL drivers fail, so nothing here may create an OpenGL context, not
// even the test context SDL makes on Linux to decide how to show a software window.
//
// Tinted blits (lighting, highlights) do not go through the 2D renderer's colour modulation,
// which is many times slower than a plain blit and stops at 1: the tinted piece of the sheet is
// made once as a texture of its own, its colours multiplied (and clamped) by the tint, and kept
// in a cache keyed by the sheet, the piece and the tint in bytes. Lighting is steady from frame
// to frame, so a warm frame draws only plain blits. The cache holds at most
// `tint_cache_budget` bytes of pieces and drops the longest unused first. The sheet's pixels
// for a new piece are read back from its texture, unblended: keeping a second copy of every
// sheet in memory for the pieces would cost as much again as the sheets themselves.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kit/backend.h"
#include "kit/draw_geometry.h"

namespace kit::detail {
namespace {

uint8_t to_byte(float v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

SDL_BlendMode sdl_blend(blend_mode blend) {
  return blend == blend_mode::additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

// A right angle (or none) keeps a rectangle axis-aligned.
bool is_right_angle(float degrees) {
  double turn = std::fmod(static_cast<double>(degrees), 90.0);
  return turn == 0.0;
}

struct texture_entry {
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
  bool linear = false;
};

constexpr size_t tint_cache_budget = size_t{48} << 20;

// One tinted piece: the sheet, the piece's rectangle and the tint. A tint channel is kept as the
// multiplier in 255ths up to 2 (510), as the two-pass modulation would have applied it.
struct tint_key {
  uint32_t texture;
  int32_t x, y, w, h;
  uint16_t r, g, b;
  bool operator==(const tint_key& o) const {
    return texture == o.texture && x == o.x && y == o.y && w == o.w && h == o.h && r == o.r &&
           g == o.g && b == o.b;
  }
};
struct tint_key_hash {
  size_t operator()(const tint_key& k) const {
    uint64_t h = k.texture;
    for (uint64_t v : {uint64_t(uint32_t(k.x)), uint64_t(uint32_t(k.y)), uint64_t(uint32_t(k.w)),
                       uint64_t(uint32_t(k.h)), uint64_t(k.r) | uint64_t(k.g) << 16 | uint64_t(k.b) << 32})
      h = (h ^ v) * 0x100000001B3ull + (h >> 29);
    return static_cast<size_t>(h);
  }
};
struct tinted_piece {
  tint_key key;
  SDL_Texture* texture;
  size_t bytes;
};

// A channel's multiplier in 255ths: the normal part (up to 255) and the part above 1.
uint16_t tint_units(float m) {
  return static_cast<uint16_t>(to_byte(std::min(m, 1.0f)) + to_byte(std::min(m, 2.0f) - 1.0f));
}

// c x m / 255 in the 2D renderer's integer rounding, the parts below and above 1 apart, clamped.
uint32_t tint_channel(uint32_t c, uint16_t units) {
  const uint32_t low = std::min<uint32_t>(units, 255), high = units - low;
  return std::min<uint32_t>(255, c * low / 255 + c * high / 255);
}

class soft_backend final : public backend {
 public:
  explicit soft_backend(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    max_texture_ = std::min(info.max_texture_width > 0 ? info.max_texture_width : 16384,
                            info.max_texture_height > 0 ? info.max_texture_height : 16384);
    SDL_GetRendererOutputSize(renderer_, &width_, &height_);
  }

  ~soft_backend() override {
    for (tinted_piece& p : tinted_) SDL_DestroyTexture(p.texture);
    for (auto& [id, entry] : textures_) SDL_DestroyTexture(entry.texture);
    SDL_DestroyRenderer(renderer_);
  }

  int renderer_kind() const override { return 0; }
  int max_texture_side() const override { return max_texture_; }

  uint32_t create_texture(int width, int height, const uint8_t* rgba, bool linear) override {
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STATIC, width, height);
    if (texture == nullptr) return 0;
    // The renderer's own pixel order, so that blits take the fast same-format path.
    std::vector<uint32_t> native(static_cast<size_t>(width) * height);
    if (SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGBA32, rgba, width * 4,
                          SDL_PIXELFORMAT_ARGB8888, native.data(), width * 4) != 0 ||
        SDL_UpdateTexture(texture, nullptr, native.data(), width * 4) != 0) {
      SDL_DestroyTexture(texture);
      return 0;
    }
    SDL_SetTextureScaleMode(texture, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    uint32_t id = next_id_++;
    texture_entry& entry = textures_[id];
    entry.texture = texture;
    entry.width = width;
    entry.height = height;
    entry.linear = linear;
    return id;
  }

  void destroy_texture(uint32_t texture) override {
    auto found = textures_.find(texture);
    if (found == textures_.end()) return;
    drop_tinted_pieces(texture);
    SDL_DestroyTexture(found->second.texture);
    textures_.erase(found);
  }

  void set_texture_filter(uint32_t texture, bool linear) override {
    auto found = textures_.find(texture);
    if (found == textures_.end()) return;
    found->second.linear = linear;
    SDL_SetTextureScaleMode(found->second.texture,
                            linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    drop_tinted_pieces(texture);
  }

  bool read_texture(uint32_t texture, int width, int height, uint8_t* rgba) override {
    auto found = textures_.find(texture);
    if (found == textures_.end() || width > found->second.width || height > found->second.height)
      return false;
    // Copied unblended into a render target and read from there; the frame is left alone.
    SDL_Texture* target = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_TARGET, width, height);
    if (target == nullptr) return false;
    SDL_Texture* source = found->second.texture;
    bool ok = SDL_SetRenderTarget(renderer_, target) == 0;
    if (ok) {
      SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
      SDL_SetTextureColorMod(source, 255, 255, 255);
      SDL_SetTextureAlphaMod(source, 255);
      SDL_Rect area{0, 0, width, height};
      ok = SDL_RenderCopy(renderer_, source, &area, &area) == 0 &&
           SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_RGBA32, rgba, width * 4) == 0;
      SDL_SetRenderTarget(renderer_, nullptr);
    }
    SDL_DestroyTexture(target);
    return ok;
  }

  void clear(colour_f c) override {
    SDL_SetRenderDrawColor(renderer_, to_byte(c.r), to_byte(c.g), to_byte(c.b), 255);
    SDL_RenderClear(renderer_);
  }

  void fill(const placed_rect& rect, colour_f c, blend_mode blend) override {
    SDL_SetRenderDrawBlendMode(renderer_, sdl_blend(blend));
    SDL_Color colour{to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a)};
    SDL_SetRenderDrawColor(renderer_, colour.r, colour.g, colour.b, colour.a);
    quad_corners q = corners_of(rect);
    if (is_right_angle(rect.angle)) {
      float left = std::min({q.x[0], q.x[1], q.x[2], q.x[3]});
      float right = std::max({q.x[0], q.x[1], q.x[2], q.x[3]});
      float top = std::min({q.y[0], q.y[1], q.y[2], q.y[3]});
      float bottom = std::max({q.y[0], q.y[1], q.y[2], q.y[3]});
      SDL_FRect r{left, top, right - left, bottom - top};
      SDL_RenderFillRectF(renderer_, &r);
      return;
    }
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = SDL_Vertex{{q.x[i], q.y[i]}, colour, {0, 0}};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, nullptr, v, 4, indices, 6);
  }

  void line(float x1, float y1, float x2, float y2, colour_f c, blend_mode blend) override {
    if (std::fabs(x2 - x1) > longest_line || std::fabs(y2 - y1) > longest_line) return;
    SDL_SetRenderDrawBlendMode(renderer_, sdl_blend(blend));
    SDL_SetRenderDrawColor(renderer_, to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a));
    points_.clear();
    for_each_line_pixel(static_cast<int>(std::floor(x1)), static_cast<int>(std::floor(y1)),
                        static_cast<int>(std::floor(x2)), static_cast<int>(std::floor(y2)),
                        [this](int x, int y) {
                          points_.push_back({static_cast<float>(x), static_cast<float>(y)});
                        });
    SDL_RenderDrawPointsF(renderer_, points_.data(), static_cast<int>(points_.size()));
  }

  void draw(const textured_draw& d) override {
    auto found = textures_.find(d.texture);
    if (found == textures_.end()) return;
    SDL_Texture* texture = found->second.texture;
    float alpha = std::clamp(d.colour.a, 0.0f, 1.0f);
    if (alpha <= 0.0f) return;

    SDL_Rect src{static_cast<int>(std::lround(d.src_left)),
                 static_cast<int>(std::lround(d.src_top)),
                 static_cast<int>(std::lround(d.src_right - d.src_left)),
                 static_cast<int>(std::lround(d.src_bottom - d.src_top))};
    if (src.w <= 0 || src.h <= 0) return;
    SDL_FRect dest{d.dest.centre_x - d.dest.width * 0.5f, d.dest.centre_y - d.dest.height * 0.5f,
                   d.dest.width, d.dest.height};
    int flip = (d.flip_x ? SDL_FLIP_HORIZONTAL : 0) | (d.flip_y ? SDL_FLIP_VERTICAL : 0);
    // SDL turns clockwise on the screen; the kit's angles turn counter-clockwise.
    double angle = -static_cast<double>(d.dest.angle);

    const uint16_t r = tint_units(d.colour.r), g = tint_units(d.colour.g), b = tint_units(d.colour.b);
    if (r != 255 || g != 255 || b != 255) {
      SDL_Texture* piece = tinted_piece_for(found->first, found->second, src, r, g, b);
      if (piece != nullptr) {
        texture = piece;
        src = SDL_Rect{0, 0, src.w, src.h};
      }
    }
    SDL_SetTextureAlphaMod(texture, to_byte(alpha));
    SDL_SetTextureBlendMode(texture, sdl_blend(d.blend));
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    copy(texture, src, dest, angle, flip);
  }

  void present() override { SDL_RenderPresent(renderer_); }

  bool read_pixels(int x, int y, int width, int height, uint8_t* rgba) override {
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > width_ ||
        y + height > height_)
      return false;
    SDL_Rect area{x, y, width, height};
    if (SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_RGBA32, rgba, width * 4) != 0)
      return false;
    for (int i = 0; i < width * height; ++i) rgba[i * 4 + 3] = 255;
    return true;
  }

 private:
  // The tinted copy of a piece of the sheet, made on first use; nullptr when it cannot be made
  // (the piece is then drawn untinted rather than not at all).
  SDL_Texture* tinted_piece_for(uint32_t id, const texture_entry& sheet, const SDL_Rect& src,
                                uint16_t r, uint16_t g, uint16_t b) {
    const tint_key key{id, src.x, src.y, src.w, src.h, r, g, b};
    auto found = tint_index_.find(key);
    if (found != tint_index_.end()) {
      tinted_.splice(tinted_.begin(), tinted_, found->second);
      return found->second->texture;
    }
    if (src.x < 0 || src.y < 0 || src.x + src.w > sheet.width || src.y + src.h > sheet.height)
      return nullptr;
    const size_t bytes = static_cast<size_t>(src.w) * src.h * 4;
    if (bytes > tint_cache_budget / 4) return nullptr;
    while (!tinted_.empty() && tint_bytes_ + bytes > tint_cache_budget) {
      tinted_piece& old = tinted_.back();
      tint_bytes_ -= old.bytes;
      tint_index_.erase(old.key);
      SDL_DestroyTexture(old.texture);
      tinted_.pop_back();
    }
    scratch_.resize(static_cast<size_t>(src.w) * src.h);
    if (!read_piece(sheet.texture, src, scratch_.data())) return nullptr;
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STATIC, src.w, src.h);
    if (texture == nullptr) return nullptr;
    for (uint32_t& p : scratch_)
      p = (p & 0xFF000000u) | tint_channel((p >> 16) & 0xFF, r) << 16 |
          tint_channel((p >> 8) & 0xFF, g) << 8 | tint_channel(p & 0xFF, b);
    SDL_UpdateTexture(texture, nullptr, scratch_.data(), src.w * 4);
    SDL_SetTextureScaleMode(texture, sheet.linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    tinted_.push_front(tinted_piece{key, texture, bytes});
    tint_index_[key] = tinted_.begin();
    tint_bytes_ += bytes;
    return texture;
  }

  // The piece `src` of a sheet's texture as ARGB8888 pixels, exactly as stored: copied
  // unblended and unmodulated into a render target of its size and read from there. The frame
  // being drawn is left alone.
  bool read_piece(SDL_Texture* sheet, const SDL_Rect& src, uint32_t* argb) {
    SDL_Texture* target = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_TARGET, src.w, src.h);
    if (target == nullptr) return false;
    bool ok = SDL_SetRenderTarget(renderer_, target) == 0;
    if (ok) {
      SDL_SetTextureBlendMode(sheet, SDL_BLENDMODE_NONE);
      SDL_SetTextureColorMod(sheet, 255, 255, 255);
      SDL_SetTextureAlphaMod(sheet, 255);
      const SDL_Rect whole{0, 0, src.w, src.h};
      ok = SDL_RenderCopy(renderer_, sheet, &src, &whole) == 0 &&
           SDL_RenderReadPixels(renderer_, &whole, SDL_PIXELFORMAT_ARGB8888, argb, src.w * 4) == 0;
      SDL_SetRenderTarget(renderer_, nullptr);
    }
    SDL_DestroyTexture(target);
    return ok;
  }

  void drop_tinted_pieces(uint32_t id) {
    for (auto it = tinted_.begin(); it != tinted_.end();) {
      if (it->key.texture != id) {
        ++it;
        continue;
      }
      tint_bytes_ -= it->bytes;
      tint_index_.erase(it->key);
      SDL_DestroyTexture(it->texture);
      it = tinted_.erase(it);
    }
  }

  void copy(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dest, double angle,
            int flip) {
    if (angle == 0.0 && flip == 0)
      SDL_RenderCopyF(renderer_, texture, &src, &dest);
    else
      SDL_RenderCopyExF(renderer_, texture, &src, &dest, angle, nullptr,
                        static_cast<SDL_RendererFlip>(flip));
  }

  SDL_Renderer* renderer_;
  std::unordered_map<uint32_t, texture_entry> textures_;
  uint32_t next_id_ = 1;
  int max_texture_ = 0;
  int width_ = 0, height_ = 0;
  std::vector<SDL_FPoint> points_;
  std::list<tinted_piece> tinted_;  // most recently used first
  std::unordered_map<tint_key, std::list<tinted_piece>::iterator, tint_key_hash> tint_index_;
  size_t tint_bytes_ = 0;
  std::vector<uint32_t> scratch_;
};

// Direct3D first where the platform has it, then the others that are not OpenGL; the
// software renderer is always there.
int pick_render_driver() {
  static const char* const preferred[] = {"direct3d11", "direct3d12", "direct3d", "metal",
                                          "software"};
  int count = SDL_GetNumRenderDrivers();
  for (const char* name : preferred) {
    for (int i = 0; i < count; ++i) {
      SDL_RendererInfo info{};
      if (SDL_GetRenderDriverInfo(i, &info) == 0 && SDL_strcmp(info.name, name) == 0) return i;
    }
  }
  return -1;
}

}  // namespace

std::unique_ptr<backend> make_soft_backend(SDL_Window* window, std::string& error) {
  // Without this SDL on Linux opens a throw-away OpenGL context to decide whether to show a
  // software window through OpenGL.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
  // Naming a driver turns SDL's draw batching off unless asked for; everything here draws
  // through SDL, so batching is safe.
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  int index = pick_render_driver();
  if (index < 0) {
    error = "No 2D renderer without OpenGL is available.";
    return nullptr;
  }
  SDL_Renderer* renderer = SDL_CreateRenderer(window, index, 0);
  if (renderer == nullptr) {
    error = std::string("The 2D renderer could not start: ") + SDL_GetError();
    return nullptr;
  }
  return std::make_unique<soft_backend>(renderer);
}

}  // namespace kit::detail
