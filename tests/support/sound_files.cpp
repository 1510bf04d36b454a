#include "support/sound_files.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace test_support {

namespace {

double tone(int frame, int rate, double hertz) {
  return 0.5 * std::sin(2.0 * M_PI * hertz * frame / rate);
}

void put_bytes(std::vector<uint8_t>& out, const unsigned char* data, long size) {
  out.insert(out.end(), data, data + size);
}

void put_le(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> ogg_vorbis_file(int channels, int rate, int frames, double hertz) {
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0) std::abort();
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 20261214);

  std::vector<uint8_t> out;
  ogg_page page;
  ogg_packet header, header_comment, header_code;
  vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &header_comment);
  ogg_stream_packetin(&stream, &header_code);
  while (ogg_stream_flush(&stream, &page) != 0) {
    put_bytes(out, page.header, page.header_len);
    put_bytes(out, page.body, page.body_len);
  }

  auto drain = [&] {
    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) {
          put_bytes(out, page.header, page.header_len);
          put_bytes(out, page.body, page.body_len);
        }
      }
    }
  };
  for (int done = 0; done < frames;) {
    int count = std::min(1024, frames - done);
    float** buffer = vorbis_analysis_buffer(&dsp, count);
    for (int i = 0; i < count; ++i) {
      for (int c = 0; c < channels; ++c) {
        buffer[c][i] = static_cast<float>(tone(done + i, rate, hertz * (c + 1)));
      }
    }
    vorbis_analysis_wrote(&dsp, count);
    drain();
    done += count;
  }
  vorbis_analysis_wrote(&dsp, 0);
  drain();
  while (ogg_stream_flush(&stream, &page) != 0) {
    put_bytes(out, page.header, page.header_len);
    put_bytes(out, page.body, page.body_len);
  }

  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

std::vector<uint8_t> wav_file(int channels, int rate, int frames, double hertz) {
  uint32_t data_bytes = static_cast<uint32_t>(frames * channels * 2);
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
  put_le(out, 36 + data_bytes, 4);
  for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}) out.push_back(static_cast<uint8_t>(c));
  put_le(out, 16, 4);
  put_le(out, 1, 2);  // PCM
  put_le(out, static_cast<uint32_t>(channels), 2);
  put_le(out, static_cast<uint32_t>(rate), 4);
  put_le(out, static_cast<uint32_t>(rate * channels * 2), 4);
  put_le(out, static_cast<uint32_t>(channels * 2), 2);
  put_le(out, 16, 2);
  for (char c : {'d', 'a', 't', 'a'}) out.push_back(static_cast<uint8_t>(c));
  put_le(out, data_bytes, 4);
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      auto sample = static_cast<int16_t>(std::lround(tone(i, rate, hertz) * 32767));
      put_le(out, static_cast<uint16_t>(sample), 2);
    }
  }
  return out;
}

}  // namespace test_support
