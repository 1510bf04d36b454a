// The sound writer, run as the program it is: every sound the game can ask for is written,
// decodes, is not silent, and loads into the game's sound slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kit/sound.h"
#include "world/sound.h"
#include "support/campaign_files.h"
#include "support/saved_games.h"
#include "support/scratch_folder.h"
#include "tools/vorbis_writer.h"
#include "world/files.h"
#include "script/global_tables.h"

namespace {

int run_sound_tool(const std::vector<std::string>& args, std::string* output = nullptr) {
  const test_support::tool_result r = test_support::run_tool("dv2_sounds", args);
  if (output) *output = r.output;
  return r.exit_code;
}

// Frame i of a mono sound.
int sample(const kit::pcm_sound& pcm, std::size_t i) {
  return static_cast<int16_t>(pcm.bytes[2 * i] | pcm.bytes[2 * i + 1] << 8);
}

// The largest sample size of frames first..first + count - 1, all by default.
int peak(const kit::pcm_sound& pcm, std::size_t first = 0, std::size_t count = SIZE_MAX) {
  if (first >= pcm.frames()) return 0;
  const std::size_t end = count < pcm.frames() - first ? first + count : pcm.frames();
  int best = 0;
  for (std::size_t i = first; i < end; ++i) best = std::max(best, std::abs(sample(pcm, i)));
  return best;
}

double root_mean_square(const kit::pcm_sound& pcm) {
  double sum = 0;
  for (std::size_t i = 0; i < pcm.frames(); ++i) sum += double(sample(pcm, i)) * sample(pcm, i);
  return std::sqrt(sum / static_cast<double>(pcm.frames()));
}

// The root mean square of the difference between neighbouring samples (mono).
double step_size(const kit::pcm_sound& pcm) {
  double sum = 0;
  for (std::size_t i = 1; i < pcm.frames(); ++i) {
    const double d = sample(pcm, i) - sample(pcm, i - 1);
    sum += d * d;
  }
  return std::sqrt(sum / static_cast<double>(pcm.frames()));
}

TEST(SoundTool, WritesEverySoundTheGameCanPlay) {
  test_support::scratch_folder folder;
  std::string output;
  ASSERT_EQ(run_sound_tool({"write", folder.path()}, &output), 0) << output;
  EXPECT_EQ(output, "dv2_sounds: 300 sound files written\n");
  for (int n = 0; n < sound_slot_count; ++n) {
    SCOPED_TRACE(n);
    kit::pcm_sound pcm;
    std::string error;
    ASSERT_TRUE(
        kit::decode_ogg_vorbis_file(folder.file("Druvel 2 Sounds/SND" + std::to_string(n) + ".ogg"), pcm, error))
        << error;
    EXPECT_EQ(pcm.channels, 1);
    EXPECT_EQ(pcm.rate, 22050);
    EXPECT_GT(peak(pcm), 1000) << "audible";
    EXPECT_LT(peak(pcm), 32767) << "not clipped";
    const double seconds = static_cast<double>(pcm.frames()) / pcm.rate;
    const bool ambient = (n >= 130 && n <= 149) || (n >= 230 && n <= 286);
    if (n == 2 || n == 22 || ambient) {
      EXPECT_GE(seconds, 5.0) << "music and ambient loops last";
    } else {
      EXPECT_LE(seconds, 1.5) << "effects are short";
    }
    // Every sound fades out rather than stopping dead; an ambient loop also fades in, since
    // one follows another.
    // Not harsh: the change from one sample to the next stays near the signal's own size,
    // well below bare white noise's square root of 2.
    EXPECT_LT(step_size(pcm), 1.2 * root_mean_square(pcm)) << "as bright as bare noise";
    const std::size_t two_ms = 44, ten_ms = 221;
    EXPECT_LT(peak(pcm, pcm.frames() - two_ms), 328) << "the last 2 ms under 1% of full scale";
    if (ambient) {
      EXPECT_LT(peak(pcm, 0, ten_ms), 328) << "the first 10 ms under 1% of full scale";
      EXPECT_LT(peak(pcm, pcm.frames() - ten_ms), 328) << "the last 10 ms under 1% of full scale";
    }
  }

  // The same bytes on every run, so the demo data does not change under anyone.
  test_support::scratch_folder again;
  ASSERT_EQ(run_sound_tool({"write", again.path()}), 0);
  for (int n = 0; n < sound_slot_count; ++n) {
    const std::string name = "Druvel 2 Sounds/SND" + std::to_string(n) + ".ogg";
    EXPECT_EQ(test_support::file_bytes(folder.file(name)), test_support::file_bytes(again.file(name))) << n;
  }

  // The game finds and loads them.
  construct_global_tables();
  data_folder = folder.path() + "/";
  init_sounds();
  for (int n = 0; n < preloaded_sound_count; ++n) {
    ASSERT_NE(sound_slots[n], nullptr);
    EXPECT_GT(sound_slots[n]->length_seconds(), 0.0) << n;
  }
  construct_global_tables();
  data_folder.clear();
  kit::close_audio();
}

TEST(SoundTool, TheEncoderRefusesChannelsOfDifferentLengthsAndFormatsItCannotWrite) {
  const std::vector<float> second(2205, 0.25f), half(1000, 0.25f);
  EXPECT_THROW(vorbis_writer::encode({second, half}, 22050), std::runtime_error);
  EXPECT_THROW(vorbis_writer::encode({}, 22050), std::runtime_error);
  EXPECT_THROW(vorbis_writer::encode({second}, 0), std::runtime_error);
  EXPECT_FALSE(vorbis_writer::encode({second, second}, 22050).empty());
}

TEST(SoundTool, WrongArgumentsGiveTheUsage) {
  std::string output;
  EXPECT_EQ(run_sound_tool({}, &output), 2);
  EXPECT_EQ(output, "usage: dv2_sounds write DATA_FOLDER\n");
  EXPECT_EQ(run_sound_tool({"draw", "Sounds"}), 2);
}

}  // namespace
