/*
 * Builds small in-memory sound files from a sine tone for tests. tone gives the value of each
 * sample. ogg_vorbis_file fills one float buffer per channel and hands them to the encoder, while
 * wav_file writes a RIFF header with put_le and then the interleaved 16-bit samples.
 */
#include "support/sound_files.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <numbers>

#include "tools/vorbis_writer.h"

namespace test_support {

namespace {

// An amplitude of 0.5 keeps samples within [-0.5, 0.5]; at 440 Hz and a rate of 44100 the tone
// repeats about every 100 frames.
double tone(int frame, int rate, double hertz) { return 0.5 * std::sin(2.0 * std::numbers::pi * hertz * frame / rate); }

void put_le(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  // Writes the low byte first, so 36 as four bytes becomes 24 00 00 00 in hex.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> ogg_vorbis_file(int channels, int rate, int frames, double hertz) {
  std::vector<std::vector<float>> samples(static_cast<std::size_t>(channels),
                                          std::vector<float>(static_cast<std::size_t>(frames)));
  for (int c = 0; c < channels; ++c)
    for (int i = 0; i < frames; ++i) samples[c][i] = static_cast<float>(tone(i, rate, hertz * (c + 1)));
  try {
    return vorbis_writer::encode(samples, rate);
  } catch (const std::exception&) {
    std::abort();
  }
}

std::vector<uint8_t> wav_file(int channels, int rate, int frames, double hertz) {
  // Two bytes per sample: 100 frames of stereo need 400 data bytes.
  uint32_t data_bytes = static_cast<uint32_t>(frames * channels * 2);
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
  // The RIFF size counts everything after this field: 36 header bytes plus the data.
  put_le(out, 36 + data_bytes, 4);
  for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}) out.push_back(static_cast<uint8_t>(c));
  put_le(out, 16, 4);
  put_le(out, 1, 2);  // PCM
  put_le(out, static_cast<uint32_t>(channels), 2);
  put_le(out, static_cast<uint32_t>(rate), 4);
  // The byte rate and block align follow from the 16-bit samples.
  put_le(out, static_cast<uint32_t>(rate * channels * 2), 4);
  put_le(out, static_cast<uint32_t>(channels * 2), 2);
  put_le(out, 16, 2);
  for (char c : {'d', 'a', 't', 'a'}) out.push_back(static_cast<uint8_t>(c));
  put_le(out, data_bytes, 4);
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      // Every channel gets the same sample, unlike the Ogg file's pitch per channel.
      auto sample = static_cast<int16_t>(std::lround(tone(i, rate, hertz) * 32767));
      put_le(out, static_cast<uint16_t>(sample), 2);
    }
  }
  return out;
}

}  // namespace test_support
