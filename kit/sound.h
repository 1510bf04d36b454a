#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace kit {

// A whole decoded sound: interleaved 16-bit signed little-endian samples.
struct pcm_sound {
  int channels = 0;
  int rate = 0;  // frames a second
  std::vector<uint8_t> bytes;
  std::size_t frames() const { return channels > 0 ? bytes.size() / (2 * static_cast<std::size_t>(channels)) : 0; }
};

// Decodes a whole Ogg Vorbis file. On failure answers false, leaves `out` empty and puts a
// one-line reason in `error`.
bool decode_ogg_vorbis_file(const std::string& path, pcm_sound& out, std::string& error);

// The audio device. Loading a sound opens it when it is not open yet; closing it makes every
// loaded sound silent until it is loaded again. A device that fails to open is tried only once:
// later opens give the first failure again without asking the system, until close_audio.
bool open_audio(std::string& error);
void close_audio();
bool audio_is_open();

// One sound of the game: a whole WAV or Ogg Vorbis file, converted to the device's format once
// when loaded, played on a mixer channel of its own. Create it with new, delete it with delete.
// A sound whose file is missing or damaged stays silent: playing it does nothing.
class sound {
 public:
  sound();
  ~sound();
  sound(const sound&) = delete;
  sound& operator=(const sound&) = delete;

  // Loads the file (chosen by its contents) with a volume 0-100, the loop flag and a buffer
  // count. The buffer count is kept for the record only: the whole sound sits in memory, so
  // there is nothing to stream. On failure the sound is silent and `error` says why.
  bool load(const std::string& path, int volume, bool loop, int buffer_count, std::string& error);
  // Plays from the start; playing again restarts it.
  void play();
  void stop();
  // 0-100; values outside are clamped. Takes effect at once, also while playing.
  void set_volume(int volume);
  bool is_playing() const;

  int volume() const { return volume_; }
  bool loops() const { return loop_; }
  int buffer_count() const { return buffer_count_; }
  // Seconds of sound loaded; 0 while silent.
  double length_seconds() const;
  // The mixer channel this sound owns for its whole life.
  int channel() const { return channel_; }

 private:
  friend void close_audio();
  void unload();

  int channel_;
  int volume_ = 100;
  bool loop_ = false;
  int buffer_count_ = 1;
  Mix_Chunk* chunk_ = nullptr;
  std::vector<uint8_t> device_bytes_;  // the chunk's samples, in the device's format
  int device_frame_bytes_ = 0;
  int device_rate_ = 0;
};

}  // namespace kit
