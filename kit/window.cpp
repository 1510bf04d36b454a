#include "kit/window.h"

#include <SDL.h>

#include <algorithm>

#include <vector>

#include "kit/backend.h"
#include "kit/display_modes.h"
#include "kit/draw_geometry.h"
#include "kit/event_translate.h"
#include "kit/video.h"

namespace kit {

namespace {
window* open_window = nullptr;
detail::backend* open_backend = nullptr;
uint32_t generation = 1;

// Once started, the video subsystem and the OpenGL library stay loaded for the rest of the
// run: reopening a window costs nothing, and the drivers' own teardown (which leaks and
// unloads code the leak checker then cannot name) never runs mid-run.
bool start_video_for_the_run(bool with_opengl, std::string& error) {
  static bool video_started = false;
  static bool opengl_loaded = false;
  if (!video_started) {
    if (!detail::init_video(error)) return false;
    video_started = true;
  }
  if (with_opengl && !opengl_loaded) {
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
      error = std::string("OpenGL is not available: ") + SDL_GetError();
      return false;
    }
    opengl_loaded = true;
  }
  return true;
}
}  // namespace

namespace detail {
backend* current_backend() { return open_backend; }
uint32_t backend_generation() { return generation; }
}  // namespace detail

namespace {

// Passes every call on to the real back end and keeps the drawing ones.
class recording_backend final : public detail::backend {
 public:
  explicit recording_backend(detail::backend* real) : real_(real) {}
  int renderer_kind() const override { return real_->renderer_kind(); }
  int max_texture_side() const override { return real_->max_texture_side(); }
  uint32_t create_texture(int width, int height, const uint8_t* rgba, bool linear) override {
    return real_->create_texture(width, height, rgba, linear);
  }
  void destroy_texture(uint32_t texture) override { real_->destroy_texture(texture); }
  void set_texture_filter(uint32_t texture, bool linear) override { real_->set_texture_filter(texture, linear); }
  bool read_texture(uint32_t texture, int width, int height, uint8_t* rgba) override {
    return real_->read_texture(texture, width, height, rgba);
  }
  void clear(detail::colour_f colour) override { real_->clear(colour); }
  void fill(const detail::placed_rect& rect, detail::colour_f colour, detail::blend_mode blend) override {
    calls_.push_back({call::fill, {}, rect, colour, blend, {}});
    real_->fill(rect, colour, blend);
  }
  void line(float x1, float y1, float x2, float y2, detail::colour_f colour, detail::blend_mode blend) override {
    detail::placed_rect ends;
    ends.centre_x = x1;
    ends.centre_y = y1;
    ends.width = x2;
    ends.height = y2;
    calls_.push_back({call::line, {}, ends, colour, blend, {}});
    real_->line(x1, y1, x2, y2, colour, blend);
  }
  void draw(const detail::textured_draw& d) override {
    calls_.push_back({call::draw, d, {}, {}, {}, {}});
    real_->draw(d);
  }
  void begin_layer(float origin_x, float origin_y) override { real_->begin_layer(origin_x, origin_y); }
  void end_layer() override { real_->end_layer(); }
  void keep_layers(bool on) override { real_->keep_layers(on); }
  void present() override { real_->present(); }
  bool read_pixels(int x, int y, int width, int height, uint8_t* rgba) override {
    return real_->read_pixels(x, y, width, height, rgba);
  }

  void replay(detail::backend& to) const {
    for (const call& c : calls_) {
      if (c.kind == call::draw) to.draw(c.blit);
      else if (c.kind == call::fill) to.fill(c.rect, c.colour, c.blend);
      else to.line(c.rect.centre_x, c.rect.centre_y, c.rect.width, c.rect.height, c.colour, c.blend);
    }
  }
  size_t size() const { return calls_.size(); }

 private:
  struct call {
    enum kind_t : uint8_t { fill, line, draw } kind;
    detail::textured_draw blit;
    detail::placed_rect rect;  // a line keeps its two ends here
    detail::colour_f colour;
    detail::blend_mode blend;
    uint8_t pad[3];
  };
  detail::backend* real_;
  std::vector<call> calls_;
};

}  // namespace

struct window::platform {
  SDL_Window* sdl = nullptr;
  std::unique_ptr<detail::backend> backend;
  std::unique_ptr<recording_backend> recorder;

  void close() {
    if (recorder && open_backend == recorder.get()) open_backend = backend.get();
    recorder.reset();
    if (backend) {
      if (open_backend == backend.get()) open_backend = nullptr;
      ++generation;  // textures die with their back end; pictures check this
      backend.reset();
    }
    if (sdl != nullptr) SDL_DestroyWindow(sdl);  // also puts back the display mode
    sdl = nullptr;
  }
};

window::window(int renderer_kind, int /*flags*/)
    : platform_(std::make_unique<platform>()), renderer_kind_(renderer_kind) {}

window::~window() {
  platform_->close();
  if (open_window == this) open_window = nullptr;
}

window* window::current() { return open_window; }

bool window::is_open() const { return platform_->sdl != nullptr && platform_->backend; }

bool window::create(int width, int height, int depth, bool windowed, const char* title) {
  error_.clear();
  if (is_open() || open_window != nullptr) {
    error_ = "The game window is already open.";
    return false;
  }
  if (renderer_kind_ != renderer_2d && renderer_kind_ != renderer_opengl) {
    error_ = "Unknown renderer kind " + std::to_string(renderer_kind_) + ".";
    return false;
  }
  if (width < 1 || height < 1 || width > 16384 || height > 16384) {
    error_ = "Window size " + std::to_string(width) + " x " + std::to_string(height) +
             " is out of range.";
    return false;
  }
  if (renderer_kind_ == renderer_2d)
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
  if (!start_video_for_the_run(renderer_kind_ == renderer_opengl, error_)) return false;

  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (renderer_kind_ == renderer_opengl) {
    flags |= SDL_WINDOW_OPENGL;
    SDL_GL_ResetAttributes();
    const int bits = depth == 16 ? 5 : 8;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, bits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, depth == 16 ? 6 : 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, bits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  }
  if (!windowed) flags |= SDL_WINDOW_FULLSCREEN;
  platform_->sdl = SDL_CreateWindow(title != nullptr ? title : "", SDL_WINDOWPOS_CENTERED,
                                    SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (platform_->sdl == nullptr) {
    error_ = std::string("The window could not be made: ") + SDL_GetError();
    platform_->close();
    return false;
  }
  if (!windowed) {
    // A real mode switch to the requested size, at the rate the mode listing noted.
    SDL_DisplayMode mode{depth == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888, width,
                         height, noted_refresh_rate(), nullptr};
    if (SDL_SetWindowDisplayMode(platform_->sdl, &mode) != 0) {
      error_ = std::string("The display cannot switch to that size: ") + SDL_GetError();
      platform_->close();
      return false;
    }
  }
  SDL_ShowWindow(platform_->sdl);

  platform_->backend = renderer_kind_ == renderer_opengl
                           ? detail::make_gl_backend(platform_->sdl, error_)
                           : detail::make_soft_backend(platform_->sdl, error_);
  if (!platform_->backend) {
    platform_->close();
    return false;
  }
  SDL_GetWindowSize(platform_->sdl, &width_, &height_);
  open_window = this;
  open_backend = platform_->backend.get();
  // The window just opened is the active one; headless video drivers never send focus events.
  focused_ = true;
  quit_requested_ = false;
  set_default_view();
  return true;
}

void window::set_default_view() { set_view(0, 0, 0, 1, false); }

void window::set_view(float translate_x, float translate_y, float rotation, float zoom,
                      bool clear) {
  view_.translate_x = translate_x;
  view_.translate_y = translate_y;
  view_.rotation = rotation;
  view_.zoom = zoom;
  detail::sin_cos_degrees(rotation, view_.sin, view_.cos);
  if (clear && is_open()) platform_->backend->clear({clear_r_, clear_g_, clear_b_, 1});
}

void window::set_clear_colour(float red, float green, float blue) {
  clear_r_ = red;
  clear_g_ = green;
  clear_b_ = blue;
}

void window::flip() {
  if (is_open()) platform_->backend->present();
}

void window::begin_kept_layer(float origin_x, float origin_y) {
  if (is_open()) detail::current_backend()->begin_layer(origin_x, origin_y);
}

void window::end_kept_layer() {
  if (is_open()) detail::current_backend()->end_layer();
}

void window::keep_layers(bool on) {
  if (is_open()) platform_->backend->keep_layers(on);
}

void window::set_event_callback(event_callback callback) { callback_ = callback; }

bool window::wait_for_event(uint32_t timeout_ms) {
  if (platform_->sdl == nullptr) return false;
  // A null event only looks: the message stays queued for process_events.
  const int ms = static_cast<int>(std::min<uint32_t>(timeout_ms, 1000));
  return SDL_WaitEventTimeout(nullptr, ms) != 0;
}

bool window::process_events() {
  if (platform_->sdl == nullptr) return false;
  SDL_Event e;
  if (SDL_PollEvent(&e) == 0) return false;

  window_event record;
  if (callback_ != nullptr && translate_sdl_event(e, record)) {
    // A false answer ends the handling of this message; the kit has nothing more to do with
    // game events.
    callback_(record);
    return true;
  }
  const Uint32 id = SDL_GetWindowID(platform_->sdl);
  switch (e.type) {
    case SDL_QUIT:
      quit_requested_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.windowID != id) break;
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_requested_ = true;
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focused_ = true;
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focused_ = false;
      break;
    default:
      break;
  }
  return true;
}

void window::show_pointer(bool shown) { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }

void window::mouse_position(int& x, int& y) const {
  x = 0;
  y = 0;
  if (platform_->sdl != nullptr) SDL_GetMouseState(&x, &y);
}

bool window::left_button_down() const {
  if (platform_->sdl == nullptr) return false;
  return (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0;
}

bool window::read_pixels(int x, int y, int width, int height, uint8_t* rgba) const {
  if (!is_open() || rgba == nullptr) return false;
  return platform_->backend->read_pixels(x, y, width, height, rgba);
}

void window::start_recording() {
  if (!is_open()) return;
  platform_->recorder = std::make_unique<recording_backend>(platform_->backend.get());
  open_backend = platform_->recorder.get();
}

void window::stop_recording() {
  if (is_open() && platform_->recorder && open_backend == platform_->recorder.get())
    open_backend = platform_->backend.get();
}

void window::replay_recording() {
  if (is_open() && platform_->recorder) platform_->recorder->replay(*platform_->backend);
}

size_t window::recorded_calls() const { return platform_->recorder ? platform_->recorder->size() : 0; }

}  // namespace kit
