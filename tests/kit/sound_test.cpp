/*
 * Tests the kit sound layer: decoding Ogg Vorbis files into 16-bit PCM, and the sound object that
 * loads, plays, loops, stops and sets volume under SDL's audio. A replaced global operator new and
 * SDL's memory hooks both feed one atomic maximum, allocation_watch::largest, which a test
 * switches on around a single load to show that damaged WAV headers are refused before any large
 * allocation. The SoundObject fixture writes two short files once per suite and closes audio at
 * the end. The tests share one audio device, so several of them call close_audio to reach a known
 * state. Timing checks poll is_playing through wait_until_silent.
 */
#include "kit/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "support/environment.h"
#include "support/image_files.h"
#include "support/scratch_folder.h"
#include "support/sound_files.h"

// The largest single allocation asked for while a watch is on, by the C++ code and by SDL: a
// damaged sound file must not make a load ask for memory its contents cannot fill.
namespace allocation_watch {
// Gates note so that only allocations made while a watched load runs are counted.
std::atomic<bool> on{false};
std::atomic<std::size_t> largest{0};
void note(std::size_t n) {
  if (!on.load(std::memory_order_relaxed)) return;
  std::size_t seen = largest.load(std::memory_order_relaxed);
  // A failed compare_exchange reloads `seen` with the current maximum, and a weak exchange may
  // also fail spuriously, so the loop retries while n is still larger. Example: with largest at
  // 100 and n at 300, 300 is stored; if another thread stores 500 first, seen becomes 500 and the
  // loop ends.
  while (n > seen && !largest.compare_exchange_weak(seen, n, std::memory_order_relaxed)) {
  }
}
}  // namespace allocation_watch

namespace allocation_watch {
// Out of line, so that the compiler does not see a pointer from operator new reach free.
[[gnu::noinline]] void release(void* p) { std::free(p); }
}  // namespace allocation_watch

// Every C++ allocation passes through here. A zero-size request still asks malloc for 1 byte,
// because malloc(0) may return null, which would otherwise throw bad_alloc for a legal request.
void* operator new(std::size_t n) {
  allocation_watch::note(n);
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
// Both delete forms must free with std::free to pair with the malloc in operator new; the sized
// form is the one the compiler may pick.
void operator delete(void* p) noexcept { allocation_watch::release(p); }
void operator delete(void* p, std::size_t) noexcept { allocation_watch::release(p); }

namespace {

using clock_type = std::chrono::steady_clock;

// SDL's own allocations pass through these on their way to SDL's usual functions.
SDL_malloc_func sdl_malloc = nullptr;
SDL_calloc_func sdl_calloc = nullptr;
SDL_realloc_func sdl_realloc = nullptr;
SDL_free_func sdl_free = nullptr;
// Each wrapper notes the requested size, then forwards to the SDL function saved by
// watch_sdl_allocations. For calloc the noted size is the product of count and n.
void* watched_malloc(std::size_t n) {
  allocation_watch::note(n);
  return sdl_malloc(n);
}
void* watched_calloc(std::size_t count, std::size_t n) {
  allocation_watch::note(count * n);
  return sdl_calloc(count, n);
}
void* watched_realloc(void* p, std::size_t n) {
  allocation_watch::note(n);
  return sdl_realloc(p, n);
}
void watch_sdl_allocations() {
  // Only the first call installs the wrappers. A second call would save the wrappers themselves as
  // SDL's functions, and every allocation would then recurse forever.
  if (sdl_malloc != nullptr) return;
  SDL_GetMemoryFunctions(&sdl_malloc, &sdl_calloc, &sdl_realloc, &sdl_free);
  // Frees are not watched, so SDL's own free goes back unchanged.
  SDL_SetMemoryFunctions(watched_malloc, watched_calloc, watched_realloc, sdl_free);
}

// Reads the bytes as little-endian signed 16-bit samples and returns the largest magnitude; an odd
// trailing byte is skipped by the i + 1 bound. Example: bytes 0x00, 0xA0 give 0xA000 = -24576, so
// the peak is 24576.
int peak(const kit::pcm_sound& pcm) {
  int best = 0;
  for (std::size_t i = 0; i + 1 < pcm.bytes.size(); i += 2) {
    auto sample = static_cast<int16_t>(pcm.bytes[i] | (pcm.bytes[i + 1] << 8));
    best = std::max(best, std::abs(int{sample}));
  }
  return best;
}

// Polls until the sound stops; the milliseconds it took, or -1 after `limit_ms`.
long wait_until_silent(const kit::sound& s, long limit_ms) {
  auto start = clock_type::now();
  while (s.is_playing()) {
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - start);
    // Returns -1 once the limit is passed; otherwise the time returned can overshoot the true end
    // by up to one 5 ms sleep.
    if (waited.count() > limit_ms) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - start).count();
}

TEST(DecodeOggVorbis, ChannelsRateAndLength) {
  test_support::scratch_folder folder;
  struct ogg_case {
    int channels, rate, frames;
  };
  for (const ogg_case& c :
       {ogg_case{1, 22050, 11025}, ogg_case{2, 44100, 44100}, ogg_case{2, 48000, 1000}, ogg_case{6, 8000, 70000}}) {
    SCOPED_TRACE(std::to_string(c.channels) + " channels at " + std::to_string(c.rate));
    std::string path = folder.file("tone" + std::to_string(c.rate) + ".ogg");
    test_support::write_bytes(path, test_support::ogg_vorbis_file(c.channels, c.rate, c.frames));
    kit::pcm_sound pcm;
    std::string error;
    ASSERT_TRUE(kit::decode_ogg_vorbis_file(path, pcm, error)) << error;
    EXPECT_EQ(pcm.channels, c.channels);
    EXPECT_EQ(pcm.rate, c.rate);
    EXPECT_EQ(pcm.frames(), static_cast<std::size_t>(c.frames));
    // Two bytes per sample per channel: 44100 stereo frames give 176400 bytes.
    EXPECT_EQ(pcm.bytes.size(), static_cast<std::size_t>(c.frames) * c.channels * 2);
    // The tone is at half of full scale: the samples must be 16-bit little-endian to show it.
    EXPECT_GT(peak(pcm), 12000);
    EXPECT_LT(peak(pcm), 22000);
  }
}

TEST(DecodeOggVorbis, BadFilesFailWithAReason) {
  test_support::scratch_folder folder;
  std::vector<uint8_t> whole = test_support::ogg_vorbis_file(1, 22050, 22050);
  // Only the first 60 bytes are kept, so the file ends inside its headers.
  test_support::write_bytes(folder.file("head.ogg"), std::vector<uint8_t>(whole.begin(), whole.begin() + 60));
  test_support::write_bytes(folder.file("text.ogg"), {'h', 'e', 'l', 'l', 'o'});
  test_support::write_bytes(folder.file("empty.ogg"), {});

  const std::vector<std::pair<std::string, std::string>> cases = {
      {"missing.ogg", "couldn't open the file"},
      {"head.ogg", "Ogg Vorbis: "},
      {"text.ogg", "Ogg Vorbis: not an Ogg Vorbis file"},
      {"empty.ogg", "Ogg Vorbis: "},
  };
  for (const auto& [name, reason] : cases) {
    SCOPED_TRACE(name);
    kit::pcm_sound pcm;
    std::string error;
    EXPECT_FALSE(kit::decode_ogg_vorbis_file(folder.file(name), pcm, error));
    // rfind at position 0 tests for a prefix: the message must start with the path, ": " and the
    // reason. The cut and empty files are matched only up to "Ogg Vorbis: ", because the detail
    // after it can vary.
    EXPECT_EQ(error.rfind(folder.file(name) + ": " + reason, 0), 0u) << error;
    // A failed decode must leave the output empty, with no channels.
    EXPECT_TRUE(pcm.bytes.empty());
    EXPECT_EQ(pcm.channels, 0);
  }

  // Cut in the middle: what is there decodes, no more.
  test_support::write_bytes(folder.file("half.ogg"),
                            std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 2));
  kit::pcm_sound pcm;
  std::string error;
  // A file cut in half may either decode its first part or fail; both are accepted, but a success
  // must come out shorter than the full 22050 frames.
  if (kit::decode_ogg_vorbis_file(folder.file("half.ogg"), pcm, error)) {
    EXPECT_LT(pcm.frames(), 22050u);
  } else {
    EXPECT_FALSE(error.empty());
  }
}

// The sound object under SDL's dummy audio driver, which plays in real time into nothing.
class SoundObject : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Allocated once per suite so the files outlive each test; it is deleted only after
    // close_audio in TearDownTestSuite.
    folder_ = new test_support::scratch_folder;
    // 5512 frames at 22050 Hz last 0.25 s; the WAV's 2205 frames at 11025 Hz last 0.2 s. The
    // length checks below rely on these figures.
    test_support::write_bytes(folder_->file("short.ogg"), test_support::ogg_vorbis_file(1, 22050, 5512));
    test_support::write_bytes(folder_->file("short.wav"), test_support::wav_file(2, 11025, 2205));
  }
  static void TearDownTestSuite() {
    kit::close_audio();
    delete folder_;
  }
  static std::string file(const std::string& name) { return folder_->file(name); }

  static test_support::scratch_folder* folder_;
};
test_support::scratch_folder* SoundObject::folder_ = nullptr;

TEST_F(SoundObject, PlaysToTheEndAndStops) {
  kit::sound s;
  std::string error;
  // Loading the first sound opens the audio device, as the next check shows.
  ASSERT_TRUE(s.load(file("short.ogg"), 100, false, 1, error)) << error;
  EXPECT_TRUE(kit::audio_is_open());
  EXPECT_NEAR(s.length_seconds(), 0.25, 0.002);
  EXPECT_FALSE(s.is_playing());
  s.play();
  EXPECT_TRUE(s.is_playing());
  long took = wait_until_silent(s, 3000);
  ASSERT_GE(took, 0) << "is-playing never turned false";
  // The 150 ms floor leaves room below the 250 ms length for polling and device timing.
  EXPECT_GE(took, 150) << "a quarter-second sound ended too soon";

  s.play();
  EXPECT_TRUE(s.is_playing()) << "playing again after the end";
  s.stop();
  EXPECT_FALSE(s.is_playing());
  s.stop();  // stopping a stopped sound is harmless
}

TEST_F(SoundObject, PlayingAgainRestartsFromTheStart) {
  kit::sound s;
  std::string error;
  ASSERT_TRUE(s.load(file("short.ogg"), 100, false, 1, error)) << error;
  auto start = clock_type::now();
  s.play();
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  ASSERT_TRUE(s.is_playing());
  // A second play at about 150 ms must restart the sound. Continuing it would end near 250 ms in
  // total; restarting takes 150 + 250 = 400 ms, and the check allows down to 330.
  s.play();
  ASSERT_GE(wait_until_silent(s, 3000), 0);
  auto total = std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - start);
  EXPECT_GE(total.count(), 330) << "the second play must run the whole sound again";
}

TEST_F(SoundObject, LoopingSoundPlaysUntilStopped) {
  kit::sound s;
  std::string error;
  // Here the last two load arguments read back as loops() and buffer_count().
  ASSERT_TRUE(s.load(file("short.wav"), 40, true, 3, error)) << error;
  EXPECT_TRUE(s.loops());
  EXPECT_EQ(s.buffer_count(), 3);
  EXPECT_NEAR(s.length_seconds(), 0.2, 0.002);
  s.play();
  // 500 ms is more than twice the 0.2 s sound, so it is still playing only because it loops.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(s.is_playing());
  s.stop();
  EXPECT_FALSE(s.is_playing());
}

TEST_F(SoundObject, VolumeIsClampedAndReachesTheChannel) {
  kit::sound s;
  std::string error;
  // The 250 asked for is clamped to 100, which the mixer shows as MIX_MAX_VOLUME.
  ASSERT_TRUE(s.load(file("short.ogg"), 250, false, 1, error)) << error;
  EXPECT_EQ(s.volume(), 100);
  s.play();
  EXPECT_EQ(Mix_Volume(s.channel(), -1), MIX_MAX_VOLUME);
  s.set_volume(50);
  EXPECT_EQ(s.volume(), 50);
  EXPECT_EQ(Mix_Volume(s.channel(), -1), MIX_MAX_VOLUME / 2) << "changed while playing";
  s.set_volume(-3);
  EXPECT_EQ(s.volume(), 0);
  EXPECT_EQ(Mix_Volume(s.channel(), -1), 0);
  s.stop();
  s.set_volume(49);  // the quiet setting's 127 x 100 / 255
  s.play();
  // Integer arithmetic: 49 x 128 / 100 = 62.
  EXPECT_EQ(Mix_Volume(s.channel(), -1), 49 * MIX_MAX_VOLUME / 100);
}

TEST_F(SoundObject, EachSoundHasItsOwnChannel) {
  auto a = std::make_unique<kit::sound>();
  auto b = std::make_unique<kit::sound>();
  // Channels are given out at construction, before any load.
  EXPECT_NE(a->channel(), b->channel());
  std::string error;
  ASSERT_TRUE(a->load(file("short.ogg"), 100, false, 1, error)) << error;
  ASSERT_TRUE(b->load(file("short.ogg"), 100, false, 1, error)) << error;
  a->play();
  b->play();
  EXPECT_TRUE(a->is_playing());
  EXPECT_TRUE(b->is_playing());
  b->stop();
  EXPECT_TRUE(a->is_playing()) << "stopping one leaves the other";
  int freed = a->channel();
  a.reset();
  kit::sound c;
  // Destroying a sound frees its channel, and the next sound made takes that channel.
  EXPECT_EQ(c.channel(), freed) << "a deleted sound's channel is used again";
  EXPECT_FALSE(c.is_playing());
}

TEST_F(SoundObject, BadFilesLeaveASilentSound) {
  // "RIFF" followed by two zero bytes is too short to be read as either format.
  test_support::write_bytes(file("noise.ogg"), {'R', 'I', 'F', 'F', 0, 0});
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"missing.ogg", "couldn't open the file"},
      {"noise.ogg", "not a WAV or Ogg Vorbis file"},
  };
  for (const auto& [name, reason] : cases) {
    SCOPED_TRACE(name);
    kit::sound s;
    std::string error;
    EXPECT_FALSE(s.load(file(name), 100, false, 1, error));
    // Unlike the decoder test, the whole message must match exactly.
    EXPECT_EQ(error, file(name) + ": " + reason);
    s.play();
    EXPECT_FALSE(s.is_playing());
    EXPECT_EQ(s.length_seconds(), 0.0);
  }
  // A good sound loaded over by a bad file turns silent.
  kit::sound s;
  std::string error;
  ASSERT_TRUE(s.load(file("short.ogg"), 100, false, 1, error)) << error;
  EXPECT_FALSE(s.load(file("missing.ogg"), 100, false, 1, error));
  s.play();
  EXPECT_FALSE(s.is_playing());
}

// Damaged WAV files: a rate no sound has, and sizes the file cannot hold. Each is refused from
// its headers, before a load asks for memory in proportion to what they claim.
TEST_F(SoundObject, DamagedWavFilesAreRefusedBeforeTheyCostMemory) {
  auto put_le32 = [](std::vector<uint8_t>& bytes, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  std::vector<uint8_t> data_claim = test_support::wav_file(2, 11025, 100);
  // Offset 40 is the data chunk's size field in the 44-byte header that wav_file writes.
  put_le32(data_claim, 40, 0xFFFFFFF0u);  // the data chunk's size: 4 GB
  std::vector<uint8_t> riff_claim = test_support::wav_file(2, 11025, 100);
  put_le32(riff_claim, 4, 0xFFFFFFF0u);  // the whole file's size
  std::vector<uint8_t> list_claim = test_support::wav_file(2, 11025, 100);
  const uint8_t list_chunk[] = {'L', 'I', 'S', 'T', 0x00, 0x00, 0x00, 0x40};  // 1 GB
  // The LIST chunk goes in just before the data chunk; its size bytes, read little-endian, are
  // 0x40000000. The RIFF size is then corrected, so that only the LIST size is false.
  list_claim.insert(list_claim.begin() + 36, std::begin(list_chunk), std::end(list_chunk));
  put_le32(list_claim, 4, static_cast<uint32_t>(list_claim.size() - 8));
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"one_hertz.wav", test_support::wav_file(1, 1, 100), "WAV: unsupported channels or rate"},
      {"fast.wav", test_support::wav_file(1, 400000, 100), "WAV: unsupported channels or rate"},
      {"data_claim.wav", data_claim, "WAV: a size passes the end of the file"},
      {"riff_claim.wav", riff_claim, "WAV: a size passes the end of the file"},
      {"list_claim.wav", list_claim, "WAV: a size passes the end of the file"},
  };
  // 44 header bytes plus 100 mono 16-bit samples make 244, which confirms that the offsets patched
  // above lie where they are assumed to.
  ASSERT_EQ(cases[0].bytes.size(), 244u);
  watch_sdl_allocations();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::write_bytes(file(c.name), c.bytes);
    kit::sound s;
    std::string error;
    // The maximum is reset before the watch starts, so each case is measured alone.
    allocation_watch::largest = 0;
    allocation_watch::on = true;
    const bool loaded = s.load(file(c.name), 100, false, 1, error);
    allocation_watch::on = false;
    EXPECT_FALSE(loaded);
    EXPECT_EQ(error, file(c.name) + ": " + c.reason);
    // 1 MiB is far below any size the damaged headers claim, so a load that trusted them would
    // fail this check.
    EXPECT_LT(allocation_watch::largest.load(), std::size_t{1} << 20);
  }
  // Rates at the ends of the range load.
  for (int rate : {4000, 384000}) {
    // rate / 10 frames always make 0.1 s, whatever the rate.
    test_support::write_bytes(file("edge.wav"), test_support::wav_file(1, rate, rate / 10));
    kit::sound s;
    std::string error;
    ASSERT_TRUE(s.load(file("edge.wav"), 100, false, 1, error)) << rate << ": " << error;
    EXPECT_NEAR(s.length_seconds(), 0.1, 0.002) << rate;
  }
}

TEST_F(SoundObject, ClosingTheDeviceSilencesEverySound) {
  kit::sound s;
  std::string error;
  ASSERT_TRUE(s.load(file("short.ogg"), 100, true, 1, error)) << error;
  s.play();
  ASSERT_TRUE(s.is_playing());
  // Closing the device while a looping sound plays must stop it, and play must then do nothing.
  kit::close_audio();
  EXPECT_FALSE(kit::audio_is_open());
  EXPECT_FALSE(s.is_playing());
  s.play();
  EXPECT_FALSE(s.is_playing());
  // A later load reopens the device by itself.
  ASSERT_TRUE(s.load(file("short.ogg"), 100, false, 1, error)) << error;
  EXPECT_TRUE(kit::audio_is_open());
  s.play();
  EXPECT_TRUE(s.is_playing());
}

TEST_F(SoundObject, NoAudioDeviceLeavesEverySoundSilent) {
  kit::close_audio();
  kit::sound s;
  std::string error;
  {
    // Within this block SDL is pointed at a driver that does not exist, so opening the device
    // fails.
    test_support::scoped_environment_variable driver("SDL_AUDIODRIVER", "no-such-device");
    EXPECT_FALSE(s.load(file("short.ogg"), 100, false, 1, error));
    EXPECT_EQ(error.rfind("no audio: ", 0), 0u) << error;
    EXPECT_FALSE(kit::audio_is_open());
    s.play();
    s.set_volume(30);
    EXPECT_FALSE(s.is_playing());
    s.stop();
    EXPECT_EQ(s.length_seconds(), 0.0);
  }

  // The device is not asked again, though one would answer now: a machine without one would
  // otherwise try (and complain) at every load. The first failure is given again.
  const std::string first_failure = error;
  // The load fails again with the same message, without asking the device a second time.
  EXPECT_FALSE(s.load(file("short.ogg"), 100, false, 1, error));
  EXPECT_EQ(error, first_failure);
  EXPECT_FALSE(kit::audio_is_open());

  // Closing starts afresh: the same object then loads and plays.
  kit::close_audio();
  ASSERT_TRUE(s.load(file("short.ogg"), 100, false, 1, error)) << error;
  s.play();
  EXPECT_TRUE(s.is_playing());
}

}  // namespace
