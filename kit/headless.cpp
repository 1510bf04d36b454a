// The kit of the data tools (dv2_check and the builders): the game's files, images and clock,
// with no window, no sound and no keyboard. The tools read data through the game's own code,
// which also draws and plays, so that code needs the window, picture and sound entry points
// to link; here they answer as the game does on a machine with no display and no audio
// device. None of it touches SDL, SDL_mixer or OpenGL: those libraries and the dozens they
// load in turn would cost a checker run several times its own work before its first line.
#include <algorithm>
#include <string>

#include "kit/backend.h"
#include "kit/display_modes.h"
#include "kit/draw_geometry.h"
#include "kit/image_bmp.h"
#include "kit/keys.h"
#include "kit/message_box.h"
#include "kit/sound.h"
#include "kit/window.h"

namespace kit {

namespace {
constexpr const char* no_display = "No display: the data tools open no window.";
constexpr const char* no_audio = "no audio: the data tools play no sound";
}  // namespace

// ---- window: never opens -----------------------------------------------------------------------

struct window::platform {};

window::window(int renderer_kind, int /*flags*/)
    : platform_(std::make_unique<platform>()), renderer_kind_(renderer_kind) {}
window::~window() = default;
window* window::current() { return nullptr; }
bool window::is_open() const { return false; }
bool window::create(int, int, int, bool, const char*) {
  error_ = no_display;
  return false;
}
void window::set_default_view() { set_view(0, 0, 0, 1, false); }
void window::set_view(float translate_x, float translate_y, float rotation, float zoom, bool) {
  view_ = {translate_x, translate_y, rotation, zoom};
  detail::sin_cos_degrees(rotation, view_.sin, view_.cos);
}
void window::set_clear_colour(float red, float green, float blue) {
  clear_r_ = red;
  clear_g_ = green;
  clear_b_ = blue;
}
void window::flip() {}
void window::set_event_callback(event_callback callback) { callback_ = callback; }
bool window::process_events() { return false; }
bool window::wait_for_event(uint32_t) { return false; }
void window::show_pointer(bool) {}
void window::mouse_position(int& x, int& y) const { x = y = 0; }
bool window::left_button_down() const { return false; }
bool window::read_pixels(int, int, int, int, uint8_t*) const { return false; }
void window::start_recording() {}
void window::stop_recording() {}
void window::replay_recording() {}
size_t window::recorded_calls() const { return 0; }
void window::begin_kept_layer(float, float) {}
void window::end_kept_layer() {}
void window::keep_layers(bool) {}
void window::skip_unchanged_frames(bool) {}
uint32_t window::unchanged_frames_skipped() const { return 0; }

namespace detail {
backend* current_backend() { return nullptr; }
uint32_t backend_generation() { return 1; }

bool decode_bmp_through_sdl(const uint8_t*, std::size_t, image_rgba& out, std::string& error) {
  out = image_rgba{};
  error = "BMP: the data tools read only uncompressed 24-bit BMP files";
  return false;
}
}  // namespace detail

bool show_message_box(const char*, const char*) { return false; }

std::vector<display_mode> list_display_modes(int) { return {}; }
std::vector<display_mode> list_display_modes_32_else_16() { return {}; }
int noted_refresh_rate() { return 0; }
bool get_desktop_size(int&, int&) { return false; }
bool display_answers(std::string& error) {
  error = no_display;
  return false;
}

// ---- keyboard: nothing held --------------------------------------------------------------------

bool kit_key_held(int32_t) { return false; }
bool shift_held() { return false; }
bool control_held() { return false; }
bool alt_held() { return false; }
bool tab_held() { return false; }
void read_key_state_table(int16_t (&table)[key_state_count]) {
  for (int16_t& entry : table) entry = 0;
}

// ---- sound: no device, every sound silent ------------------------------------------------------

bool open_audio(std::string& error) {
  error = no_audio;
  return false;
}
void close_audio() {}
bool audio_is_open() { return false; }

sound::sound() : channel_(0) {}
sound::~sound() { unload(); }
void sound::unload() {
  chunk_ = nullptr;
  device_bytes_.clear();
  device_frame_bytes_ = 0;
  device_rate_ = 0;
}
// The file is not even read: no tool plays or measures a sound.
bool sound::load(const std::string&, int volume, bool loop, int buffer_count, std::string& error) {
  unload();
  volume_ = std::clamp(volume, 0, 100);
  loop_ = loop;
  buffer_count_ = buffer_count;
  return open_audio(error);
}
void sound::play() {}
void sound::stop() {}
void sound::set_volume(int volume) { volume_ = std::clamp(volume, 0, 100); }
bool sound::is_playing() const { return false; }
double sound::length_seconds() const { return 0.0; }

}  // namespace kit
