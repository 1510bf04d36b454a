// Sounds: a sound file (WAV or Ogg Vorbis, told apart by its contents) loaded as the game loads
// each sound slot, converted to the audio device's format (SDL's dummy device here).
#include "fuzz/fuzz_support.h"
#include "kit/sound.h"
#include "support/sound_files.h"

std::vector<fuzz::bytes> fuzz_seeds() {
  return {fuzz::file_contents(fuzz::demo_folder() + "Druvel 2 Sounds/SND9.ogg"),
          test_support::ogg_vorbis_file(2, 22050, 300), test_support::wav_file(1, 11025, 200),
          test_support::wav_file(2, 44100, 50)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::begin_input();
  const std::string path = fuzz::scratch_folder() + "sound";
  fuzz::put_file(path, data, size);
  kit::sound sound;
  std::string error;
  if (sound.load(path, 100, false, 1, error)) sound.length_seconds();
  return 0;
}
