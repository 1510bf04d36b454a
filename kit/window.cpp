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

// Once started, the video subsystem (kit/video.h) and the OpenGL library stay loaded for the
// rest of the run: reopening a window costs nothing, and the drivers' own teardown (which leaks
// and unloads code the leak checker then cannot name) never runs mid-run.
bool start_video_for_the_run(bool with_opengl, std::string& error) {
  static bool opengl_loaded = false;
  if (!detail::start_video(error)) return false;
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

bool same_colour(const detail::colour_f& a, const detail::colour_f& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool same_place(const detail::placed_rect& a, const detail::placed_rect& b) {
  return a.centre_x == b.centre_x && a.centre_y == b.centre_y && a.width == b.width && a.height == b.height &&
         a.angle == b.angle;
}

// One drawing call as it reached the back end, to be sent again or compared.
struct drawing_call {
  enum kind_t : uint8_t { clear, fill, line, draw, begin_layer, end_layer } kind;
  detail::textured_draw blit;
  detail::placed_rect rect;  // a line keeps its two ends here
  detail::colour_f colour;
  detail::blend_mode blend;

  static drawing_call of_line(float x1, float y1, float x2, float y2, detail::colour_f colour,
                              detail::blend_mode blend) {
    detail::placed_rect ends;
    ends.centre_x = x1;
    ends.centre_y = y1;
    ends.width = x2;
    ends.height = y2;
    return {line, {}, ends, colour, blend};
  }
  void send_to(detail::backend& to) const {
    if (kind == draw)
      to.draw(blit);
    else if (kind == begin_layer)
      to.begin_layer(rect.centre_x, rect.centre_y);
    else if (kind == end_layer)
      to.end_layer();
    else if (kind == fill)
      to.fill(rect, colour, blend);
    else if (kind == line)
      to.line(rect.centre_x, rect.centre_y, rect.width, rect.height, colour, blend);
    else
      to.clear(colour);
  }
  bool operator==(const drawing_call& o) const {
    if (kind != o.kind || blend != o.blend || !same_colour(colour, o.colour) || !same_place(rect, o.rect)) return false;
    const detail::textured_draw &a = blit, &b = o.blit;
    return a.texture == b.texture && a.src_left == b.src_left && a.src_top == b.src_top && a.src_right == b.src_right &&
           a.src_bottom == b.src_bottom && same_place(a.dest, b.dest) && a.flip_x == b.flip_x && a.flip_y == b.flip_y &&
           same_colour(a.colour, b.colour) && a.blend == b.blend;
  }
};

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
    calls_.push_back({drawing_call::fill, {}, rect, colour, blend});
    real_->fill(rect, colour, blend);
  }
  void line(float x1, float y1, float x2, float y2, detail::colour_f colour, detail::blend_mode blend) override {
    calls_.push_back(drawing_call::of_line(x1, y1, x2, y2, colour, blend));
    real_->line(x1, y1, x2, y2, colour, blend);
  }
  void draw(const detail::textured_draw& d) override {
    calls_.push_back({drawing_call::draw, d, {}, {}, {}});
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
    for (const drawing_call& c : calls_) c.send_to(to);
  }
  size_t size() const { return calls_.size(); }

 private:
  detail::backend* real_;
  std::vector<drawing_call> calls_;
};

// Holds a frame's drawing until it is shown, and draws and shows it only when it is not the
// frame the window already shows (window::skip_unchanged_frames). Held calls go to the real
// back end before anything that could change what they draw (a texture made, dropped or
// changed) and before the canvas is read, so the pixels are always those of drawing at once.
// Off, every call passes straight on.
class unchanged_frame_filter final : public detail::backend {
 public:
  explicit unchanged_frame_filter(std::unique_ptr<detail::backend> real) : real_(std::move(real)) {}

  void set_enabled(bool on) {
    send_held();
    held_.clear();
    shown_.clear();
    enabled_ = on;
  }
  // What the window shows may no longer be the last frame drawn.
  void spoil() { shown_.clear(); }
  uint32_t skipped() const { return skipped_; }

  int renderer_kind() const override { return real_->renderer_kind(); }
  int max_texture_side() const override { return real_->max_texture_side(); }
  uint32_t create_texture(int width, int height, const uint8_t* rgba, bool linear) override {
    textures_changed();
    return real_->create_texture(width, height, rgba, linear);
  }
  void destroy_texture(uint32_t texture) override {
    textures_changed();
    real_->destroy_texture(texture);
  }
  void set_texture_filter(uint32_t texture, bool linear) override {
    textures_changed();
    real_->set_texture_filter(texture, linear);
  }
  bool read_texture(uint32_t texture, int width, int height, uint8_t* rgba) override {
    return real_->read_texture(texture, width, height, rgba);
  }
  void clear(detail::colour_f colour) override { take({drawing_call::clear, {}, {}, colour, {}}); }
  void fill(const detail::placed_rect& rect, detail::colour_f colour, detail::blend_mode blend) override {
    take({drawing_call::fill, {}, rect, colour, blend});
  }
  void line(float x1, float y1, float x2, float y2, detail::colour_f colour, detail::blend_mode blend) override {
    take(drawing_call::of_line(x1, y1, x2, y2, colour, blend));
  }
  void draw(const detail::textured_draw& d) override { take({drawing_call::draw, d, {}, {}, {}}); }
  // The floor pass's layer marks are held in order with the calls between them, so that the
  // 2D back end sees its kept layer exactly as if nothing were held.
  void begin_layer(float origin_x, float origin_y) override {
    detail::placed_rect origin;
    origin.centre_x = origin_x;
    origin.centre_y = origin_y;
    take({drawing_call::begin_layer, {}, origin, {}, {}});
  }
  void end_layer() override { take({drawing_call::end_layer, {}, {}, {}, {}}); }
  void keep_layers(bool on) override {
    send_held();
    real_->keep_layers(on);
  }

  void present() override {
    if (!enabled_) return real_->present();
    // Only a frame that begins by clearing the window gives the same pixels whatever was there.
    const bool unchanged =
        !spoiled_ && sent_ == 0 && !held_.empty() && held_.front().kind == drawing_call::clear && held_ == shown_;
    if (unchanged) {
      ++skipped_;
    } else {
      send_held();
      real_->present();
    }
    shown_.swap(held_);
    held_.clear();
    sent_ = 0;
    spoiled_ = false;
  }
  bool read_pixels(int x, int y, int width, int height, uint8_t* rgba) override {
    send_held();
    return real_->read_pixels(x, y, width, height, rgba);
  }

 private:
  void take(const drawing_call& c) {
    if (!enabled_) return c.send_to(*real_);
    held_.push_back(c);
  }
  void send_held() {
    for (size_t i = sent_; i < held_.size(); ++i) held_[i].send_to(*real_);
    sent_ = held_.size();
  }
  // The calls held so far draw with the textures as they are now; what the next frame shows
  // can no longer be told from its calls alone.
  void textures_changed() {
    send_held();
    spoiled_ = true;
  }

  std::unique_ptr<detail::backend> real_;
  bool enabled_ = false;
  bool spoiled_ = true;              // a texture changed since the frame shown was drawn
  std::vector<drawing_call> held_;   // this frame's calls
  size_t sent_ = 0;                  // of which those already sent to the real back end
  std::vector<drawing_call> shown_;  // the calls of the frame the window shows
  uint32_t skipped_ = 0;
};

}  // namespace

struct window::platform {
  SDL_Window* sdl = nullptr;
  std::unique_ptr<detail::backend> backend;  // the unchanged-frame filter over the real one
  unchanged_frame_filter* filter = nullptr;
  std::unique_ptr<recording_backend> recorder;

  void close() {
    if (recorder && open_backend == recorder.get()) open_backend = backend.get();
    recorder.reset();
    if (backend) {
      if (open_backend == backend.get()) open_backend = nullptr;
      ++generation;  // textures die with their back end; pictures check this
      backend.reset();
      filter = nullptr;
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
    error_ = "Window size " + std::to_string(width) + " x " + std::to_string(height) + " is out of range.";
    return false;
  }
  if (renderer_kind_ == renderer_2d) SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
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
  platform_->sdl = SDL_CreateWindow(title != nullptr ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    width, height, flags);
  if (platform_->sdl == nullptr) {
    error_ = std::string("The window could not be made: ") + SDL_GetError() + " (video driver " +
             detail::current_video_driver() + ").";
    platform_->close();
    return false;
  }
  if (!windowed) {
    // A real mode switch to the requested size, at the rate the mode listing noted.
    SDL_DisplayMode mode{depth == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888, width, height,
                         noted_refresh_rate(), nullptr};
    if (SDL_SetWindowDisplayMode(platform_->sdl, &mode) != 0) {
      error_ = std::string("The display cannot switch to that size: ") + SDL_GetError() + " (video driver " +
               detail::current_video_driver() + ").";
      platform_->close();
      return false;
    }
  }
  SDL_ShowWindow(platform_->sdl);

  std::unique_ptr<detail::backend> real = renderer_kind_ == renderer_opengl
                                              ? detail::make_gl_backend(platform_->sdl, error_)
                                              : detail::make_soft_backend(platform_->sdl, error_);
  if (!real) {
    platform_->close();
    return false;
  }
  auto filter = std::make_unique<unchanged_frame_filter>(std::move(real));
  platform_->filter = filter.get();
  platform_->backend = std::move(filter);
  SDL_GetWindowSize(platform_->sdl, &width_, &height_);
  open_window = this;
  open_backend = platform_->backend.get();
  // The window just opened is the active one; headless video drivers never send focus events.
  focused_ = true;
  pointer_inside_ = true;
  quit_requested_ = false;
  set_default_view();
  return true;
}

void window::set_default_view() { set_view(0, 0, 0, 1, false); }

void window::set_view(float translate_x, float translate_y, float rotation, float zoom, bool clear) {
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

void window::skip_unchanged_frames(bool on) {
  if (is_open()) platform_->filter->set_enabled(on);
}

uint32_t window::unchanged_frames_skipped() const { return is_open() ? platform_->filter->skipped() : 0; }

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

  // A window uncovered, shown again or resized may no longer show the frame last drawn.
  if (e.type == SDL_WINDOWEVENT && e.window.event != SDL_WINDOWEVENT_MOVED && e.window.event != SDL_WINDOWEVENT_ENTER &&
      e.window.event != SDL_WINDOWEVENT_LEAVE && e.window.event != SDL_WINDOWEVENT_FOCUS_GAINED &&
      e.window.event != SDL_WINDOWEVENT_FOCUS_LOST && platform_->filter != nullptr)
    platform_->filter->spoil();

  window_event record;
  if (callback_ != nullptr && translate_sdl_event(e, record)) {
    // A false answer ends the handling of this message; the kit has nothing more to do with
    // game events.
    callback_(record);
    return true;
  }
  const Uint32 id = SDL_GetWindowID(platform_->sdl);
  switch (e.type) {
    case SDL_QUIT: quit_requested_ = true; break;
    case SDL_WINDOWEVENT:
      if (e.window.windowID != id) break;
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_requested_ = true;
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focused_ = true;
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focused_ = false;
      if (e.window.event == SDL_WINDOWEVENT_ENTER) pointer_inside_ = true;
      if (e.window.event == SDL_WINDOWEVENT_LEAVE) pointer_inside_ = false;
      break;
    default: break;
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
