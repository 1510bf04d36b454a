// The OpenGL drawing back end of the main edition.
//
// It keeps to the fixed-function pipeline of OpenGL 1.3 so that it runs on the oldest drivers
// the game meets. A colour multiplier above 1 must brighten, but fixed-function OpenGL clamps
// vertex colours to 1; so every textured draw goes through a texture combine stage that
// multiplies the texel by the vertex colour and then doubles the result, and the vertex colour
// carries half the multiplier. Fills use a one-texel white texture through the same stage, so
// fills, lines and pictures share one state and consecutive quads go out in one batch.
//
// The frame is drawn into a canvas texture (a framebuffer object where the driver has one) and
// copied to the window at present. The canvas keeps the last frame whole after the buffers
// swap, which is what the save thumbnail reads between frames.
#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "kit/backend.h"
#include "kit/draw_geometry.h"

namespace kit::detail {
namespace {

// The OpenGL calls of this back end, looked up through SDL from the OpenGL library it loads
// before the first OpenGL window, never linked: the programs then start on machines without
// any OpenGL library, which is where the DirectX edition is played, and name none at link time.
// A list of names, laid out by hand.
// clang-format off
#define DRUVEL_GL_ENTRY_POINTS(X) X(glBegin) X(glBindTexture) X(glBlendFunc) X(glClear) \
  X(glClearColor) X(glColor4f) X(glColorPointer) X(glDeleteTextures) X(glDisable) X(glDrawArrays) \
  X(glEnable) X(glEnableClientState) X(glEnd) X(glGenTextures) X(glGetError) X(glGetIntegerv) \
  X(glGetString) X(glGetTexImage) X(glLoadIdentity) X(glMatrixMode) X(glOrtho) X(glPixelStorei) \
  X(glReadPixels) X(glTexCoord2f) X(glTexCoordPointer) X(glTexEnvf) X(glTexEnvi) X(glTexImage2D) \
  X(glTexParameteri) X(glVertex2f) X(glVertexPointer) X(glViewport)
// clang-format on

struct gl_entry_points {
#define DRUVEL_GL_MEMBER(name) decltype(&::name) name = nullptr;
  DRUVEL_GL_ENTRY_POINTS(DRUVEL_GL_MEMBER)
#undef DRUVEL_GL_MEMBER

  // Looks every call up; false with the first one the driver lacks in `missing`.
  bool load(std::string& missing) {
#define DRUVEL_GL_LOOK_UP(name)                                          \
  name = reinterpret_cast<decltype(name)>(SDL_GL_GetProcAddress(#name)); \
  if (name == nullptr) {                                                 \
    missing = #name;                                                     \
    return false;                                                        \
  }
    DRUVEL_GL_ENTRY_POINTS(DRUVEL_GL_LOOK_UP)
#undef DRUVEL_GL_LOOK_UP
    return true;
  }
};
gl_entry_points gl;

struct gl_fbo_functions {
  PFNGLGENFRAMEBUFFERSPROC gen = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC destroy = nullptr;
  PFNGLBINDFRAMEBUFFERPROC bind = nullptr;
  PFNGLFRAMEBUFFERTEXTURE2DPROC attach = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC status = nullptr;

  // Core names first (OpenGL 3.0 or ARB_framebuffer_object), then the older EXT names, which
  // take the same arguments.
  bool load() {
    bool core = SDL_GL_ExtensionSupported("GL_ARB_framebuffer_object");
    const char* version = reinterpret_cast<const char*>(gl.glGetString(GL_VERSION));
    if (version != nullptr && version[0] >= '3' && version[0] <= '9') core = true;
    const char* suffix = "";
    if (!core) {
      if (!SDL_GL_ExtensionSupported("GL_EXT_framebuffer_object")) return false;
      suffix = "EXT";
    }
    auto get = [suffix](const char* name) {
      std::string full = std::string(name) + suffix;
      return SDL_GL_GetProcAddress(full.c_str());
    };
    gen = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(get("glGenFramebuffers"));
    destroy = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(get("glDeleteFramebuffers"));
    bind = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(get("glBindFramebuffer"));
    attach = reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DPROC>(get("glFramebufferTexture2D"));
    status = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(get("glCheckFramebufferStatus"));
    return gen && destroy && bind && attach && status;
  }
};

// Clears the error flags before a call whose own error is wanted. Bounded: a driver without a
// current context may answer an error to every query, and the loop must not hang on it.
void drain_gl_errors() {
  for (int i = 0; i < 16 && gl.glGetError() != GL_NO_ERROR; ++i) {
  }
}

struct vertex {
  float x, y, u, v;
  float r, g, b, a;
};

class gl_backend final : public backend {
 public:
  gl_backend(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}

  ~gl_backend() override {
    SDL_GL_MakeCurrent(window_, context_);
    if (canvas_fbo_ != 0) fbo_.destroy(1, &canvas_fbo_);
    // The context takes its textures with it.
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
  }

  bool init(std::string& error) {
    if (SDL_GL_MakeCurrent(window_, context_) != 0) {
      error = std::string("OpenGL is not available: ") + SDL_GetError();
      return false;
    }
    // The main loop processes one message per pass and draws every 5 ms; waiting for the
    // display's refresh would starve the message processing.
    SDL_GL_SetSwapInterval(0);
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    gl.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_texture_);

    gl.glDisable(GL_DEPTH_TEST);
    gl.glDisable(GL_CULL_FACE);
    gl.glDisable(GL_LIGHTING);
    gl.glDisable(GL_DITHER);
    gl.glEnable(GL_TEXTURE_2D);
    gl.glEnable(GL_BLEND);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);

    // texel x (vertex colour x 2): see the note at the top of this file. A driver older than
    // OpenGL 1.3 lacks the combine stage; it gets plain modulation, where a multiplier above
    // 1 cannot brighten.
    drain_gl_errors();
    gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    gl.glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    gl.glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
    gl.glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    gl.glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PRIMARY_COLOR);
    gl.glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    gl.glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 2.0f);
    gl.glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
    gl.glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE);
    gl.glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    gl.glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_PRIMARY_COLOR);
    gl.glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
    gl.glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, 1.0f);
    if (gl.glGetError() != GL_NO_ERROR) {
      drain_gl_errors();
      gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
      colour_scale_ = 1.0f;
    }

    const uint8_t white[4] = {255, 255, 255, 255};
    white_ = create_texture(1, 1, white, false);
    if (white_ == 0) {
      error = "The graphics driver could not make a texture.";
      return false;
    }

    if (fbo_.load()) make_canvas();

    set_projection(width_, height_);
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.glEnableClientState(GL_COLOR_ARRAY);
    apply_blend(blend_mode::normal);
    batch_.reserve(4 * 4096);
    if (gl.glGetError() != GL_NO_ERROR) {
      error = "The graphics driver refused the drawing set-up.";
      return false;
    }
    return true;
  }

  int renderer_kind() const override { return 2; }
  int max_texture_side() const override { return max_texture_; }

  uint32_t create_texture(int width, int height, const uint8_t* rgba, bool linear) override {
    flush();
    drain_gl_errors();
    GLuint name = 0;
    gl.glGenTextures(1, &name);
    gl.glBindTexture(GL_TEXTURE_2D, name);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    set_filter(linear);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    bound_ = name;
    if (gl.glGetError() != GL_NO_ERROR) {
      gl.glDeleteTextures(1, &name);
      bound_ = 0;
      return 0;
    }
    sizes_[name] = texture_size{width, height};
    return name;
  }

  void destroy_texture(uint32_t texture) override {
    if (texture == 0) return;
    if (texture == batch_texture_) flush();
    GLuint name = texture;
    gl.glDeleteTextures(1, &name);
    sizes_.erase(texture);
    if (bound_ == texture) bound_ = 0;
  }

  void set_texture_filter(uint32_t texture, bool linear) override {
    if (texture == batch_texture_) flush();
    bind(texture);
    set_filter(linear);
  }

  bool read_texture(uint32_t texture, int width, int height, uint8_t* rgba) override {
    flush();
    const texture_size size = size_of(texture);
    if (size.width <= 0 || width > size.width || height > size.height) return false;
    bind(texture);
    std::vector<uint8_t> all(static_cast<size_t>(size.width) * size.height * 4);
    gl.glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, all.data());
    for (int row = 0; row < height; ++row)
      std::memcpy(rgba + static_cast<size_t>(row) * width * 4, all.data() + static_cast<size_t>(row) * size.width * 4,
                  static_cast<size_t>(width) * 4);
    return gl.glGetError() == GL_NO_ERROR;
  }

  void clear(colour_f c) override {
    flush();
    gl.glClearColor(c.r, c.g, c.b, 1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT);
  }

  void fill(const placed_rect& rect, colour_f colour, blend_mode blend) override {
    add_quad(white_, rect, 0.5f, 0.5f, 0.5f, 0.5f, colour, blend);
  }

  void line(float x1, float y1, float x2, float y2, colour_f c, blend_mode blend) override {
    if (std::fabs(x2 - x1) > longest_line || std::fabs(y2 - y1) > longest_line) return;
    // One-pixel quads through the batch, one per pixel of the shared line walk.
    for_each_line_pixel(static_cast<int>(std::floor(x1)), static_cast<int>(std::floor(y1)),
                        static_cast<int>(std::floor(x2)), static_cast<int>(std::floor(y2)), [&](int x, int y) {
                          placed_rect dot{x + 0.5f, y + 0.5f, 1, 1, 0};
                          add_quad(white_, dot, 0.5f, 0.5f, 0.5f, 0.5f, c, blend);
                        });
  }

  void draw(const textured_draw& d) override {
    const texture_size size = size_of(d.texture);
    if (size.width <= 0) return;
    const float inv_w = 1.0f / static_cast<float>(size.width), inv_h = 1.0f / static_cast<float>(size.height);
    float u0 = d.src_left * inv_w, u1 = d.src_right * inv_w;
    float v0 = d.src_top * inv_h, v1 = d.src_bottom * inv_h;
    if (d.flip_x) std::swap(u0, u1);
    if (d.flip_y) std::swap(v0, v1);
    add_quad(d.texture, d.dest, u0, v0, u1, v1, d.colour, d.blend);
  }

  void present() override {
    flush();
    if (canvas_fbo_ != 0) {
      fbo_.bind(GL_FRAMEBUFFER, 0);
      gl.glViewport(0, 0, width_, height_);
      gl.glDisable(GL_BLEND);
      bind(canvas_texture_);
      gl.glColor4f(1.0f / colour_scale_, 1.0f / colour_scale_, 1.0f / colour_scale_, 1.0f);
      // The canvas holds the top row of the frame at its last row.
      gl.glBegin(GL_QUADS);
      gl.glTexCoord2f(0, 1);
      gl.glVertex2f(0, 0);
      gl.glTexCoord2f(1, 1);
      gl.glVertex2f(static_cast<float>(width_), 0);
      gl.glTexCoord2f(1, 0);
      gl.glVertex2f(static_cast<float>(width_), static_cast<float>(height_));
      gl.glTexCoord2f(0, 0);
      gl.glVertex2f(0, static_cast<float>(height_));
      gl.glEnd();
      SDL_GL_SwapWindow(window_);
      gl.glEnable(GL_BLEND);
      fbo_.bind(GL_FRAMEBUFFER, canvas_fbo_);
    } else {
      SDL_GL_SwapWindow(window_);
    }
  }

  bool read_pixels(int x, int y, int width, int height, uint8_t* rgba) override {
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > width_ || y + height > height_) return false;
    flush();
    std::vector<uint8_t> rows(static_cast<size_t>(width) * height * 4);
    gl.glReadPixels(x, height_ - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    size_t stride = static_cast<size_t>(width) * 4;
    for (int row = 0; row < height; ++row) {
      const uint8_t* from = rows.data() + static_cast<size_t>(height - 1 - row) * stride;
      uint8_t* to = rgba + static_cast<size_t>(row) * stride;
      std::memcpy(to, from, stride);
      for (int i = 0; i < width; ++i) to[i * 4 + 3] = 255;
    }
    return gl.glGetError() == GL_NO_ERROR;
  }

 private:
  // A colour channel as the vertex carries it: halved when the combine stage doubles it.
  float half_channel(float v) const { return std::clamp(v / colour_scale_, 0.0f, 1.0f); }

  void make_canvas() {
    GLuint texture = 0;
    gl.glGenTextures(1, &texture);
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    bound_ = texture;
    GLuint fbo = 0;
    fbo_.gen(1, &fbo);
    fbo_.bind(GL_FRAMEBUFFER, fbo);
    fbo_.attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    if (gl.glGetError() != GL_NO_ERROR || fbo_.status(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      // Draw straight into the window instead; only the thumbnail after a swap suffers.
      fbo_.bind(GL_FRAMEBUFFER, 0);
      fbo_.destroy(1, &fbo);
      gl.glDeleteTextures(1, &texture);
      bound_ = 0;
      return;
    }
    canvas_fbo_ = fbo;
    canvas_texture_ = texture;
  }

  void set_projection(int width, int height) {
    gl.glViewport(0, 0, width, height);
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadIdentity();
    gl.glOrtho(0, width, height, 0, -1, 1);
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadIdentity();
  }

  void set_filter(bool linear) {
    GLint f = linear ? GL_LINEAR : GL_NEAREST;
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
  }

  void bind(uint32_t texture) {
    if (bound_ == texture) return;
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    bound_ = texture;
  }

  struct texture_size {
    int width = 0, height = 0;
  };
  texture_size size_of(uint32_t texture) const {
    auto found = sizes_.find(texture);
    return found == sizes_.end() ? texture_size{} : found->second;
  }

  void apply_blend(blend_mode blend) {
    if (blend_ == blend && blend_set_) return;
    if (blend == blend_mode::additive)
      gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else
      gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    blend_ = blend;
    blend_set_ = true;
  }

  void add_quad(uint32_t texture, const placed_rect& rect, float u0, float v0, float u1, float v1, colour_f c,
                blend_mode blend) {
    if (texture != batch_texture_ || blend != blend_ || batch_.size() >= 4 * 4096) {
      flush();
      batch_texture_ = texture;
      apply_blend(blend);
    }
    quad_corners q = corners_of(rect);
    float r = half_channel(c.r), g = half_channel(c.g), b = half_channel(c.b);
    float a = std::clamp(c.a, 0.0f, 1.0f);
    batch_.push_back({q.x[0], q.y[0], u0, v0, r, g, b, a});
    batch_.push_back({q.x[1], q.y[1], u1, v0, r, g, b, a});
    batch_.push_back({q.x[2], q.y[2], u1, v1, r, g, b, a});
    batch_.push_back({q.x[3], q.y[3], u0, v1, r, g, b, a});
  }

  void flush() {
    if (batch_.empty()) return;
    bind(batch_texture_);
    const vertex* v = batch_.data();
    gl.glVertexPointer(2, GL_FLOAT, sizeof(vertex), &v->x);
    gl.glTexCoordPointer(2, GL_FLOAT, sizeof(vertex), &v->u);
    gl.glColorPointer(4, GL_FLOAT, sizeof(vertex), &v->r);
    gl.glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(batch_.size()));
    batch_.clear();
  }

  SDL_Window* window_;
  SDL_GLContext context_;
  gl_fbo_functions fbo_;
  GLuint canvas_fbo_ = 0;
  GLuint canvas_texture_ = 0;
  int width_ = 0, height_ = 0;
  GLint max_texture_ = 0;
  float colour_scale_ = 2.0f;  // what the texture stage multiplies the vertex colour by
  uint32_t white_ = 0;
  uint32_t bound_ = 0;
  std::unordered_map<uint32_t, texture_size> sizes_;  // texture name -> size in texels
  blend_mode blend_ = blend_mode::normal;
  bool blend_set_ = false;
  uint32_t batch_texture_ = 0;
  std::vector<vertex> batch_;
};

}  // namespace

std::unique_ptr<backend> make_gl_backend(SDL_Window* window, std::string& error) {
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == nullptr) {
    error = std::string("OpenGL is not available: ") + SDL_GetError();
    return nullptr;
  }
  if (std::string missing; !gl.load(missing)) {
    SDL_GL_DeleteContext(context);
    error = "OpenGL is not available: the driver has no " + missing + ".";
    return nullptr;
  }
  auto result = std::make_unique<gl_backend>(window, context);
  if (!result->init(error)) return nullptr;
  return result;
}

}  // namespace kit::detail
