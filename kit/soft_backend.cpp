// The 2D drawing back end of the DirectX edition. This edition exists for machines whose
// OpenGL drivers fail, so nothing here may create an OpenGL context, not even the test context
// SDL makes on Linux to decide how to show a software window.
//
// The back end composes every frame itself in memory of its own, and reaches SDL only through
// its documented calls:
// - Each sheet's texels are ours, 32-bit words 0xAARRGGBB, converted once when the texture is
//   made; reading a sheet back, tinting a piece or describing its rows reads them here.
// - The frame is an SDL surface of ours in SDL's XRGB8888 order. Most of a frame is drawn onto
//   it here (kit/frame_drawing.h); what is left (turned and scaled copies, turned fills, lines)
//   is drawn by SDL's software renderer made for that surface (`SDL_CreateSoftwareRenderer`).
//   The two take turns: SDL's queued drawing is flushed (`SDL_RenderFlush`) before a pixel is
//   touched here, and a surface SDL says must be locked is locked while it is.
// - A finished frame is copied onto the window's surface and shown (`SDL_GetWindowSurface`,
//   `SDL_BlitSurface`, `SDL_UpdateWindowSurface`), asked for anew at each showing since a
//   resize replaces it. No renderer is made for the window, as the window surface requires.
//
// Tinted, faded and mirrored blits (lighting, highlights, translucent creatures and effects, a
// creature facing the other way) do not go through the colour and alpha modulation or the
// flipping of SDL's blitter, which takes its general per-pixel path at several times the cost
// of a plain blit (and colour modulation stops at 1): the piece of the sheet is made once, its
// colours multiplied (and clamped) by the tint, its alpha scaled by the opacity as SDL would
// scale it, its rows or columns reversed, and kept in a cache keyed by the sheet, the piece,
// the tint and opacity in bytes, the mirroring and who draws it. Lighting and opacity are steady
// from frame to frame, so a warm frame draws only plain blits. A piece SDL draws (turned or
// scaled) is made as a texture of SDL's renderer, tinted or not; a turned one is still mirrored
// by SDL, which mirrors it before turning it. The cache holds at most `piece_cache_budget`
// bytes of pieces and drops the longest unused first.
//
// Plain blits (unscaled, unturned, at full opacity, normal or additive: most of a frame's) are
// made here. SDL's blitter visits every texel of a piece, and a sprite's are mostly clear; each
// sheet's rows are described once, on its first plain blit, as runs of texels that show, so a
// blit touches only what it changes, copies opaque runs whole and blends the rest with SDL's
// own arithmetic. The pixels are SDL's to the bit, placed as SDL places a blit; the runs cost a
// few bytes a run, not a second copy of the sheet. Unturned fills are made here too, with SDL's
// rounding.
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
// sheet can never show a stale floor. The kept picture is a copy of the frame's own pixels, so
// showing it is a row copy.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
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

uint8_t to_byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

SDL_BlendMode sdl_blend(blend_mode blend) {
  return blend == blend_mode::additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

// A right angle (or none) keeps a rectangle axis-aligned.
bool is_right_angle(float degrees) {
  double turn = std::fmod(static_cast<double>(degrees), 90.0);
  return turn == 0.0;
}

// A sheet: its texels, 0xAARRGGBB words in rows `width` apart, and their runs for plain
// copies, described on the first one.
struct texture_entry {
  std::unique_ptr<uint32_t[]> texels;
  int width = 0, height = 0;
  bool linear = false;
  bool opaque = false;  // every texel's alpha is full
  std::unique_ptr<texel_runs> runs;
};

constexpr size_t piece_cache_budget = size_t{48} << 20;

// One made piece: the sheet, the piece's rectangle, the tint, the opacity, the mirroring and
// whether SDL draws it. A tint channel is kept as the multiplier in 255ths up to 2 (510), as the
// two-pass modulation would have applied it; the opacity in 255ths; the mirroring as SDL's flip
// bits.
struct piece_key {
  uint32_t texture;
  int32_t x, y, w, h;
  uint16_t r, g, b;
  uint8_t a, flip;
  bool for_sdl;
  bool operator==(const piece_key& o) const {
    return texture == o.texture && x == o.x && y == o.y && w == o.w && h == o.h && r == o.r && g == o.g && b == o.b &&
           a == o.a && flip == o.flip && for_sdl == o.for_sdl;
  }
};
struct piece_key_hash {
  size_t operator()(const piece_key& k) const {
    uint64_t h = k.texture;
    for (uint64_t v :
         {uint64_t(uint32_t(k.x)), uint64_t(uint32_t(k.y)), uint64_t(uint32_t(k.w)), uint64_t(uint32_t(k.h)),
          uint64_t(k.r) | uint64_t(k.g) << 16 | uint64_t(k.b) << 32 | uint64_t(k.a) << 48 | uint64_t(k.flip) << 56 |
              uint64_t(k.for_sdl) << 63})
      h = (h ^ v) * 0x100000001B3ull + (h >> 29);
    return static_cast<size_t>(h);
  }
};
struct texture_deleter {
  void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};
using texture_ptr = std::unique_ptr<SDL_Texture, texture_deleter>;

// A piece copied here holds its texels (rows `key.w` apart) and their runs; a piece SDL draws
// is a texture of SDL's renderer.
struct made_piece {
  piece_key key{};
  size_t bytes = 0;
  std::unique_ptr<uint32_t[]> texels;
  std::unique_ptr<texel_runs> runs;
  texture_ptr texture;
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
  textured_draw blit;  // draw
  placed_rect rect;    // fill; a line keeps its two ends here (x1, y1, x2, y2)
  colour_f colour;     // fill and line
  blend_mode blend = blend_mode::normal;
};

bool same_colour(const colour_f& a, const colour_f& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
bool same_rect(const placed_rect& a, const placed_rect& b) {
  return a.centre_x == b.centre_x && a.centre_y == b.centre_y && a.width == b.width && a.height == b.height &&
         a.angle == b.angle;
}
bool same_call(const layer_call& a, const layer_call& b) {
  if (a.kind != b.kind) return false;
  if (a.kind != layer_call::draw)
    return same_rect(a.rect, b.rect) && same_colour(a.colour, b.colour) && a.blend == b.blend;
  const textured_draw &x = a.blit, &y = b.blit;
  return x.texture == y.texture && x.src_left == y.src_left && x.src_top == y.src_top && x.src_right == y.src_right &&
         x.src_bottom == y.src_bottom && same_rect(x.dest, y.dest) && x.flip_x == y.flip_x && x.flip_y == y.flip_y &&
         same_colour(x.colour, y.colour) && x.blend == y.blend;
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
  return SDL_Rect{x, y, static_cast<int>(std::ceil(right)) + 3 - x, static_cast<int>(std::ceil(bottom)) + 3 - y};
}

bool whole(float v) { return v == std::floor(v); }

// A call that lands on whole pixels and is neither scaled nor turned draws the same pixels
// wherever it is moved by whole pixels, and the same pixels inside a clip as without one.
bool moves_exactly(const layer_call& c) {
  if (c.kind == layer_call::line) return true;
  if (c.kind == layer_call::fill)
    return is_right_angle(c.rect.angle) && whole(c.rect.centre_x - c.rect.width * 0.5f) &&
           whole(c.rect.centre_y - c.rect.height * 0.5f) && whole(c.rect.width) && whole(c.rect.height);
  const textured_draw& d = c.blit;
  return d.dest.angle == 0 && !d.flip_x && !d.flip_y &&
         d.dest.width == static_cast<float>(std::lround(d.src_right - d.src_left)) &&
         d.dest.height == static_cast<float>(std::lround(d.src_bottom - d.src_top)) &&
         whole(d.dest.centre_x - d.dest.width * 0.5f) && whole(d.dest.centre_y - d.dest.height * 0.5f);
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
  return SDL_Rect{static_cast<int>(r.centre_x - r.width * 0.5f), static_cast<int>(r.centre_y - r.height * 0.5f),
                  static_cast<int>(r.width), static_cast<int>(r.height)};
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
        x.dest.centre_x - x.dest.width * 0.5f - x.src_left != y.dest.centre_x - y.dest.width * 0.5f - y.src_left ||
        x.dest.centre_y - x.dest.height * 0.5f - x.src_top != y.dest.centre_y - y.dest.height * 0.5f - y.src_top)
      return false;
  }
  const SDL_Rect p = within(exact_area(a), area), q = within(exact_area(b), area);
  return p.x == q.x && p.y == q.y && p.w == q.w && p.h == q.h;
}

class soft_backend final : public backend {
 public:
  explicit soft_backend(SDL_Window* window) : window_(window) {}

  ~soft_backend() override {
    if (renderer_ != nullptr) release_frame();
  }

  // The frame at the window's size and SDL's renderer for it; false, with the reason in
  // `error`, when either or the window's surface cannot be had.
  bool start(std::string& error) {
    int width = 0, height = 0;
    SDL_GetWindowSizeInPixels(window_, &width, &height);
    if (SDL_GetWindowSurface(window_) == nullptr || !make_frame(std::max(width, 1), std::max(height, 1))) {
      error = std::string("The 2D renderer could not start: ") + SDL_GetError();
      return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    max_texture_ = std::min(info.max_texture_width > 0 ? info.max_texture_width : 16384,
                            info.max_texture_height > 0 ? info.max_texture_height : 16384);
    return true;
  }

  int renderer_kind() const override { return 0; }
  int max_texture_side() const override { return max_texture_; }

  uint32_t create_texture(int width, int height, const uint8_t* rgba, bool linear) override {
    if (width <= 0 || height <= 0 || width > max_texture_ || height > max_texture_) return 0;
    // Converted straight into the sheet's own memory, in the order the frame's copies take:
    // sheets come and go with the sprite cache while the game runs, and a buffer for each
    // would be filled, converted and copied once more.
    std::unique_ptr<uint32_t[]> texels(new (std::nothrow) uint32_t[static_cast<size_t>(width) * height]);
    if (!texels || SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGBA32, rgba, width * 4, SDL_PIXELFORMAT_ARGB8888,
                                     texels.get(), width * 4) != 0)
      return 0;
    uint32_t id = next_id_++;
    texture_entry& entry = textures_[id];
    entry.texels = std::move(texels);
    entry.width = width;
    entry.height = height;
    entry.linear = linear;
    entry.opaque = all_opaque(rgba, width, height);
    return id;
  }

  void destroy_texture(uint32_t texture) override {
    auto found = textures_.find(texture);
    if (found == textures_.end()) return;
    drop_pieces([texture](const made_piece& p) { return p.key.texture == texture; });
    // Ids are never given twice, so only a kept layer drawn with this texture goes with it.
    if (kept_.valid && std::any_of(kept_.calls.begin(), kept_.calls.end(), [&](const layer_call& c) {
          return c.kind == layer_call::draw && c.blit.texture == texture;
        }))
      kept_.valid = false;
    textures_.erase(found);
  }

  void set_texture_filter(uint32_t texture, bool linear) override {
    auto found = textures_.find(texture);
    // Unchanged, the made pieces and the kept layer still hold.
    if (found == textures_.end() || found->second.linear == linear) return;
    found->second.linear = linear;
    drop_pieces([texture](const made_piece& p) { return p.key.texture == texture; });
    kept_.valid = false;
  }

  bool read_texture(uint32_t texture, int width, int height, uint8_t* rgba) override {
    auto found = textures_.find(texture);
    if (found == textures_.end() || width <= 0 || height <= 0 || width > found->second.width ||
        height > found->second.height)
      return false;
    const texture_entry& sheet = found->second;
    return SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ARGB8888, sheet.texels.get(), sheet.width * 4,
                             SDL_PIXELFORMAT_RGBA32, rgba, width * 4) == 0;
  }

  void clear(colour_f c) override {
    if (capturing_) draw_held_calls();
    follow_window_size();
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
    SDL_Color colour{to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a)};
    quad_corners q = corners_of(rect);
    if (is_right_angle(rect.angle)) {
      float left = std::min({q.x[0], q.x[1], q.x[2], q.x[3]});
      float right = std::max({q.x[0], q.x[1], q.x[2], q.x[3]});
      float top = std::min({q.y[0], q.y[1], q.y[2], q.y[3]});
      float bottom = std::max({q.y[0], q.y[1], q.y[2], q.y[3]});
      SDL_FRect r{left, top, right - left, bottom - top};
      if (fill_here(r, colour, blend)) return;
      set_draw_colour(colour, blend);
      sdl_turn();
      SDL_RenderFillRectF(renderer_, &r);
      return;
    }
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = SDL_Vertex{{q.x[i], q.y[i]}, colour, {0, 0}};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    set_draw_colour(colour, blend);
    sdl_turn();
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
    points_.clear();
    for_each_line_pixel(static_cast<int>(std::floor(x1)), static_cast<int>(std::floor(y1)),
                        static_cast<int>(std::floor(x2)), static_cast<int>(std::floor(y2)), [this](int x, int y) {
                          points_.push_back({static_cast<float>(x), static_cast<float>(y)});
                        });
    set_draw_colour(SDL_Color{to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a)}, blend);
    sdl_turn();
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
    texture_entry& sheet = found->second;
    const float alpha = std::clamp(d.colour.a, 0.0f, 1.0f);
    if (alpha <= 0.0f) return;

    SDL_Rect src{static_cast<int>(std::lround(d.src_left)), static_cast<int>(std::lround(d.src_top)),
                 static_cast<int>(std::lround(d.src_right - d.src_left)),
                 static_cast<int>(std::lround(d.src_bottom - d.src_top))};
    if (src.w <= 0 || src.h <= 0) return;
    // A source reaching past the sheet is cut to it over the same destination, as SDL cuts one.
    const SDL_Rect whole_sheet{0, 0, sheet.width, sheet.height};
    if (SDL_IntersectRect(&src, &whole_sheet, &src) != SDL_TRUE) return;
    const SDL_FRect dest{d.dest.centre_x - d.dest.width * 0.5f, d.dest.centre_y - d.dest.height * 0.5f, d.dest.width,
                         d.dest.height};
    const int flip = (d.flip_x ? SDL_FLIP_HORIZONTAL : 0) | (d.flip_y ? SDL_FLIP_VERTICAL : 0);
    // SDL turns clockwise on the screen; the kit's angles turn counter-clockwise.
    const double angle = -static_cast<double>(d.dest.angle);
    const piece_key key{
        found->first,           src.x,          src.y, src.w, src.h, tint_units(d.colour.r), tint_units(d.colour.g),
        tint_units(d.colour.b), to_byte(alpha), 0,     false};
    if (angle == 0.0 && copy_here(sheet, src, dest, flip, key, d.blend)) return;
    draw_by_sdl(sheet, src, dest, angle, flip, key, d.blend);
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
    const int width = frame_->w, height = frame_->h;
    // The kept picture stands for these calls only over the same clear colour and size.
    const bool usable = kept_.valid && layer_on_clear_ && !drawn_since_clear_ && kept_.width == width &&
                        kept_.height == height && same_colour(kept_.clear, clear_colour_);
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

  // The finished frame copied onto the window's surface and shown. The surface is asked for
  // at every showing: a resized window has a new one.
  void present() override {
    if (capturing_) draw_held_calls();
    apply_clear();
    drawn_since_clear_ = true;
    settle();
    SDL_Surface* shown = SDL_GetWindowSurface(window_);
    // A window with no surface just now shows nothing of this frame; the window's own events
    // have the next one drawn and shown.
    if (shown != nullptr && SDL_BlitSurface(frame_, nullptr, shown, nullptr) == 0) SDL_UpdateWindowSurface(window_);
  }

  bool read_pixels(int x, int y, int width, int height, uint8_t* rgba) override {
    if (capturing_) draw_held_calls();
    apply_clear();
    const frame_pixels frame = own_turn();
    if (frame.pixels == nullptr || x < 0 || y < 0 || width <= 0 || height <= 0 || int64_t{x} + width > frame.width ||
        int64_t{y} + height > frame.height)
      return false;
    const uint32_t* from = frame.pixels + static_cast<size_t>(y) * frame.pitch + x;
    if (SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGB888, from, static_cast<int>(frame.pitch * 4),
                          SDL_PIXELFORMAT_RGBA32, rgba, width * 4) != 0)
      return false;
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) rgba[i * 4 + 3] = 255;
    return true;
  }

 private:
  // ---- the frame and SDL's renderer on it ----

  // A frame of `width` x `height` pixels with SDL's software renderer made for it, in place of
  // the one before (whose made textures go with its renderer). False, with the old frame kept,
  // when SDL cannot make them.
  bool make_frame(int width, int height) {
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (frame == nullptr) return false;
    SDL_Renderer* renderer = frame->pitch % 4 == 0 ? SDL_CreateSoftwareRenderer(frame) : nullptr;
    if (renderer == nullptr) {
      SDL_FreeSurface(frame);
      return false;
    }
    if (renderer_ != nullptr) release_frame();
    frame_ = frame;
    renderer_ = renderer;
    clipped_ = false;
    return true;
  }

  // The frame, its renderer and the textures made for it, gone.
  void release_frame() {
    settle();
    drop_pieces([](const made_piece& p) { return p.texture != nullptr; });
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(frame_);
    renderer_ = nullptr;
    frame_ = nullptr;
  }

  // A new frame drawn takes the window's size in pixels, as the window's surface does.
  void follow_window_size() {
    int width = 0, height = 0;
    SDL_GetWindowSizeInPixels(window_, &width, &height);
    if (width > 0 && height > 0 && (width != frame_->w || height != frame_->h)) make_frame(width, height);
  }

  // SDL is about to draw on the frame.
  void sdl_turn() {
    unlock_frame();
    sdl_drawing_ = true;
  }

  // The frame's pixels for drawing or reading here, once SDL has drawn what it may still hold
  // back, so that the frame keeps the order of the calls. Empty when the surface cannot be
  // locked.
  frame_pixels own_turn() {
    flush_sdl();
    if (!locked_ && SDL_MUSTLOCK(frame_)) {
      if (SDL_LockSurface(frame_) != 0) return frame_pixels{};
      locked_ = true;
    }
    return frame_pixels{static_cast<uint32_t*>(frame_->pixels), static_cast<size_t>(frame_->pitch / 4), frame_->w,
                        frame_->h};
  }

  // SDL's drawing done and the frame unlocked: the frame whole, as SDL's surface calls take it.
  void settle() {
    flush_sdl();
    unlock_frame();
  }

  // The renderer may queue its drawing; flushing it is what SDL asks before drawing that is not
  // its own reaches the same pixels.
  void flush_sdl() {
    if (!sdl_drawing_) return;
    SDL_RenderFlush(renderer_);
    sdl_drawing_ = false;
  }

  void unlock_frame() {
    if (!locked_) return;
    SDL_UnlockSurface(frame_);
    locked_ = false;
  }

  // The clip that drawing here keeps to, as SDL's renderer keeps to its own.
  pixel_rect frame_clip() const { return clipped_ ? clip_ : pixel_rect{0, 0, frame_->w, frame_->h}; }

  void set_clip(const SDL_Rect* clip) {
    SDL_RenderSetClipRect(renderer_, clip);
    clipped_ = clip != nullptr;
    if (clipped_) clip_ = pixel_rect{clip->x, clip->y, clip->w, clip->h};
  }

  void set_draw_colour(const SDL_Color& colour, blend_mode blend) {
    SDL_SetRenderDrawBlendMode(renderer_, sdl_blend(blend));
    SDL_SetRenderDrawColor(renderer_, colour.r, colour.g, colour.b, colour.a);
  }

  void apply_clear() {
    if (!clear_pending_) return;
    clear_pending_ = false;
    const frame_pixels frame = own_turn();
    // The clear colour as SDL's renderer writes it on this frame.
    const colour_f& c = clear_colour_;
    const uint32_t pixel = uint32_t{to_byte(c.r)} << 16 | uint32_t{to_byte(c.g)} << 8 | to_byte(c.b);
    for (int y = 0; y < frame.height; ++y)
      std::fill_n(frame.pixels + static_cast<size_t>(y) * frame.pitch, frame.width, pixel);
  }

  // ---- the kept layer ----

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

  // The kept picture's `from` copied onto the frame's `to`, of the same size, both inside.
  void show_kept(const SDL_Rect& from, const SDL_Rect& to) {
    const frame_pixels frame = own_turn();
    if (frame.pixels == nullptr) return;
    for (int row = 0; row < to.h; ++row)
      std::memcpy(frame.pixels + static_cast<size_t>(to.y + row) * frame.pitch + to.x,
                  kept_.pixels.get() + static_cast<size_t>(from.y + row) * kept_.width + from.x,
                  static_cast<size_t>(to.w) * 4);
  }

  // The layer's calls are the kept ones moved by whole pixels wherever the kept picture still
  // covers the window: that part is copied moved, and only the strips it leaves are drawn,
  // clipped to them. False, with nothing drawn, when the calls say otherwise.
  bool draw_moved_layer(int width, int height) {
    const float fdx = layer_origin_x_ - kept_.origin_x, fdy = layer_origin_y_ - kept_.origin_y;
    if (!(std::fabs(fdx) < static_cast<float>(width) && std::fabs(fdy) < static_cast<float>(height))) return false;
    const int dx = static_cast<int>(std::lround(fdx)), dy = static_cast<int>(std::lround(fdy));
    if (static_cast<float>(dx) != fdx || static_cast<float>(dy) != fdy) return false;
    if (!std::all_of(layer_calls_.begin(), layer_calls_.end(), moves_exactly)) return false;
    const SDL_Rect still{std::max(0, dx), std::max(0, dy), width - std::abs(dx), height - std::abs(dy)};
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
      while (j < m && !covers(old = moved_call(kept_.calls[j], static_cast<float>(dx), static_cast<float>(dy)), still))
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
      set_clip(&strips[k]);
      for (const layer_call& c : layer_calls_)
        if (meets(c, strips[k])) draw_call(c);
    }
    set_clip(nullptr);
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
    if (std::lround(d.src_left) < 0 || std::lround(d.src_top) < 0 || std::lround(d.src_right) > t.width ||
        std::lround(d.src_bottom) > t.height || std::lround(d.src_right - d.src_left) <= 0 ||
        std::lround(d.src_bottom - d.src_top) <= 0)
      return none;
    const float left = d.dest.centre_x - d.dest.width * 0.5f, top = d.dest.centre_y - d.dest.height * 0.5f;
    constexpr float far_out = 1 << 20;
    if (!(std::fabs(left) < far_out && std::fabs(top) < far_out && d.dest.width < far_out && d.dest.height < far_out))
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

  // Copies the frame as drawn so far into the kept picture, in the frame's own order.
  bool keep_frame(int width, int height) {
    if (!kept_.pixels || kept_.width != width || kept_.height != height) {
      kept_.pixels.reset(new (std::nothrow) uint32_t[static_cast<size_t>(width) * height]);
      kept_.width = kept_.pixels ? width : 0;
      kept_.height = kept_.pixels ? height : 0;
      if (!kept_.pixels) return false;
    }
    const frame_pixels frame = own_turn();
    if (frame.pixels == nullptr) return false;
    for (int row = 0; row < height; ++row)
      std::memcpy(kept_.pixels.get() + static_cast<size_t>(row) * width,
                  frame.pixels + static_cast<size_t>(row) * frame.pitch, static_cast<size_t>(width) * 4);
    return true;
  }

  // ---- copies ----

  // A copy that lands unscaled and unturned, made here from the sheet's texels or from its
  // piece made as `key` says (mirrored by `flip`). False, with nothing drawn, when the copy is
  // not such a one.
  bool copy_here(texture_entry& sheet, const SDL_Rect& src, const SDL_FRect& dest, int flip, piece_key key,
                 blend_mode blend) {
    constexpr float far_out = 1 << 28;
    if (!(std::fabs(dest.x) < far_out && std::fabs(dest.y) < far_out && dest.w < far_out && dest.h < far_out))
      return false;
    // SDL places a copy on whole pixels by dropping the fractions (toward zero) of its corner
    // and size, and copies it unscaled when the size then is the piece's.
    const int x = static_cast<int>(dest.x), y = static_cast<int>(dest.y);
    if (static_cast<int>(dest.w) != src.w || static_cast<int>(dest.h) != src.h) return false;
    key.flip = static_cast<uint8_t>(flip);
    // The sheet itself, or the piece made from it.
    const uint32_t* texels = sheet.texels.get();
    int width = sheet.width, height = sheet.height;
    pixel_rect piece{src.x, src.y, src.w, src.h};
    std::unique_ptr<texel_runs>* runs = &sheet.runs;
    made_piece once;
    if (key.r != 255 || key.g != 255 || key.b != 255 || key.a != 255 || key.flip != 0) {
      made_piece* made = piece_for(sheet, src, key, once);
      if (made == nullptr) return false;
      texels = made->texels.get();
      width = src.w, height = src.h;
      piece = pixel_rect{0, 0, src.w, src.h};
      runs = &made->runs;
    }
    const size_t pitch = static_cast<size_t>(width);
    if (!*runs) *runs = std::make_unique<texel_runs>(describe_texels(texels, width, height, pitch));
    if ((*runs)->row_first.empty()) return false;
    frame_pixels to = own_turn();
    copy_runs(**runs, texels, pitch, piece, x, y, frame_clip(), run_of(blend), to);
    return true;
  }

  // A turned or scaled copy, or one not made here, drawn by SDL from the piece made as `key`
  // says: mirrored there when it is unturned, by SDL as it turns it otherwise.
  void draw_by_sdl(const texture_entry& sheet, const SDL_Rect& src, const SDL_FRect& dest, double angle, int flip,
                   piece_key key, blend_mode blend) {
    key.flip = static_cast<uint8_t>(angle == 0.0 ? flip : 0);
    key.for_sdl = true;
    made_piece once;
    made_piece* made = piece_for(sheet, src, key, once);
    if (made == nullptr) return;
    SDL_Texture* texture = made->texture.get();
    SDL_SetTextureBlendMode(texture, sdl_blend(blend));
    const SDL_Rect whole{0, 0, src.w, src.h};
    const int left_to_sdl = flip & ~key.flip;
    sdl_turn();
    if (angle == 0.0 && left_to_sdl == 0)
      SDL_RenderCopyF(renderer_, texture, &whole, &dest);
    else
      SDL_RenderCopyExF(renderer_, texture, &whole, &dest, angle, nullptr, static_cast<SDL_RendererFlip>(left_to_sdl));
    // A piece made for this copy alone goes once SDL has drawn it.
    if (made == &once) settle();
  }

  // An unturned filled rectangle made here, as SDL would fill it. False, with nothing drawn,
  // when it lies too far out to be placed as SDL places it.
  bool fill_here(const SDL_FRect& r, const SDL_Color& colour, blend_mode blend) {
    constexpr float far_out = 1 << 28;
    if (!(std::fabs(r.x) < far_out && std::fabs(r.y) < far_out && r.w < far_out && r.h < far_out)) return false;
    frame_pixels to = own_turn();
    // SDL drops the fractions (toward zero) and fills at least one pixel each way.
    const pixel_rect rect{static_cast<int>(r.x), static_cast<int>(r.y), std::max(static_cast<int>(r.w), 1),
                          std::max(static_cast<int>(r.h), 1)};
    fill_frame(rect, frame_clip(), colour.r, colour.g, colour.b, colour.a, run_of(blend), to);
    return true;
  }

  static run_blend run_of(blend_mode blend) {
    return blend == blend_mode::additive ? run_blend::additive : run_blend::normal;
  }

  // ---- made pieces ----

  // The piece `src` of the sheet made as `key` says: from the cache, made into it, or, when
  // it is too large for the cache, made into `once` for one copy. Null when it cannot be made.
  made_piece* piece_for(const texture_entry& sheet, const SDL_Rect& src, const piece_key& key, made_piece& once) {
    auto found = piece_index_.find(key);
    if (found != piece_index_.end()) {
      pieces_.splice(pieces_.begin(), pieces_, found->second);
      return &*found->second;
    }
    const size_t bytes = static_cast<size_t>(src.w) * src.h * 4;
    const bool cached = bytes <= piece_cache_budget / 4;
    while (cached && !pieces_.empty() && piece_bytes_ + bytes > piece_cache_budget)
      drop_piece(std::prev(pieces_.end()));
    made_piece piece;
    piece.key = key;
    piece.bytes = bytes;
    if (!make_piece(sheet, src, piece)) return nullptr;
    if (!cached) {
      once = std::move(piece);
      return &once;
    }
    pieces_.push_front(std::move(piece));
    piece_index_[key] = pieces_.begin();
    piece_bytes_ += bytes;
    return &pieces_.front();
  }

  // The piece's texels (its sheet's tinted, faded and mirrored as its key says), kept, or handed
  // to a texture of SDL's renderer for a piece SDL draws.
  bool make_piece(const texture_entry& sheet, const SDL_Rect& src, made_piece& piece) {
    const size_t count = static_cast<size_t>(src.w) * src.h;
    uint32_t* out = nullptr;
    if (piece.key.for_sdl) {
      scratch_.resize(count);
      out = scratch_.data();
    } else {
      piece.texels.reset(new (std::nothrow) uint32_t[count]);
      if (!piece.texels) return false;
      out = piece.texels.get();
    }
    write_piece(sheet, src, piece.key, out);
    if (!piece.key.for_sdl) return true;
    piece.texture.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, src.w, src.h));
    if (!piece.texture || SDL_UpdateTexture(piece.texture.get(), nullptr, out, src.w * 4) != 0) return false;
    SDL_SetTextureScaleMode(piece.texture.get(), sheet.linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return true;
  }

  // The opacity scales each texel's alpha as SDL's modulated blit would before blending; the
  // tint multiplies each colour as the two-pass modulation would.
  static void write_piece(const texture_entry& sheet, const SDL_Rect& src, const piece_key& key, uint32_t* out) {
    const uint16_t r = key.r, g = key.g, b = key.b;
    const uint32_t a = key.a;
    const bool tinted = r != 255 || g != 255 || b != 255 || a != 255;
    const bool across = (key.flip & SDL_FLIP_HORIZONTAL) != 0, down = (key.flip & SDL_FLIP_VERTICAL) != 0;
    for (int y = 0; y < src.h; ++y) {
      const uint32_t* from = sheet.texels.get() + static_cast<size_t>(src.y + y) * sheet.width + src.x;
      uint32_t* to = out + static_cast<size_t>(down ? src.h - 1 - y : y) * src.w;
      for (int x = 0; x < src.w; ++x) {
        uint32_t p = from[x];
        if (tinted)
          p = (((p >> 24) * a / 255) << 24) | tint_channel((p >> 16) & 0xFF, r) << 16 |
              tint_channel((p >> 8) & 0xFF, g) << 8 | tint_channel(p & 0xFF, b);
        to[across ? src.w - 1 - x : x] = p;
      }
    }
  }

  void drop_piece(std::list<made_piece>::iterator it) {
    // SDL may still hold a copy of its texture back.
    if (it->texture) settle();
    piece_bytes_ -= it->bytes;
    piece_index_.erase(it->key);
    pieces_.erase(it);
  }

  template <class Which>
  void drop_pieces(Which which) {
    for (auto it = pieces_.begin(); it != pieces_.end();) {
      auto next = std::next(it);
      if (which(*it)) drop_piece(it);
      it = next;
    }
  }

  SDL_Window* window_;
  SDL_Surface* frame_ = nullptr;      // ours, XRGB8888
  SDL_Renderer* renderer_ = nullptr;  // SDL's software renderer on the frame
  bool sdl_drawing_ = false;          // SDL was given drawing since it was last flushed
  bool locked_ = false;               // the frame is locked for drawing here
  bool clipped_ = false;
  pixel_rect clip_;
  std::unordered_map<uint32_t, texture_entry> textures_;
  uint32_t next_id_ = 1;
  int max_texture_ = 0;
  std::vector<SDL_FPoint> points_;
  std::list<made_piece> pieces_;  // most recently used first
  std::unordered_map<piece_key, std::list<made_piece>::iterator, piece_key_hash> piece_index_;
  size_t piece_bytes_ = 0;
  std::vector<uint32_t> scratch_;

  // The kept layer and the one being drawn.
  struct kept_layer {
    std::unique_ptr<uint32_t[]> pixels;  // the frame as it stood when the layer ended
    int width = 0, height = 0;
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

}  // namespace

std::unique_ptr<backend> make_soft_backend(SDL_Window* window, std::string& error) {
  // Without this SDL on Linux opens a throw-away OpenGL context to decide whether to show the
  // window's surface through OpenGL.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
  auto made = std::make_unique<soft_backend>(window);
  if (!made->start(error)) return nullptr;
  return made;
}

}  // namespace kit::detail
