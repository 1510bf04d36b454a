// The sound writer, run as the program it is: every sound the game can ask for is written,
// decodes, is not silent, and loads into the game's sound slots.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/sound.h"
#include "render/sound.h"
#include "support/scratch_folder.h"
#include "world/files.h"
#include "world/global_tables.h"

namespace {

int run_sound_tool(const std::string& args, std::string* output = nullptr) {
  const std::string command = std::string("\"") + DRUVEL_BINARY_DIR + "/dv2_sounds\" " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  std::array<char, 4096> buffer;
  std::string text;
  size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) text.append(buffer.data(), n);
  const int status = pclose(pipe);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<char> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int peak(const kit::pcm_sound& pcm) {
  int best = 0;
  for (std::size_t i = 0; i + 1 < pcm.bytes.size(); i += 2)
    best = std::max(best, std::abs(static_cast<int16_t>(pcm.bytes[i] | pcm.bytes[i + 1] << 8)));
  return best;
}

TEST(SoundTool, WritesEverySoundTheGameCanPlay) {
  test_support::scratch_folder folder;
  std::string output;
  ASSERT_EQ(run_sound_tool("write \"" + folder.path() + "\"", &output), 0) << output;
  EXPECT_EQ(output, "dv2_sounds: 300 sound files written\n");
  for (int n = 0; n < sound_slot_count; ++n) {
    SCOPED_TRACE(n);
    kit::pcm_sound pcm;
    std::string error;
    ASSERT_TRUE(kit::decode_ogg_vorbis_file(
        folder.file("Druvel 2 Sounds/SND" + std::to_string(n) + ".ogg"), pcm, error))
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
  }

  // The same bytes on every run, so the demo data does not change under anyone.
  test_support::scratch_folder again;
  ASSERT_EQ(run_sound_tool("write \"" + again.path() + "\""), 0);
  for (int n : {0, 2, 130, 295}) {
    const std::string name = "Druvel 2 Sounds/SND" + std::to_string(n) + ".ogg";
    EXPECT_EQ(file_bytes(folder.file(name)), file_bytes(again.file(name))) << n;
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

TEST(SoundTool, WrongArgumentsGiveTheUsage) {
  std::string output;
  EXPECT_EQ(run_sound_tool("", &output), 2);
  EXPECT_EQ(output, "usage: dv2_sounds write DATA_FOLDER\n");
  EXPECT_EQ(run_sound_tool("draw /tmp"), 2);
}

}  // namespace
