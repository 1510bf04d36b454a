#include "kit/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <sys/stat.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kit {

namespace {

constexpr int ogg_read_bytes = 64 * 1024;
// Bounds that keep a damaged or hostile file from eating the machine's memory; hours of
// sound fit under them.
constexpr std::size_t max_decoded_bytes = std::size_t{512} * 1024 * 1024;
constexpr std::size_t max_device_bytes = std::size_t{1024} * 1024 * 1024;
constexpr off_t max_sound_file_bytes = off_t{256} * 1024 * 1024;
constexpr int max_channels = 8;

struct audio_device {
  bool open = false;
  int rate = 0;
  Uint16 format = 0;
  int channels = 0;
};
audio_device device;

// Every live sound, so that closing the device can silence them all, and the channel numbers
// they own: each sound keeps one channel for its whole life, reused after it is deleted.
std::vector<sound*> live_sounds;
std::vector<int> free_channels;
int next_channel = 0;

int take_channel() {
  if (free_channels.empty()) return next_channel++;
  auto lowest = std::min_element(free_channels.begin(), free_channels.end());
  int channel = *lowest;
  free_channels.erase(lowest);
  return channel;
}

bool channel_exists(int channel) { return device.open && channel < Mix_AllocateChannels(-1); }

int mixer_volume(int volume) { return volume * MIX_MAX_VOLUME / 100; }

const char* ogg_open_error(int code) {
  switch (code) {
    case OV_EREAD: return "couldn't read the file";
    case OV_ENOTVORBIS: return "not an Ogg Vorbis file";
    case OV_EVERSION: return "unsupported Vorbis version";
    case OV_EBADHEADER: return "damaged Vorbis header";
    default: return "couldn't open the Ogg stream";
  }
}

bool file_size_ok(const std::string& path, std::string& error) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    error = path + ": couldn't open the file";
    return false;
  }
  if (info.st_size > max_sound_file_bytes) {
    error = path + ": the file is too large to be a sound";
    return false;
  }
  return true;
}

// What a sound file holds by its first bytes: 'o' Ogg, 'w' WAV, 0 anything else.
char sound_file_kind(const std::string& path) {
  unsigned char head[12] = {};
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return 0;
  std::size_t got = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  if (got >= 4 && std::memcmp(head, "OggS", 4) == 0) return 'o';
  if (got == 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0) {
    return 'w';
  }
  return 0;
}

// The decoded samples of either kind, in the format the file gave them.
struct source_sound {
  SDL_AudioFormat format = AUDIO_S16LSB;
  int channels = 0;
  int rate = 0;
  std::vector<uint8_t> bytes;
};

bool decode_wav_file(const std::string& path, source_sound& out, std::string& error) {
  SDL_AudioSpec wav_format;
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (SDL_LoadWAV(path.c_str(), &wav_format, &buffer, &length) == nullptr) {
    error = path + ": WAV: " + SDL_GetError();
    return false;
  }
  out.format = wav_format.format;
  out.channels = wav_format.channels;
  out.rate = wav_format.freq;
  out.bytes.assign(buffer, buffer + length);
  SDL_FreeWAV(buffer);
  return true;
}

// The byte at position `index` of a run of silence: the middle value for unsigned samples.
uint8_t silence_byte(SDL_AudioFormat format, std::size_t index) {
  if (SDL_AUDIO_ISSIGNED(format) || SDL_AUDIO_ISFLOAT(format)) return 0;
  if (SDL_AUDIO_BITSIZE(format) == 8) return 0x80;
  bool high_byte = SDL_AUDIO_ISBIGENDIAN(format) ? index % 2 == 0 : index % 2 == 1;
  return high_byte ? 0x80 : 0x00;
}

// Resamples and reformats to the device in 64 KB steps, so that only the result is whole.
bool convert_to_device(const source_sound& source, std::vector<uint8_t>& out, std::string& error) {
  int frame_bytes = (SDL_AUDIO_BITSIZE(source.format) / 8) * source.channels;
  SDL_AudioStream* stream =
      frame_bytes <= 0 || source.rate <= 0
          ? nullptr
          : SDL_NewAudioStream(source.format, static_cast<Uint8>(source.channels), source.rate,
                               device.format, static_cast<Uint8>(device.channels), device.rate);
  if (stream == nullptr) {
    error = std::string("can't convert the sound: ") + SDL_GetError();
    return false;
  }
  std::size_t step = static_cast<std::size_t>(ogg_read_bytes / frame_bytes * frame_bytes);
  // The stream takes whole frames only; a cut-off last frame is dropped.
  std::size_t usable = source.bytes.size() / static_cast<std::size_t>(frame_bytes) *
                       static_cast<std::size_t>(frame_bytes);
  bool ok = true;
  auto drain = [&] {
    for (int ready = SDL_AudioStreamAvailable(stream); ok && ready > 0;
         ready = SDL_AudioStreamAvailable(stream)) {
      std::size_t at = out.size();
      if (at + static_cast<std::size_t>(ready) > max_device_bytes) {
        error = "the sound is too long";
        ok = false;
        return;
      }
      out.resize(at + static_cast<std::size_t>(ready));
      int got = SDL_AudioStreamGet(stream, out.data() + at, ready);
      out.resize(at + static_cast<std::size_t>(std::max(got, 0)));
      if (got <= 0) break;
    }
  };
  for (std::size_t at = 0; ok && at < usable; at += step) {
    int length = static_cast<int>(std::min(step, usable - at));
    if (SDL_AudioStreamPut(stream, source.bytes.data() + at, length) != 0) {
      error = std::string("can't convert the sound: ") + SDL_GetError();
      ok = false;
    }
    drain();
  }
  // The resampler holds back the last few hundred frames even through a flush, so a tail of
  // silence pushes them out; the result is then cut to its exact length.
  if (ok) {
    std::vector<uint8_t> tail(static_cast<std::size_t>(4096 * frame_bytes));
    for (std::size_t i = 0; i < tail.size(); ++i) tail[i] = silence_byte(source.format, i);
    if (SDL_AudioStreamPut(stream, tail.data(), static_cast<int>(tail.size())) == 0 &&
        SDL_AudioStreamFlush(stream) == 0) {
      drain();
    }
    uint64_t source_frames = usable / static_cast<std::size_t>(frame_bytes);
    uint64_t device_frames =
        source_frames * static_cast<uint64_t>(device.rate) / static_cast<uint64_t>(source.rate);
    std::size_t device_frame_bytes =
        static_cast<std::size_t>(SDL_AUDIO_BITSIZE(device.format) / 8 * device.channels);
    out.resize(std::min(out.size(), static_cast<std::size_t>(device_frames) * device_frame_bytes));
  }
  SDL_FreeAudioStream(stream);
  return ok;
}

}  // namespace

bool decode_ogg_vorbis_file(const std::string& path, pcm_sound& out, std::string& error) {
  out = pcm_sound{};
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = path + ": couldn't open the file";
    return false;
  }
  OggVorbis_File stream;
  int opened = ov_open_callbacks(file, &stream, nullptr, 0, OV_CALLBACKS_NOCLOSE);
  if (opened < 0) {
    std::fclose(file);
    error = path + ": Ogg Vorbis: " + ogg_open_error(opened);
    return false;
  }
  const vorbis_info* info = ov_info(&stream, -1);
  bool ok = info != nullptr && info->channels >= 1 && info->channels <= max_channels &&
            info->rate >= 1 && info->rate <= 384000;
  if (ok) {
    out.channels = info->channels;
    out.rate = static_cast<int>(info->rate);
  } else {
    error = path + ": Ogg Vorbis: unsupported channels or rate";
  }
  std::vector<char> buffer(ogg_read_bytes);
  int link = 0;
  while (ok) {
    long got = ov_read(&stream, buffer.data(), ogg_read_bytes, 0, 2, 1, &link);
    if (got == 0) break;
    if (got == OV_HOLE) continue;  // a gap in the data; decoding goes on after it
    if (got < 0) {
      error = path + ": Ogg Vorbis: the stream is damaged";
      ok = false;
      break;
    }
    info = ov_info(&stream, link);
    if (info == nullptr || info->channels != out.channels || info->rate != out.rate) {
      error = path + ": Ogg Vorbis: the stream changes its channels or rate partway";
      ok = false;
      break;
    }
    if (out.bytes.size() + static_cast<std::size_t>(got) > max_decoded_bytes) {
      error = path + ": Ogg Vorbis: the sound is too long";
      ok = false;
      break;
    }
    out.bytes.insert(out.bytes.end(), buffer.data(), buffer.data() + got);
  }
  ov_clear(&stream);
  std::fclose(file);
  if (!ok) out = pcm_sound{};
  return ok;
}

bool open_audio(std::string& error) {
  if (device.open) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("no audio: ") + SDL_GetError();
    return false;
  }
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    error = std::string("no audio: ") + Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  int rate = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&rate, &format, &channels);
  device = {true, rate, format, channels};
  return true;
}

void close_audio() {
  if (!device.open) return;
  for (sound* s : live_sounds) s->unload();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  device = audio_device{};
}

bool audio_is_open() { return device.open; }

sound::sound() : channel_(take_channel()) { live_sounds.push_back(this); }

sound::~sound() {
  unload();
  live_sounds.erase(std::find(live_sounds.begin(), live_sounds.end(), this));
  free_channels.push_back(channel_);
}

void sound::unload() {
  if (chunk_ != nullptr) Mix_FreeChunk(chunk_);  // halts the channel if it plays this chunk
  chunk_ = nullptr;
  device_bytes_.clear();
  device_bytes_.shrink_to_fit();
  device_frame_bytes_ = 0;
  device_rate_ = 0;
}

bool sound::load(const std::string& path, int volume, bool loop, int buffer_count,
                 std::string& error) {
  unload();
  volume_ = std::clamp(volume, 0, 100);
  loop_ = loop;
  buffer_count_ = buffer_count;
  if (!file_size_ok(path, error)) return false;

  source_sound source;
  switch (sound_file_kind(path)) {
    case 'o': {
      pcm_sound pcm;
      if (!decode_ogg_vorbis_file(path, pcm, error)) return false;
      source.channels = pcm.channels;
      source.rate = pcm.rate;
      source.bytes = std::move(pcm.bytes);
      break;
    }
    case 'w':
      if (!decode_wav_file(path, source, error)) return false;
      break;
    default: error = path + ": not a WAV or Ogg Vorbis file"; return false;
  }
  if (!open_audio(error)) return false;
  std::vector<uint8_t> converted;
  if (!convert_to_device(source, converted, error)) {
    error = path + ": " + error;
    return false;
  }
  if (converted.empty()) return true;  // a sound of no length: nothing to play
  device_bytes_ = std::move(converted);
  chunk_ = Mix_QuickLoad_RAW(device_bytes_.data(), static_cast<Uint32>(device_bytes_.size()));
  if (chunk_ == nullptr) {
    error = path + ": " + Mix_GetError();
    device_bytes_.clear();
    return false;
  }
  device_frame_bytes_ = (SDL_AUDIO_BITSIZE(device.format) / 8) * device.channels;
  device_rate_ = device.rate;
  return true;
}

void sound::play() {
  if (chunk_ == nullptr || !device.open) return;
  if (!channel_exists(channel_)) Mix_AllocateChannels(channel_ + 1);
  Mix_HaltChannel(channel_);
  Mix_Volume(channel_, mixer_volume(volume_));
  Mix_PlayChannel(channel_, chunk_, loop_ ? -1 : 0);
}

void sound::stop() {
  if (is_playing()) Mix_HaltChannel(channel_);
}

void sound::set_volume(int volume) {
  volume_ = std::clamp(volume, 0, 100);
  if (channel_exists(channel_)) Mix_Volume(channel_, mixer_volume(volume_));
}

bool sound::is_playing() const {
  return chunk_ != nullptr && channel_exists(channel_) && Mix_Playing(channel_) != 0 &&
         Mix_GetChunk(channel_) == chunk_;
}

double sound::length_seconds() const {
  if (device_frame_bytes_ <= 0 || device_rate_ <= 0) return 0.0;
  return static_cast<double>(device_bytes_.size() / static_cast<std::size_t>(device_frame_bytes_)) /
         device_rate_;
}

}  // namespace kit
