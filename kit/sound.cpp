#include "kit/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "kit/folders.h"

namespace kit {

namespace {

constexpr int ogg_read_bytes = 64 * 1024;
// Bounds that keep a damaged or hostile file from eating the machine's memory; hours of
// sound fit under them. A load holds at most the decoded samples and the device's copy at
// once, and both sizes are known before either is allocated.
constexpr std::size_t max_decoded_bytes = std::size_t{512} * 1024 * 1024;
constexpr std::size_t max_device_bytes = std::size_t{1024} * 1024 * 1024;
constexpr long long max_sound_file_bytes = 256LL * 1024 * 1024;
constexpr int max_channels = 8;
// Frames a second a sound may have. Below the lowest, resampling to the device multiplies
// every frame into thousands; nothing recorded for listening lies outside.
constexpr long min_sound_rate = 4000;
constexpr long max_sound_rate = 384000;
// Silence fed after the last frame to push the resampler's held-back frames out.
constexpr int tail_frames = 4096;

bool channels_and_rate_ok(long channels, long rate) {
  return channels >= 1 && channels <= max_channels && rate >= min_sound_rate && rate <= max_sound_rate;
}

struct audio_device {
  bool open = false;
  int rate = 0;
  Uint16 format = 0;
  int channels = 0;
  // A machine without a device answers the same every time, and each try costs the audio
  // library's own complaints on standard error: the first failure is kept and given again.
  bool failed = false;
  std::string failure;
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
  const long long length = plain_file_length(path);
  if (length < 0) {
    error = path + ": couldn't open the file";
    return false;
  }
  if (length > max_sound_file_bytes) {
    error = path + ": the file is too large to be a sound";
    return false;
  }
  return true;
}

// What a sound file holds by its first bytes: 'o' Ogg, 'w' WAV, 0 anything else.
char sound_file_kind(const std::string& path) {
  unsigned char head[12] = {};
  std::FILE* file = open_file(path, "rb");
  if (file == nullptr) return 0;
  std::size_t got = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  if (got >= 4 && std::memcmp(head, "OggS", 4) == 0) return 'o';
  if (got == 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0) {
    return 'w';
  }
  return 0;
}

// The decoded samples of either kind, in the format the file gave them: an Ogg Vorbis file's in
// `bytes`, a WAV file's in the buffer SDL decoded them into (kept, not copied).
struct source_sound {
  SDL_AudioFormat format = AUDIO_S16LSB;
  int channels = 0;
  int rate = 0;
  std::vector<uint8_t> bytes;
  std::unique_ptr<Uint8, void (*)(Uint8*)> wav{nullptr, SDL_FreeWAV};
  std::size_t wav_length = 0;

  const uint8_t* data() const { return wav ? wav.get() : bytes.data(); }
  std::size_t size() const { return wav ? wav_length : bytes.size(); }
};

uint32_t read_le(const unsigned char* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

// Walks a WAV file's chunk headers before anything is decoded: every declared size must lie
// inside the file, the channels and rate must be sane, and the decoded samples (up to four
// times the data for the compressed kinds) must fit the bound. SDL's loader trusts the sizes
// it reads and would first ask for whatever memory they claim.
bool wav_headers_ok(const std::string& path, std::string& error) {
  std::FILE* file = open_file(path, "rb");
  if (file == nullptr) {
    error = path + ": couldn't open the file";
    return false;
  }
  const long length = open_file_length(file);
  const uint64_t file_size = length > 0 ? static_cast<uint64_t>(length) : 0;
  auto read_at = [&](uint64_t at, unsigned char* into, std::size_t n) {
    return std::fseek(file, static_cast<long>(at), SEEK_SET) == 0 && std::fread(into, 1, n, file) == n;
  };
  unsigned char head[12];
  bool ok = read_at(0, head, sizeof head);
  const uint64_t riff_end = ok ? 8 + uint64_t{read_le(head + 4, 4)} : 0;
  bool sizes_ok = ok && riff_end <= file_size;
  long channels = -1, rate = -1;
  uint32_t format_tag = 0, bits = 0;
  uint64_t data_size = 0;
  // Chunks: a 4-byte name and a 4-byte size, then the body padded to an even length.
  for (uint64_t at = 12; sizes_ok && at + 8 <= riff_end;) {
    unsigned char chunk[8];
    if (!read_at(at, chunk, sizeof chunk)) break;
    const uint64_t size = read_le(chunk + 4, 4);
    if (at + 8 + size > riff_end) {
      sizes_ok = false;
      break;
    }
    unsigned char fmt[16];
    if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= sizeof fmt && read_at(at + 8, fmt, sizeof fmt)) {
      format_tag = read_le(fmt, 2);
      channels = static_cast<long>(read_le(fmt + 2, 2));
      rate = static_cast<long>(read_le(fmt + 4, 4));
      bits = read_le(fmt + 14, 2);
    }
    if (std::memcmp(chunk, "data", 4) == 0) data_size = size;
    at += 8 + size + (size & 1);
  }
  std::fclose(file);
  if (!sizes_ok) {
    error = path + ": WAV: a size passes the end of the file";
    return false;
  }
  // A file without a format leaves its refusal to SDL's loader, which allocates nothing large
  // for it now that every size is known to be honest.
  if (channels >= 0 && !channels_and_rate_ok(channels, rate)) {
    error = path + ": WAV: unsupported channels or rate";
    return false;
  }
  constexpr uint32_t pcm = 1, ieee_float = 3, a_law = 6, mu_law = 7, extensible = 0xFFFE;
  uint64_t growth = 4;  // the ADPCM kinds: four bits a sample become sixteen
  if (format_tag == pcm || format_tag == ieee_float || format_tag == extensible) growth = bits == 24 ? 2 : 1;
  if (format_tag == a_law || format_tag == mu_law) growth = 2;
  if (data_size + data_size * growth > max_decoded_bytes) {
    error = path + ": WAV: the sound is too long";
    return false;
  }
  return true;
}

bool decode_wav_file(const std::string& path, source_sound& out, std::string& error) {
  if (!wav_headers_ok(path, error)) return false;
  SDL_AudioSpec wav_format;
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (SDL_LoadWAV(path.c_str(), &wav_format, &buffer, &length) == nullptr) {
    error = path + ": WAV: " + SDL_GetError();
    return false;
  }
  out.wav.reset(buffer);
  out.wav_length = length;
  out.format = wav_format.format;
  out.channels = wav_format.channels;
  out.rate = wav_format.freq;
  if (!channels_and_rate_ok(out.channels, out.rate)) {
    error = path + ": WAV: unsupported channels or rate";
    return false;
  }
  return true;
}

// The byte at position `index` of a run of silence: the middle value for unsigned samples.
uint8_t silence_byte(SDL_AudioFormat format, std::size_t index) {
  if (SDL_AUDIO_ISSIGNED(format) || SDL_AUDIO_ISFLOAT(format)) return 0;
  if (SDL_AUDIO_BITSIZE(format) == 8) return 0x80;
  bool high_byte = SDL_AUDIO_ISBIGENDIAN(format) ? index % 2 == 0 : index % 2 == 1;
  return high_byte ? 0x80 : 0x00;
}

// Resamples and reformats to the device in 64 KB steps. The result's exact size is known from
// the frame count before anything is converted: it is refused when too long, allocated once, and
// the converter's output past it (the tail of silence) is never kept.
bool convert_to_device(const source_sound& source, std::vector<uint8_t>& out, std::string& error) {
  const int frame_bytes = (SDL_AUDIO_BITSIZE(source.format) / 8) * source.channels;
  const std::size_t device_frame_bytes =
      static_cast<std::size_t>(SDL_AUDIO_BITSIZE(device.format) / 8 * device.channels);
  if (frame_bytes <= 0 || !channels_and_rate_ok(source.channels, source.rate) || device.rate <= 0) {
    error = "can't convert the sound: unsupported channels or rate";
    return false;
  }
  // The stream takes whole frames only; a cut-off last frame is dropped.
  const uint64_t source_frames = source.size() / static_cast<std::size_t>(frame_bytes);
  const std::size_t usable = static_cast<std::size_t>(source_frames) * static_cast<std::size_t>(frame_bytes);
  const uint64_t wanted =
      source_frames * static_cast<uint64_t>(device.rate) / static_cast<uint64_t>(source.rate) * device_frame_bytes;
  if (wanted > max_device_bytes) {
    error = "the sound is too long";
    return false;
  }
  SDL_AudioStream* stream = SDL_NewAudioStream(source.format, static_cast<Uint8>(source.channels), source.rate,
                                               device.format, static_cast<Uint8>(device.channels), device.rate);
  if (stream == nullptr) {
    error = std::string("can't convert the sound: ") + SDL_GetError();
    return false;
  }
  out.reserve(static_cast<std::size_t>(wanted));
  const std::size_t step = static_cast<std::size_t>(ogg_read_bytes / frame_bytes * frame_bytes);
  bool ok = true;
  auto full = [&] { return out.size() >= wanted; };
  auto drain = [&] {
    for (int ready = SDL_AudioStreamAvailable(stream); ready > 0 && !full(); ready = SDL_AudioStreamAvailable(stream)) {
      const std::size_t at = out.size();
      const std::size_t take = std::min(static_cast<std::size_t>(ready), static_cast<std::size_t>(wanted) - at);
      out.resize(at + take);
      const int got = SDL_AudioStreamGet(stream, out.data() + at, static_cast<int>(take));
      out.resize(at + static_cast<std::size_t>(std::max(got, 0)));
      if (got <= 0) break;
    }
  };
  for (std::size_t at = 0; ok && at < usable && !full(); at += step) {
    const int length = static_cast<int>(std::min(step, usable - at));
    if (SDL_AudioStreamPut(stream, source.data() + at, length) != 0) {
      error = std::string("can't convert the sound: ") + SDL_GetError();
      ok = false;
    }
    drain();
  }
  // The resampler holds back the last few hundred frames even through a flush, so a tail of
  // silence pushes them out.
  if (ok && !full()) {
    std::vector<uint8_t> tail(static_cast<std::size_t>(tail_frames * frame_bytes));
    for (std::size_t i = 0; i < tail.size(); ++i) tail[i] = silence_byte(source.format, i);
    if (SDL_AudioStreamPut(stream, tail.data(), static_cast<int>(tail.size())) == 0 &&
        SDL_AudioStreamFlush(stream) == 0) {
      drain();
    }
  }
  SDL_FreeAudioStream(stream);
  return ok;
}

}  // namespace

bool decode_ogg_vorbis_file(const std::string& path, pcm_sound& out, std::string& error) {
  out = pcm_sound{};
  std::FILE* file = open_file(path, "rb");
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
  bool ok = info != nullptr && channels_and_rate_ok(info->channels, info->rate);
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
    // Grown by doubling as usual, but never past the bound: the peak is the bound, not twice it.
    const std::size_t needed = out.bytes.size() + static_cast<std::size_t>(got);
    if (needed > out.bytes.capacity())
      out.bytes.reserve(std::min(std::max(needed, 2 * out.bytes.capacity()), max_decoded_bytes));
    out.bytes.insert(out.bytes.end(), buffer.data(), buffer.data() + got);
  }
  ov_clear(&stream);
  std::fclose(file);
  if (!ok) out = pcm_sound{};
  return ok;
}

bool open_audio(std::string& error) {
  if (device.open) return true;
  if (device.failed) {
    error = device.failure;
    return false;
  }
  const auto fail = [&error](const std::string& reason) {
    device.failed = true;
    device.failure = "no audio: " + reason;
    error = device.failure;
    return false;
  };
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(SDL_GetError());
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    const std::string reason = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return fail(reason);
  }
  int rate = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&rate, &format, &channels);
  device = {true, rate, format, channels, false, {}};
  return true;
}

void close_audio() {
  // Closing is a fresh start: the next load tries the device again.
  device.failed = false;
  device.failure.clear();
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

bool sound::load(const std::string& path, int volume, bool loop, int buffer_count, std::string& error) {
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
  return static_cast<double>(device_bytes_.size() / static_cast<std::size_t>(device_frame_bytes_)) / device_rate_;
}

}  // namespace kit
