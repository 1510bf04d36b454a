#pragma once
// Writers of small sound files for tests.
#include <cstdint>
#include <vector>

namespace test_support {

// An Ogg Vorbis file of a sine tone, `frames` frames long, encoded with libvorbisenc.
std::vector<uint8_t> ogg_vorbis_file(int channels, int rate, int frames, double hertz = 440.0);

// A 16-bit PCM WAV file of a sine tone.
std::vector<uint8_t> wav_file(int channels, int rate, int frames, double hertz = 440.0);

}  // namespace test_support
