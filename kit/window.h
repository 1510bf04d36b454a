#pragma once
// The kit's window object: the one game window, its drawing back end, its message pump and
// the pointer. Pictures (kit/picture.h) draw into the open window.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "kit/events.h"

namespace kit {

// Renderer kinds. The main edition draws through OpenGL; the DirectX edition, for machines
// whose OpenGL drivers fail, through the 2D renderer that never creates an OpenGL context.
constexpr int renderer_2d = 0;
constexpr int renderer_opengl = 2;

class window {
 public:
  // `flags` is kept for the caller's sake and must be 0.
  explicit window(int renderer_kind, int flags = 0);
  ~window();
  window(const window&) = delete;
  window& operator=(const window&) = delete;

  // Opens the game window and its drawing back end: `width` x `height` pixels at `depth`
  // bits (32; 16 is taken too), centred in a frame when `windowed`, else full screen with
  // the display switched to that size at the refresh rate the display-mode listing noted
  // (kit/display_modes.h; the platform's choice before any listing). Only one game window can be open at a time. False
  // with a reason in `last_error()` on failure.
  bool create(int width, int height, int depth, bool windowed, const char* title);
  bool is_open() const;

  int renderer_kind() const { return renderer_kind_; }
  int width() const { return width_; }  // client area in pixels
  int height() const { return height_; }

  // The plain world view: no translation, no turn, zoom 1.
  void set_default_view();
  // The world view for the drawing that follows: every position drawn is zoomed, turned by
  // `rotation` degrees counter-clockwise about the window's top-left corner and then moved
  // by (`translate_x`, `translate_y`) pixels; `clear` clears the whole window first.
  void set_view(float translate_x, float translate_y, float rotation, float zoom, bool clear);
  // The colour `set_view` clears to, channels 0..1 (black to begin with).
  void set_clear_colour(float red, float green, float blue);

  // A kept layer: what is drawn between these two, right after a clearing `set_view`, may be
  // kept and shown again (or moved, when the calls come moved by whole pixels) instead of
  // drawn, whenever exactly the same drawing comes again. (`origin_x`, `origin_y`) is where
  // the layer's origin lies in the window this time; it lets a scrolled layer be recognised.
  // The result is always what drawing the calls would give; the OpenGL back end just draws.
  void begin_kept_layer(float origin_x, float origin_y);
  void end_kept_layer();
  // Off: every layer drawn afresh, as for comparing pictures with and without kept layers;
  // what was kept stays for when it is on again.
  void keep_layers(bool on);

  // Shows the finished frame.
  void flip();

  // When on, a frame drawn exactly as the frame the window shows is not drawn and shown again:
  // one that begins by clearing the window and then makes the same fills, lines and blits in
  // the same order as the last frame shown (which began so too), with no texture made, dropped
  // or changed in between, would put the same pixels on the screen. The window's own messages
  // that may spoil what it shows (uncovered, resized) make the next frame drawn whatever it is.
  // Off to begin with, so that a measurement of drawing times every frame.
  void skip_unchanged_frames(bool on);
  // Frames left undrawn so since the window opened.
  uint32_t unchanged_frames_skipped() const;

  // The game's event callback (kit/events.h); null removes it.
  void set_event_callback(event_callback callback);
  // Processes at most one pending window message; game events go to the callback. True when
  // there was one.
  bool process_events();
  // Waits up to `timeout_ms` milliseconds for a window message without taking it; true when
  // one is waiting (at once when one already was).
  bool wait_for_event(uint32_t timeout_ms);

  // The player asked to close the window (the close box or the system's quit).
  bool quit_requested() const { return quit_requested_; }
  void clear_quit_request() { quit_requested_ = false; }

  bool has_focus() const { return focused_; }
  // Whether the pointer is over the window (it left by none of its edges since it came in).
  bool pointer_inside() const { return pointer_inside_; }
  void show_pointer(bool shown);

  // The mouse position in client pixels and the state of the left button.
  void mouse_position(int& x, int& y) const;
  bool left_button_down() const;

  // Copies pixels of the window rectangle (`x`, `y`, `width`, `height`, from the top left)
  // of the frame being drawn or, after `flip`, of the frame last shown, as RGBA bytes with
  // rows from the top; `rgba` holds width x height x 4 bytes. False when the rectangle
  // leaves the window or the window is not open.
  bool read_pixels(int x, int y, int width, int height, uint8_t* rgba) const;

  const std::string& last_error() const { return error_; }

  // Drawing-call recording, for measuring what the drawing itself costs: between
  // `start_recording` and `stop_recording` every fill, line and picture blit that reaches the
  // back end is also kept; `replay_recording` sends the kept calls straight to the back end
  // again, in order, with none of the game's work in between. `recorded_calls` counts them.
  void start_recording();
  void stop_recording();
  void replay_recording();
  size_t recorded_calls() const;

  // The open game window, or null.
  static window* current();

  // Maps a position through the world view (used by the pictures).
  struct view_transform {
    float translate_x = 0, translate_y = 0, rotation = 0, zoom = 1;
    float sin = 0, cos = 1;
  };
  const view_transform& view() const { return view_; }

 private:
  struct platform;
  std::unique_ptr<platform> platform_;
  int renderer_kind_;
  int width_ = 0, height_ = 0;
  view_transform view_;
  float clear_r_ = 0, clear_g_ = 0, clear_b_ = 0;
  event_callback callback_ = nullptr;
  bool quit_requested_ = false;
  bool focused_ = false;
  bool pointer_inside_ = true;
  std::string error_;
};

}  // namespace kit
