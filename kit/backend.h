#pragma once
// Kit-internal: the drawing back ends behind the window and picture objects. The window owns
// one back end; pictures reach it through `current_backend()`. Every primitive arrives here in
// window pixels with the world view already applied, as a centre, a size and an angle, so both
// back ends get the same description whatever their way of drawing it.
#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace kit::detail {

enum class blend_mode : uint8_t { normal, additive };

struct colour_f {
  float r = 1, g = 1, b = 1, a = 1;  // r, g, b may pass 1 to brighten; a is 0..1
};

// A rectangle turned by `angle` degrees counter-clockwise on the screen about its centre.
struct placed_rect {
  float centre_x = 0, centre_y = 0;
  float width = 0, height = 0;
  float angle = 0;
};

struct textured_draw {
  uint32_t texture = 0;             // back-end texture id
  float src_left = 0, src_top = 0;  // texels of the texture, top-left origin, inside it
  float src_right = 0, src_bottom = 0;
  placed_rect dest;
  bool flip_x = false, flip_y = false;  // mirrored in the picture before the turn
  colour_f colour;
  blend_mode blend = blend_mode::normal;
};

class backend {
 public:
  virtual ~backend() = default;

  virtual int renderer_kind() const = 0;
  // The largest texture side the back end takes.
  virtual int max_texture_side() const = 0;

  // A texture of `width` x `height` texels from RGBA bytes (rows from the top). 0 on failure.
  virtual uint32_t create_texture(int width, int height, const uint8_t* rgba, bool linear) = 0;
  virtual void destroy_texture(uint32_t texture) = 0;
  virtual void set_texture_filter(uint32_t texture, bool linear) = 0;
  // Copies the texture's top-left `width` x `height` texels out as RGBA bytes.
  virtual bool read_texture(uint32_t texture, int width, int height, uint8_t* rgba) = 0;

  virtual void clear(colour_f colour) = 0;
  virtual void fill(const placed_rect& rect, colour_f colour, blend_mode blend) = 0;
  // A one-pixel line between two pixel positions, both ends drawn.
  virtual void line(float x1, float y1, float x2, float y2, colour_f colour, blend_mode blend) = 0;
  virtual void draw(const textured_draw& d) = 0;

  // A kept layer: the drawing between `begin_layer` and `end_layer`, started on a frame that
  // holds nothing but its clear colour, may be kept by the back end and shown again instead of
  // drawn when the same calls come next time, or moved when they come moved by whole pixels.
  // `origin_x`, `origin_y` is where the layer's own origin lies in the window this time, so
  // that a scrolled layer is recognised; it is only a hint, every call is still compared. A
  // back end that keeps nothing draws the calls as they come.
  virtual void begin_layer(float /*origin_x*/, float /*origin_y*/) {}
  virtual void end_layer() {}
  // Whether layers are kept and shown again (on to begin with); off draws every layer afresh
  // and leaves what was kept alone for when it is on again.
  virtual void keep_layers(bool /*on*/) {}

  virtual void present() = 0;
  // The frame being drawn or, after `present`, the frame last presented: RGBA bytes,
  // rows from the top, of the window rectangle (x, y, width, height) given from the top left.
  virtual bool read_pixels(int x, int y, int width, int height, uint8_t* rgba) = 0;
};

// Creates the OpenGL back end on the window (made with SDL_WINDOW_OPENGL); null with a
// reason in `error` when no context can be had.
std::unique_ptr<backend> make_gl_backend(SDL_Window* window, std::string& error);
// Creates the 2D-renderer back end; it never touches OpenGL.
std::unique_ptr<backend> make_soft_backend(SDL_Window* window, std::string& error);

// The back end of the open game window, or null; pictures draw through it.
backend* current_backend();
// Changes whenever a back end goes away, so pictures can tell that their textures went with it.
uint32_t backend_generation();

}  // namespace kit::detail
