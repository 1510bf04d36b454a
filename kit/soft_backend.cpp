// The 2D-renderer drawing back end of the DirectX edition: SDL's 2D renderer with any driver
// but OpenGL (Direct3D where SDL offers it, the software renderer here). This edition exists
// for machines whose OpenGL drivers fail, so nothing here may create an OpenGL context, not
// even the test context SDL makes on Linux to decide how to show a software window.
//
// Tinted, faded and mirrored blits (lighting, highlights, translucent creatures and effects, a
// creature facing the other way) do not go through the 2D renderer's colour and alpha
// modulation or its flipping, which take SDL's general per-pixel blitter at several times the
// cost of a plain blit (and colour modulation stops at 1): the piece of the sheet is made once
// as a texture of its own, its colours multiplied (and clamped) by the tint, its alpha scaled by
// the opacity as SDL would scale it, its rows or columns reversed, and kept in a cache keyed by
// the sheet, the piece, the tint and opacity in bytes and the mirroring. Lighting and opacity
// are steady from frame to frame, so a warm frame draws only plain blits. A turned piece is
// still mirrored by SDL, which mirrors it before turning it. The cache holds at most
// `tint_cache_budget` bytes of pieces and drops the longest unused first. The sheet's pixels
// for a new piece are read back from its texture, unblended: keeping a second copy of every
// sheet in memory for the pieces would cost as much again as the sheets themselves.
//
// On SDL's software renderer the plain blits themselves (unscaled, unturned, at full opacity,
// normal or additive: most of a frame's) are made here straight onto the window's surface that
// the renderer draws on, after SDL has drawn what it still holds. SDL's blitter visits every
// texel of a piece, and a sprite's are mostly clear; each sheet's rows are described once, on
// its first plain blit, as runs of texels that show (kit/frame_drawing.h), so a blit touches only
// what it changes, copies opaque runs whole and blends the rest with SDL's own arithmetic. The
// pixels are SDL's to the bit, placed as SDL places a blit; the runs cost a few bytes a run,
// not a second copy of the sheet. The texels are read where the renderer keeps them (a
// streaming texture's memory, which the software renderer never moves). Unturned fills are
// made there too, with SDL's rounding, and the kept floor below is kept in the frame's own
// format, so that showing it again is a plain row copy.
//
// The floor of the map is most of a frame's pixels and rarely changes while the view stands:
// the game draws it as a kept layer (`begin_layer` .. `end_layer`). Its calls are held back
// until the layer ends and compared with the ones that made the kept picture: the same calls
// show the kept picture again in one unblended copy; the same calls moved by whole pixels
// (the view scrolled) show the kept picture moved and draw only the strips it no longer
// covers. Calls that changed where a later unchanged call paints every pixel over them with an
// opaque picture (the title's moving strip behind its solid background) change nothing that
// shows, so the kept picture is shown then too. Anything else draws the calls as they came and
// keeps the result. The comparison is of every call, so a change of lighting, fog, zone or
// sheet can never show a stale floor.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kit/backend.h"
#include "kit/draw_geometry.h"
#include "kit/frame_drawing.h"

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

// A texture's own texels where the software renderer keeps them (null with any other driver),
// and their runs for copies straight onto the frame, described on the first such copy.
struct direct_texels {
  const uint32_t* texels = nullptr;
  size_t pitch = 0;  // in texels
  int width = 0, height = 0;
  std::unique_ptr<texel_runs> runs;
};

struct texture_entry {
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
  bool linear = false;
  bool opaque = false;  // every texel's alpha is full
  direct_texels direct;
};

constexpr size_t tint_cache_budget = size_t{48} << 20;

// One made piece: the sheet, the piece's rectangle, the tint, the opacity and the mirroring. A
// tint channel is kept as the multiplier in 255ths up to 2 (510), as the two-pass modulation
// would have applied it; the opacity in 255ths; the mirroring as SDL's flip bits.
struct tint_key {
  uint32_t texture;
  int32_t x, y, w, h;
  uint16_t r, g, b;
  uint8_t a, flip;
  bool operator==(const tint_key& o) const {
    return texture == o.texture && x == o.x && y == o.y && w == o.w && h == o.h && r == o.r &&
           g == o.g && b == o.b && a == o.a && flip == o.flip;
  }
};
struct tint_key_hash {
  size_t operator()(const tint_key& k) const {
    uint64_t h = k.texture;
    for (uint64_t v : {uint64_t(uint32_t(k.x)), uint64_t(uint32_t(k.y)), uint64_t(uint32_t(k.w)),
                       uint64_t(uint32_t(k.h)), uint64_t(k.r) | uint64_t(k.g) << 16 | uint64_t(k.b) << 32 | uint64_t(k.a) << 48 |
                           uint64_t(k.flip) << 56})
      h = (h ^ v) * 0x100000001B3ull + (h >> 29);
    return static_cast<size_t>(h);
  }
};
struct tinted_piece {
  tint_key key;
  SDL_Texture* texture;
  size_t bytes;
  direct_texels direct;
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

// One drawing call held back inside a kept layer.
struct layer_call {
  enum kind_t : uint8_t { fill, line, draw } kind = draw;
  textured_draw blit;       // draw
  placed_rect rect;         // fill; a line keeps its two ends here (x1, y1, x2, y2)
  colour_f colour;          // fill and line
  blend_mode blend = blend_mode::normal;
};

bool same_colour(const colour_f& a, const colour_f& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
bool same_rect(const placed_rect& a, const placed_rect& b) {
  return a.centre_x == b.centre_x && a.centre_y == b.centre_y && a.width == b.width &&
         a.height == b.height && a.angle == b.angle;
}
bool same_call(const layer_call& a, const layer_call& b) {
  if (a.kind != b.kind) return false;
  if (a.kind != layer_call::draw)
    return same_rect(a.rect, b.rect) && same_colour(a.colour, b.colour) && a.blend == b.blend;
  const textured_draw &x = a.blit, &y = b.blit;
  return x.texture == y.texture && x.src_left == y.src_left && x.src_top == y.src_top &&
         x.src_right == y.src_right && x.src_bottom == y.src_bottom && same_rect(x.dest, y.dest) &&
         x.flip_x == y.flip_x && x.flip_y == y.flip_y && same_colour(x.colour, y.colour) &&
         x.blend == y.blend;
}

layer_call moved_call(layer_call c, float dx, float dy) {
  if (c.kind == layer_call::draw) {
    c.blit.dest.centre_x += dx;
    c.blit.dest.centre_y += dy;
  } else {
    c.rect.centre_x += dx;
    c.rect.centre_y += dy;
    if (c.kind == layer_call::line) {
      c.rect.width += dx;
      c.rect.height += dy;
    }
  }
  return c;
}

// The pixels a call can touch, a little generously.
SDL_Rect call_bounds(const layer_call& c) {
  float left, top, right, bottom;
  if (c.kind == layer_call::line) {
    left = std::min(c.rect.centre_x, c.rect.width);
    right = std::max(c.rect.centre_x, c.rect.width);
    top = std::min(c.rect.centre_y, c.rect.height);
    bottom = std::max(c.rect.centre_y, c.rect.height);
  } else {
    const quad_corners q = corners_of(c.kind == layer_call::draw ? c.blit.dest : c.rect);
    left = std::min({q.x[0], q.x[1], q.x[2], q.x[3]});
    right = std::max({q.x[0], q.x[1], q.x[2], q.x[3]});
    top = std::min({q.y[0], q.y[1], q.y[2], q.y[3]});
    bottom = std::max({q.y[0], q.y[1], q.y[2], q.y[3]});
  }
  constexpr float far_out = 1 << 20;
  left = std::clamp(left, -far_out, far_out), right = std::clamp(right, -far_out, far_out);
  top = std::clamp(top, -far_out, far_out), bottom = std::clamp(bottom, -far_out, far_out);
  const int x = static_cast<int>(std::floor(left)) - 2, y = static_cast<int>(std::floor(top)) - 2;
  return SDL_Rect{x, y, static_cast<int>(std::ceil(right)) + 3 - x,
                  static_cast<int>(std::ceil(bottom)) + 3 - y};
}

bool whole(float v) { return v == std::floor(v); }

// A call that lands on whole pixels and is neither scaled nor turned draws the same pixels
// wherever it is moved by whole pixels, and the same pixels inside a clip as without one.
bool moves_exactly(const layer_call& c) {
  if (c.kind == layer_call::line) return true;
  if (c.kind == layer_call::fill)
    return is_right_angle(c.rect.angle) && whole(c.rect.centre_x - c.rect.width * 0.5f) &&
           whole(c.rect.centre_y - c.rect.height * 0.5f) && whole(c.rect.width) &&
           whole(c.rect.height);
  const textured_draw& d = c.blit;
  return d.dest.angle == 0 && !d.flip_x && !d.flip_y &&
         d.dest.width == static_cast<float>(std::lround(d.src_right - d.src_left)) &&
         d.dest.height == static_cast<float>(std::lround(d.src_bottom - d.src_top)) &&
         whole(d.dest.centre_x - d.dest.width * 0.5f) &&
         whole(d.dest.centre_y - d.dest.height * 0.5f);
}

// The pixels a call that moves exactly covers: its rectangle, or a line's box.
SDL_Rect exact_area(const layer_call& c) {
  if (c.kind == layer_call::line) {
    const int x1 = static_cast<int>(std::floor(std::min(c.rect.centre_x, c.rect.width)));
    const int y1 = static_cast<int>(std::floor(std::min(c.rect.centre_y, c.rect.height)));
    const int x2 = static_cast<int>(std::floor(std::max(c.rect.centre_x, c.rect.width)));
    const int y2 = static_cast<int>(std::floor(std::max(c.rect.centre_y, c.rect.height)));
    return SDL_Rect{x1, y1, x2 - x1 + 1, y2 - y1 + 1};
  }
  const placed_rect& r = c.kind == layer_call::draw ? c.blit.dest : c.rect;
  return SDL_Rect{static_cast<int>(r.centre_x - r.width * 0.5f),
                  static_cast<int>(r.centre_y - r.height * 0.5f), static_cast<int>(r.width),
                  static_cast<int>(r.height)};
}

// Whether every pixel's alpha is full.
bool all_opaque(const uint8_t* rgba, int width, int height) {
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  for (size_t i = 0; i < n; ++i)
    if (rgba[i * 4 + 3] != 255) return false;
  return true;
}

// `a` less `hole`: up to four rectangles added to `out`.
void subtract_rect(const SDL_Rect& a, const SDL_Rect& hole, std::vector<SDL_Rect>& out) {
  SDL_Rect cut{0, 0, 0, 0};
  if (SDL_IntersectRect(&a, &hole, &cut) != SDL_TRUE) {
    out.push_back(a);
    return;
  }
  if (cut.y > a.y) out.push_back(SDL_Rect{a.x, a.y, a.w, cut.y - a.y});
  if (cut.y + cut.h < a.y + a.h) out.push_back(SDL_Rect{a.x, cut.y + cut.h, a.w, a.y + a.h - cut.y - cut.h});
  if (cut.x > a.x) out.push_back(SDL_Rect{a.x, cut.y, cut.x - a.x, cut.h});
  if (cut.x + cut.w < a.x + a.w) out.push_back(SDL_Rect{cut.x + cut.w, cut.y, a.x + a.w - cut.x - cut.w, cut.h});
}

SDL_Rect within(const SDL_Rect& a, const SDL_Rect& area) {
  SDL_Rect r{0, 0, 0, 0};
  if (SDL_IntersectRect(&a, &area, &r) != SDL_TRUE) return SDL_Rect{0, 0, 0, 0};
  return r;
}

// Two calls that move exactly put the same pixels inside `area`. A blit cut down to the window
// by the game draws a different piece of the same picture at the same place, so blits are
// alike when they place the same texture the same way and cover the same pixels of `area`.
bool alike_within(const layer_call& a, const layer_call& b, const SDL_Rect& area) {
  if (a.kind != layer_call::draw || b.kind != layer_call::draw) {
    if (a.kind == layer_call::line || b.kind == layer_call::line) return same_call(a, b);
    if (a.kind != b.kind || !same_colour(a.colour, b.colour) || a.blend != b.blend) return false;
  } else {
    const textured_draw &x = a.blit, &y = b.blit;
    if (x.texture != y.texture || !same_colour(x.colour, y.colour) || x.blend != y.blend ||
        x.dest.centre_x - x.dest.width * 0.5f - x.src_left !=
            y.dest.centre_x - y.dest.width * 0.5f - y.src_left ||
        x.dest.centre_y - x.dest.height * 0.5f - x.src_top !=
            y.dest.centre_y - y.dest.height * 0.5f - y.src_top)
      return false;
  }
  const SDL_Rect p = within(exact_area(a), area), q = within(exact_area(b), area);
  return p.x == q.x && p.y == q.y && p.w == q.w && p.h == q.h;
}

class soft_backend final : public backend {
 public:
  soft_backend(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    software_ = info.name != nullptr && SDL_strcmp(info.name, "software") == 0;
    max_texture_ = std::min(info.max_texture_width > 0 ? info.max_texture_width : 16384,
                            info.max_texture_height > 0 ? info.max_texture_height : 16384);
    SDL_GetRendererOutputSize(renderer_, &width_, &height_);
  }

  ~soft_backend() override {
    if (kept_.texture != nullptr) SDL_DestroyTexture(kept_.texture);
    for (tinted_piece& p : tinted_) SDL_DestroyTexture(p.texture);
    for (auto& [id, entry] : textures_) SDL_DestroyTexture(entry.texture);
    SDL_DestroyRenderer(renderer_);
  }

  int renderer_kind() const override { return 0; }
  int max_texture_side() const override { return max_texture_; }

  uint32_t create_texture(int width, int height, const uint8_t* rgba, bool linear) override {
    // Converted straight into the texture's own memory, in the renderer's own pixel order so
    // that blits take the fast same-format path: sheets come and go with the sprite cache while
    // the game runs, and a buffer for each would be filled, converted and copied once more.
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, width, height);
    if (texture == nullptr) return 0;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) {
      SDL_DestroyTexture(texture);
      return 0;
    }
    const bool converted = SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGBA32, rgba, width * 4,
                                             SDL_PIXELFORMAT_ARGB8888, pixels, pitch) == 0;
    SDL_UnlockTexture(texture);
    if (!converted) {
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
    entry.opaque = all_opaque(rgba, width, height);
    if (software_) entry.direct = direct_texels_at(pixels, pitch, width, height);
    return id;
  }

  void destroy_texture(uint32_t texture) override {
    auto found = textures_.find(texture);
    if (found == textures_.end()) return;
    drop_tinted_pieces(texture);
    // Ids are never given twice, so only a kept layer drawn with this texture goes with it.
    if (kept_.valid && std::any_of(kept_.calls.begin(), kept_.calls.end(), [&](const layer_call& c) {
          return c.kind == layer_call::draw && c.blit.texture == texture;
        }))
      kept_.valid = false;
    SDL_DestroyTexture(found->second.texture);
    textures_.erase(found);
  }

  void set_texture_filter(uint32_t texture, bool linear) override {
    auto found = textures_.find(texture);
    // Unchanged, the tinted pieces and the kept layer still hold.
    if (found == textures_.end() || found->second.linear == linear) return;
    found->second.linear = linear;
    SDL_SetTextureScaleMode(found->second.texture,
                            linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    drop_tinted_pieces(texture);
    kept_.valid = false;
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
    if (capturing_) draw_held_calls();
    clear_colour_ = c;
    drawn_since_clear_ = false;
    // Cleared when something is drawn: a kept layer shown whole covers every pixel anyway.
    clear_pending_ = true;
  }

  void fill(const placed_rect& rect, colour_f c, blend_mode blend) override {
    if (capturing_) {
      layer_calls_.push_back({layer_call::fill, {}, rect, c, blend});
      return;
    }
    drawn_since_clear_ = true;
    apply_clear();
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
      if (!fill_directly(r, colour, blend)) SDL_RenderFillRectF(renderer_, &r);
      return;
    }
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = SDL_Vertex{{q.x[i], q.y[i]}, colour, {0, 0}};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, nullptr, v, 4, indices, 6);
  }

  void line(float x1, float y1, float x2, float y2, colour_f c, blend_mode blend) override {
    if (std::fabs(x2 - x1) > longest_line || std::fabs(y2 - y1) > longest_line) return;
    if (capturing_) {
      layer_calls_.push_back({layer_call::line, {}, placed_rect{x1, y1, x2, y2, 0}, c, blend});
      return;
    }
    drawn_since_clear_ = true;
    apply_clear();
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
    if (capturing_) {
      layer_calls_.push_back({layer_call::draw, d, {}, {}, {}});
      return;
    }
    drawn_since_clear_ = true;
    apply_clear();
    auto found = textures_.find(d.texture);
    if (found == textures_.end()) return;
    SDL_Texture* texture = found->second.texture;
    direct_texels* direct = &found->second.direct;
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
    uint8_t a = to_byte(alpha);
    // A turned piece is mirrored by SDL as it is turned; only an unturned one is made mirrored.
    const int made_flip = angle == 0.0 ? flip : 0;
    if (r != 255 || g != 255 || b != 255 || a != 255 || made_flip != 0) {
      const tint_key key{found->first, src.x, src.y, src.w, src.h, r, g, b, a,
                         static_cast<uint8_t>(made_flip)};
      tinted_piece* piece = tinted_piece_for(found->second, src, key);
      if (piece != nullptr) {
        texture = piece->texture;
        direct = &piece->direct;
        src = SDL_Rect{0, 0, src.w, src.h};
        a = 255;
        flip &= ~made_flip;
      }
    }
    if (angle == 0.0 && flip == 0 && a == 255 && copy_directly(*direct, src, dest, d.blend)) return;
    SDL_SetTextureAlphaMod(texture, a);
    SDL_SetTextureBlendMode(texture, sdl_blend(d.blend));
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    copy(texture, src, dest, angle, flip);
  }

  void begin_layer(float origin_x, float origin_y) override {
    if (capturing_) draw_held_calls();
    capturing_ = true;
    layer_on_clear_ = !drawn_since_clear_;
    layer_origin_x_ = origin_x;
    layer_origin_y_ = origin_y;
    layer_calls_.clear();
  }

  void end_layer() override {
    if (!capturing_) return;
    capturing_ = false;
    if (!keep_layers_) {
      for (const layer_call& c : layer_calls_) draw_call(c);
      layer_calls_.clear();
      return;
    }
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    // The kept picture stands for these calls only over the same clear colour and size.
    const bool usable = kept_.valid && layer_on_clear_ && !drawn_since_clear_ &&
                        kept_.width == width && kept_.height == height &&
                        same_colour(kept_.clear, clear_colour_);
    if (usable && kept_.calls.size() == layer_calls_.size() &&
        std::equal(layer_calls_.begin(), layer_calls_.end(), kept_.calls.begin(), same_call)) {
      clear_pending_ = false;
      show_kept(SDL_Rect{0, 0, width, height}, SDL_Rect{0, 0, width, height});
      drawn_since_clear_ = true;
      return;
    }
    if (usable && changes_hidden(width, height)) {
      // The same picture as the kept one; the new calls stand for it from now on.
      clear_pending_ = false;
      show_kept(SDL_Rect{0, 0, width, height}, SDL_Rect{0, 0, width, height});
      drawn_since_clear_ = true;
      kept_.calls.swap(layer_calls_);
      layer_calls_.clear();
      return;
    }
    apply_clear();
    if (!(usable && draw_moved_layer(width, height)))
      for (const layer_call& c : layer_calls_) draw_call(c);
    drawn_since_clear_ = true;
    kept_.valid = false;
    if (layer_on_clear_ && keep_frame(width, height)) {
      kept_.valid = true;
      kept_.clear = clear_colour_;
      kept_.origin_x = layer_origin_x_;
      kept_.origin_y = layer_origin_y_;
      kept_.calls.swap(layer_calls_);
    }
    layer_calls_.clear();
  }

  void keep_layers(bool on) override { keep_layers_ = on; }

  void present() override {
    if (capturing_) draw_held_calls();
    apply_clear();
    drawn_since_clear_ = true;
    SDL_RenderPresent(renderer_);
  }

  bool read_pixels(int x, int y, int width, int height, uint8_t* rgba) override {
    if (capturing_) draw_held_calls();
    apply_clear();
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
  void apply_clear() {
    if (!clear_pending_) return;
    clear_pending_ = false;
    const colour_f& c = clear_colour_;
    SDL_SetRenderDrawColor(renderer_, to_byte(c.r), to_byte(c.g), to_byte(c.b), 255);
    SDL_RenderClear(renderer_);
  }

  // A layer left open when something else must reach the frame: its calls drawn as they are,
  // nothing kept.
  void draw_held_calls() {
    capturing_ = false;
    kept_.valid = false;
    for (const layer_call& c : layer_calls_) draw_call(c);
    layer_calls_.clear();
  }

  void draw_call(const layer_call& c) {
    if (c.kind == layer_call::draw)
      draw(c.blit);
    else if (c.kind == layer_call::fill)
      fill(c.rect, c.colour, c.blend);
    else
      line(c.rect.centre_x, c.rect.centre_y, c.rect.width, c.rect.height, c.colour, c.blend);
  }

  // The kept picture's `from` copied unblended onto the frame's `to`.
  void show_kept(const SDL_Rect& from, const SDL_Rect& to) {
    SDL_SetTextureBlendMode(kept_.texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureAlphaMod(kept_.texture, 255);
    SDL_SetTextureColorMod(kept_.texture, 255, 255, 255);
    SDL_RenderCopy(renderer_, kept_.texture, &from, &to);
  }

  // The layer's calls are the kept ones moved by whole pixels wherever the kept picture still
  // covers the window: that part is copied moved, and only the strips it leaves are drawn,
  // clipped to them. False, with nothing drawn, when the calls say otherwise.
  bool draw_moved_layer(int width, int height) {
    const float fdx = layer_origin_x_ - kept_.origin_x, fdy = layer_origin_y_ - kept_.origin_y;
    if (!(std::fabs(fdx) < static_cast<float>(width) && std::fabs(fdy) < static_cast<float>(height)))
      return false;
    const int dx = static_cast<int>(std::lround(fdx)), dy = static_cast<int>(std::lround(fdy));
    if (static_cast<float>(dx) != fdx || static_cast<float>(dy) != fdy) return false;
    if (!std::all_of(layer_calls_.begin(), layer_calls_.end(), moves_exactly)) return false;
    const SDL_Rect still{std::max(0, dx), std::max(0, dy), width - std::abs(dx),
                         height - std::abs(dy)};
    auto meets = [](const layer_call& c, const SDL_Rect& r) {
      const SDL_Rect b = call_bounds(c);
      return SDL_HasIntersection(&b, &r) == SDL_TRUE;
    };
    auto covers = [](const layer_call& c, const SDL_Rect& r) {
      const SDL_Rect b = exact_area(c);
      return SDL_HasIntersection(&b, &r) == SDL_TRUE;
    };
    // Every call reaching the part still covered, in order, must be a kept one moved.
    size_t i = 0, j = 0;
    const size_t n = layer_calls_.size(), m = kept_.calls.size();
    for (;;) {
      while (i < n && !covers(layer_calls_[i], still)) ++i;
      layer_call old;
      while (j < m && !covers(old = moved_call(kept_.calls[j], static_cast<float>(dx),
                                               static_cast<float>(dy)),
                              still))
        ++j;
      if (i == n || j == m) {
        if (i != n || j != m) return false;
        break;
      }
      if (!alike_within(layer_calls_[i], old, still)) return false;
      ++i, ++j;
    }
    show_kept(SDL_Rect{still.x - dx, still.y - dy, still.w, still.h}, still);
    SDL_Rect strips[2];
    int count = 0;
    if (dy != 0) strips[count++] = SDL_Rect{0, dy > 0 ? 0 : height + dy, width, std::abs(dy)};
    if (dx != 0) strips[count++] = SDL_Rect{dx > 0 ? 0 : width + dx, still.y, std::abs(dx), still.h};
    for (int k = 0; k < count; ++k) {
      SDL_RenderSetClipRect(renderer_, &strips[k]);
      for (const layer_call& c : layer_calls_)
        if (meets(c, strips[k])) draw_call(c);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    return true;
  }

  // The pixels a call surely paints over with full opacity, whatever lay there: an unturned
  // blit at full opacity and normal blending of a piece of an opaque texture. Empty otherwise.
  // Placed on whole pixels it paints exactly its rectangle; otherwise its edges are taken a
  // pixel in, so that no rounding of the placement can leave a pixel out.
  SDL_Rect opaque_area(const layer_call& c) const {
    const SDL_Rect none{0, 0, 0, 0};
    if (c.kind != layer_call::draw) return none;
    const textured_draw& d = c.blit;
    if (d.dest.angle != 0 || d.blend != blend_mode::normal || to_byte(d.colour.a) != 255) return none;
    auto found = textures_.find(d.texture);
    if (found == textures_.end() || !found->second.opaque) return none;
    const texture_entry& t = found->second;
    // A piece reaching past the texture is cut, and its placement with it.
    if (std::lround(d.src_left) < 0 || std::lround(d.src_top) < 0 ||
        std::lround(d.src_right) > t.width || std::lround(d.src_bottom) > t.height ||
        std::lround(d.src_right - d.src_left) <= 0 || std::lround(d.src_bottom - d.src_top) <= 0)
      return none;
    const float left = d.dest.centre_x - d.dest.width * 0.5f, top = d.dest.centre_y - d.dest.height * 0.5f;
    constexpr float far_out = 1 << 20;
    if (!(std::fabs(left) < far_out && std::fabs(top) < far_out && d.dest.width < far_out &&
          d.dest.height < far_out))
      return none;
    if (whole(left) && whole(top) && whole(d.dest.width) && whole(d.dest.height))
      return SDL_Rect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(d.dest.width),
                      static_cast<int>(d.dest.height)};
    const int x1 = static_cast<int>(std::ceil(left)) + 1, y1 = static_cast<int>(std::ceil(top)) + 1;
    const int x2 = static_cast<int>(std::floor(left + d.dest.width)) - 1;
    const int y2 = static_cast<int>(std::floor(top + d.dest.height)) - 1;
    if (x2 <= x1 || y2 <= y1) return none;
    return SDL_Rect{x1, y1, x2 - x1, y2 - y1};
  }

  // Whether the layer's calls draw the kept picture although some differ from the kept ones:
  // every pixel that a changed call (as it was or as it is) could touch inside the window is
  // painted over by the opaque area of a later call that is the same in both.
  bool changes_hidden(int width, int height) {
    const size_t n = layer_calls_.size();
    if (n != kept_.calls.size()) return false;
    const SDL_Rect window{0, 0, width, height};
    constexpr size_t most_changed = 64;  // beyond this the picture has plainly changed
    hidden_.clear();
    size_t last_changed = 0;
    for (size_t i = 0; i < n; ++i) {
      if (same_call(layer_calls_[i], kept_.calls[i])) continue;
      for (const layer_call* c : {&layer_calls_[i], &kept_.calls[i]}) {
        const SDL_Rect r = within(call_bounds(*c), window);
        if (r.w > 0 && r.h > 0) hidden_.push_back(r);
      }
      if (hidden_.size() > most_changed) return false;
      last_changed = i + 1;
    }
    if (last_changed == 0) return false;  // nothing changed: shown as the same calls
    for (size_t j = last_changed; j < n && !hidden_.empty(); ++j) {
      if (!same_call(layer_calls_[j], kept_.calls[j])) continue;
      const SDL_Rect cover = opaque_area(layer_calls_[j]);
      if (cover.w <= 0 || cover.h <= 0) continue;
      left_over_.clear();
      for (const SDL_Rect& area : hidden_) subtract_rect(area, cover, left_over_);
      if (left_over_.size() > 4 * most_changed) return false;
      hidden_.swap(left_over_);
    }
    return hidden_.empty();
  }

  // Copies the frame as drawn so far into the kept picture. On the software renderer the
  // picture is kept in the frame's own format, so that showing it is SDL's plain row copy
  // instead of its per-pixel conversion.
  bool keep_frame(int width, int height) {
    SDL_Surface* frame = direct_frame();
    const Uint32 format = frame != nullptr ? frame->format->format : SDL_PIXELFORMAT_ARGB8888;
    if (kept_.texture != nullptr &&
        (kept_.width != width || kept_.height != height || kept_.format != format)) {
      SDL_DestroyTexture(kept_.texture);
      kept_.texture = nullptr;
    }
    if (kept_.texture == nullptr) {
      kept_.texture = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, width, height);
      if (kept_.texture == nullptr) return false;
      kept_.width = width;
      kept_.height = height;
      kept_.format = format;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(kept_.texture, nullptr, &pixels, &pitch) != 0) return false;
    const bool ok = SDL_RenderReadPixels(renderer_, nullptr, format, pixels, pitch) == 0;
    SDL_UnlockTexture(kept_.texture);
    return ok;
  }

  // The tinted, faded and mirrored copy of a piece of the sheet as `key` says, made on first
  // use; nullptr when it cannot be made (the piece is then drawn as SDL would modulate it).
  tinted_piece* tinted_piece_for(const texture_entry& sheet, const SDL_Rect& src,
                                 const tint_key& key) {
    auto found = tint_index_.find(key);
    if (found != tint_index_.end()) {
      tinted_.splice(tinted_.begin(), tinted_, found->second);
      return &*found->second;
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
                                             SDL_TEXTUREACCESS_STREAMING, src.w, src.h);
    if (texture == nullptr) return nullptr;
    // The opacity scales each texel's alpha as SDL's modulated blit would before blending.
    const uint16_t r = key.r, g = key.g, b = key.b;
    const uint32_t a = key.a;
    for (uint32_t& p : scratch_)
      p = (((p >> 24) * a / 255) << 24) | tint_channel((p >> 16) & 0xFF, r) << 16 |
          tint_channel((p >> 8) & 0xFF, g) << 8 | tint_channel(p & 0xFF, b);
    if (key.flip & SDL_FLIP_HORIZONTAL)
      for (int y = 0; y < src.h; ++y)
        std::reverse(scratch_.begin() + static_cast<ptrdiff_t>(y) * src.w,
                     scratch_.begin() + static_cast<ptrdiff_t>(y + 1) * src.w);
    if (key.flip & SDL_FLIP_VERTICAL)
      for (int y = 0; y < src.h / 2; ++y)
        std::swap_ranges(scratch_.begin() + static_cast<ptrdiff_t>(y) * src.w,
                         scratch_.begin() + static_cast<ptrdiff_t>(y + 1) * src.w,
                         scratch_.begin() + static_cast<ptrdiff_t>(src.h - 1 - y) * src.w);
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) {
      SDL_DestroyTexture(texture);
      return nullptr;
    }
    for (int y = 0; y < src.h; ++y)
      std::copy_n(scratch_.data() + static_cast<size_t>(y) * src.w, src.w,
                  reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<size_t>(y) * pitch));
    SDL_UnlockTexture(texture);
    SDL_SetTextureScaleMode(texture, sheet.linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    tinted_.push_front(tinted_piece{key, texture, bytes, {}});
    if (software_) tinted_.front().direct = direct_texels_at(pixels, pitch, src.w, src.h);
    tint_index_[key] = tinted_.begin();
    tint_bytes_ += bytes;
    return &tinted_.front();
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

  direct_texels direct_texels_at(void* pixels, int pitch, int width, int height) const {
    direct_texels t;
    if (pitch % 4 != 0) return t;
    t.texels = static_cast<const uint32_t*>(pixels);
    t.pitch = static_cast<size_t>(pitch / 4);
    t.width = width;
    t.height = height;
    return t;
  }

  // The software renderer's frame, when copies may be made straight onto it: the window's own
  // surface in the 32-bit format the copies write, the renderer drawing on it (no render
  // target), and the window showing (SDL draws nothing on a hidden one). Null otherwise.
  SDL_Surface* direct_frame() {
    if (!software_ || SDL_GetRenderTarget(renderer_) != nullptr ||
        (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0)
      return nullptr;
    SDL_Surface* frame = SDL_GetWindowSurface(window_);
    int width = 0, height = 0;
    if (frame == nullptr || frame->format->format != SDL_PIXELFORMAT_RGB888 ||
        frame->pitch % 4 != 0 || SDL_MUSTLOCK(frame) ||
        SDL_GetRendererOutputSize(renderer_, &width, &height) != 0 || frame->w != width ||
        frame->h != height)
      return nullptr;
    return frame;
  }

  // A plain copy (unscaled, unturned, unmirrored, at full opacity; normal or additive) made
  // straight onto the software renderer's frame, pixel for pixel as SDL would make it, but
  // passing over the piece's clear texels instead of testing each one. False, with nothing
  // drawn, when the copy is not such a one or the frame cannot be reached.
  bool copy_directly(direct_texels& t, const SDL_Rect& src, const SDL_FRect& dest, blend_mode blend) {
    if (t.texels == nullptr) return false;
    constexpr float far_out = 1 << 28;
    if (!(std::fabs(dest.x) < far_out && std::fabs(dest.y) < far_out && dest.w < far_out &&
          dest.h < far_out))
      return false;
    // SDL places a copy on whole pixels by dropping the fractions (toward zero) of its corner
    // and size, and copies it unscaled when the size then is the piece's.
    const int x = static_cast<int>(dest.x), y = static_cast<int>(dest.y);
    if (static_cast<int>(dest.w) != src.w || static_cast<int>(dest.h) != src.h) return false;
    if (src.x < 0 || src.y < 0 || src.x + src.w > t.width || src.y + src.h > t.height) return false;
    SDL_Surface* frame = direct_frame();
    if (frame == nullptr) return false;
    if (!t.runs)
      t.runs = std::make_unique<texel_runs>(describe_texels(t.texels, t.width, t.height, t.pitch));
    if (t.runs->row_first.empty()) return false;
    frame_pixels to = begin_direct(frame);
    copy_runs(*t.runs, t.texels, t.pitch, pixel_rect{src.x, src.y, src.w, src.h}, x, y,
              direct_clip(frame), run_of(blend), to);
    return true;
  }

  // An unturned filled rectangle made straight onto the software renderer's frame, as SDL
  // would fill it. False, with nothing drawn, when the frame cannot be reached.
  bool fill_directly(const SDL_FRect& r, const SDL_Color& colour, blend_mode blend) {
    constexpr float far_out = 1 << 28;
    if (!(std::fabs(r.x) < far_out && std::fabs(r.y) < far_out && r.w < far_out && r.h < far_out))
      return false;
    SDL_Surface* frame = direct_frame();
    if (frame == nullptr) return false;
    frame_pixels to = begin_direct(frame);
    // SDL drops the fractions (toward zero) and fills at least one pixel each way.
    const pixel_rect rect{static_cast<int>(r.x), static_cast<int>(r.y),
                          std::max(static_cast<int>(r.w), 1), std::max(static_cast<int>(r.h), 1)};
    fill_frame(rect, direct_clip(frame), colour.r, colour.g, colour.b, colour.a, run_of(blend), to);
    return true;
  }

  static run_blend run_of(blend_mode blend) {
    return blend == blend_mode::additive ? run_blend::additive : run_blend::normal;
  }

  // The frame to draw on directly, once SDL has drawn what it still holds back, so that the
  // frame keeps the order of the calls.
  frame_pixels begin_direct(SDL_Surface* frame) {
    SDL_RenderFlush(renderer_);
    return frame_pixels{static_cast<uint32_t*>(frame->pixels), static_cast<size_t>(frame->pitch / 4),
                        frame->w, frame->h};
  }

  // The renderer's clip, which direct drawing keeps to as SDL's own does.
  pixel_rect direct_clip(const SDL_Surface* frame) const {
    if (SDL_RenderIsClipEnabled(renderer_) != SDL_TRUE) return pixel_rect{0, 0, frame->w, frame->h};
    SDL_Rect c{0, 0, 0, 0};
    SDL_RenderGetClipRect(renderer_, &c);
    return pixel_rect{c.x, c.y, c.w, c.h};
  }

  void copy(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dest, double angle,
            int flip) {
    if (angle == 0.0 && flip == 0)
      SDL_RenderCopyF(renderer_, texture, &src, &dest);
    else
      SDL_RenderCopyExF(renderer_, texture, &src, &dest, angle, nullptr,
                        static_cast<SDL_RendererFlip>(flip));
  }

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  bool software_ = false;  // SDL's software renderer: copies may be made straight onto its frame
  std::unordered_map<uint32_t, texture_entry> textures_;
  uint32_t next_id_ = 1;
  int max_texture_ = 0;
  int width_ = 0, height_ = 0;
  std::vector<SDL_FPoint> points_;
  std::list<tinted_piece> tinted_;  // most recently used first
  std::unordered_map<tint_key, std::list<tinted_piece>::iterator, tint_key_hash> tint_index_;
  size_t tint_bytes_ = 0;
  std::vector<uint32_t> scratch_;

  // The kept layer and the one being drawn.
  struct kept_layer {
    SDL_Texture* texture = nullptr;  // the frame as it stood when the layer ended
    int width = 0, height = 0;
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    bool valid = false;
    colour_f clear;
    float origin_x = 0, origin_y = 0;
    std::vector<layer_call> calls;
  } kept_;
  bool keep_layers_ = true;
  bool capturing_ = false;
  bool layer_on_clear_ = false;
  float layer_origin_x_ = 0, layer_origin_y_ = 0;
  std::vector<layer_call> layer_calls_;
  // Scratch of `changes_hidden`: the areas of changed calls still to be covered.
  std::vector<SDL_Rect> hidden_, left_over_;
  colour_f clear_colour_;
  bool drawn_since_clear_ = true;  // nothing is known of a frame until it is cleared
  bool clear_pending_ = false;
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
  return std::make_unique<soft_backend>(window, renderer);
}

}  // namespace kit::detail
