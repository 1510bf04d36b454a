// dv2_sounds: makes the game's sounds, every one our own, synthesised here: clicks, blips,
// noise bursts and sweeps for the one-shot sounds, two short tunes for the title music, and
// slowly moving beds of filtered noise and drones for the ambient loops.
//
//   dv2_sounds write DATA_FOLDER
//
// writes DATA_FOLDER/Druvel 2 Sounds/SND<n>.ogg for n = 0-299 (Ogg Vorbis, mono, 22050 Hz).
// The game plays them by number: 2 the opening piece and 22 the title loop after it,
// 130-149 and 230-286 the ambient loops, 290-296 the rare sounds over an ambience, the rest
// single effects of the interface and the world. The output is the same on every run.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "kit/folders.h"
#include "kit/process.h"
#include "tools/vorbis_writer.h"

namespace {

constexpr int rate = 22050;
constexpr int sound_count = 300;
constexpr double two_pi = 6.283185307179586;

using samples = std::vector<float>;

// A small generator of its own, so that the noise is the same on every machine and run.
struct noise_source {
  uint32_t state;
  explicit noise_source(uint32_t seed) : state(seed * 2654435761u + 1u) {}
  float next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
  }
};

int frames_for(double seconds) { return static_cast<int>(seconds * rate); }

// Rises over `attack` seconds and falls to nothing by the end.
float envelope(int i, int frames, double attack) {
  const double t = static_cast<double>(i) / rate;
  const double rise = attack > 0 ? std::min(1.0, t / attack) : 1.0;
  const double fall = 1.0 - static_cast<double>(i) / frames;
  return static_cast<float>(rise * fall * fall);
}

// Bare white noise hisses; a one-pole low-pass (about 2.5 kHz) turns it into a soft tick.
samples click(int n) {
  const int frames = frames_for(0.04);
  samples s(static_cast<std::size_t>(frames));
  noise_source noise(static_cast<uint32_t>(n));
  float low = 0;
  for (int i = 0; i < frames; ++i) {
    low += 0.5f * (noise.next() - low);
    s[i] = 0.7f * low * envelope(i, frames, 0.001);
  }
  return s;
}

// A plain note: a sine with a little of its octave, `hertz` over `seconds`.
void add_note(samples& s, double start, double seconds, double hertz, float loudness) {
  const int first = frames_for(start), frames = frames_for(seconds);
  if (s.size() < static_cast<std::size_t>(first + frames)) s.resize(static_cast<std::size_t>(first + frames));
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double wave = std::sin(two_pi * hertz * t) + 0.3 * std::sin(two_pi * 2 * hertz * t);
    s[first + i] += loudness * static_cast<float>(wave) * envelope(i, frames, 0.01);
  }
}

samples blip(int n) {
  samples s;
  add_note(s, 0, 0.12 + (n % 3) * 0.06, 330.0 * std::pow(2.0, (n % 24) / 12.0), 0.4f);
  return s;
}

samples noise_burst(int n) {
  const int frames = frames_for(0.15 + (n % 5) * 0.07);
  samples s(static_cast<std::size_t>(frames));
  noise_source noise(static_cast<uint32_t>(n));
  // One-pole low-pass: lower numbers of the family thud, higher ones hiss, though never as
  // brightly as bare noise.
  const float smooth = 0.15f + 0.4f * static_cast<float>(n % 7) / 6.0f;
  float low = 0;
  for (int i = 0; i < frames; ++i) {
    low += smooth * (noise.next() - low);
    s[i] = 0.7f * low * envelope(i, frames, 0.003);
  }
  return s;
}

samples sweep(int n) {
  const int frames = frames_for(0.3 + (n % 4) * 0.1);
  samples s(static_cast<std::size_t>(frames));
  const double from = 200.0 + (n % 11) * 60.0, to = n % 2 ? from * 3 : from / 2;
  double phase = 0;
  for (int i = 0; i < frames; ++i) {
    phase += two_pi * (from + (to - from) * i / frames) / rate;
    s[i] = 0.4f * static_cast<float>(std::sin(phase)) * envelope(i, frames, 0.02);
  }
  return s;
}

samples tune(const std::vector<int>& steps, double beat, double root) {
  samples s;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const double hertz = root * std::pow(2.0, steps[k] / 12.0);
    add_note(s, k * beat, beat * 1.8, hertz, 0.3f);
    if (k % 4 == 0) add_note(s, k * beat, beat * 4, root / 2, 0.2f);
  }
  return s;
}

// An ambient bed: filtered noise whose loudness drifts slowly, and for some a low drone. It
// starts and ends quietly so that one loop after another never clicks.
samples ambience(int n) {
  const int frames = frames_for(6.0);
  samples s(static_cast<std::size_t>(frames));
  noise_source noise(static_cast<uint32_t>(n));
  const float smooth = 0.02f + 0.03f * static_cast<float>(n % 5);
  const double drift = 0.2 + (n % 3) * 0.15, drone = n % 2 ? 55.0 + (n % 9) * 11.0 : 0.0;
  float low = 0;
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    low += smooth * (noise.next() - low);
    double v = low * (0.6 + 0.4 * std::sin(two_pi * drift * t));
    if (drone > 0) v += 0.15 * std::sin(two_pi * drone * t);
    const double edge = std::min({1.0, t / 0.5, (6.0 - t) / 0.5});
    s[i] = static_cast<float>(0.8 * v * edge);
  }
  return s;
}

// Birdsong, drips and far calls over an ambience: a few quick chirps.
samples rare_call(int n) {
  samples s;
  for (int k = 0; k < 2 + n % 3; ++k) add_note(s, k * 0.18, 0.14, 1400.0 + (n % 7) * 150 + k * 90, 0.25f);
  return s;
}

bool ambient_loop(int n) { return (n >= 130 && n <= 149) || (n >= 230 && n <= 286); }

samples make_sound(int n) {
  if (n == 2) return tune({0, 4, 7, 12, 11, 7, 4, 2, 0, 5, 9, 12, 7, 4, 2, 0}, 0.45, 262.0);
  if (n == 22) return tune({0, 3, 7, 3, 5, 8, 12, 8, 7, 3, 0, 3, 2, 5, 7, 2}, 0.5, 220.0);
  if (ambient_loop(n)) return ambience(n);
  if (n >= 290 && n <= 296) return rare_call(n);
  switch (n % 4) {
    case 0: return click(n);
    case 1: return blip(n);
    case 2: return noise_burst(n);
    default: return sweep(n);
  }
}

int write_all(const std::string& data_folder) {
  const std::string folder = data_folder + "/Druvel 2 Sounds";
  if (!kit::make_directories(folder)) throw std::runtime_error(folder + ": cannot be made");
  for (int n = 0; n < sound_count; ++n) {
    const std::vector<uint8_t> bytes = vorbis_writer::encode({make_sound(n)}, rate);
    const std::string file = folder + "/SND" + std::to_string(n) + ".ogg";
    if (!kit::write_whole_file(file, bytes.data(), bytes.size()))
      throw std::runtime_error(file + ": cannot be written");
  }
  return sound_count;
}

int usage() {
  std::fprintf(stderr, "usage: dv2_sounds write DATA_FOLDER\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = kit::program_arguments(argc, argv);
  if (args.size() != 3 || args[1] != "write") return usage();
  try {
    const int written = write_all(args[2]);
    std::printf("dv2_sounds: %d sound files written\n", written);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dv2_sounds: %s\n", e.what());
    return 1;
  }
}
