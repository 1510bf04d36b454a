#pragma once
// Encodes sound to an Ogg Vorbis file in memory with libvorbisenc: the sound writer of the demo
// data and the tests' sound fixtures share it. Header-only, so that each program that includes
// it links libvorbisenc itself and the game never does.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace vorbis_writer {

// `samples` holds one list per channel (1 or 2), all of one length, values -1..1. Quality is
// libvorbis's VBR scale (-0.1..1). The stream serial number is fixed, so equal input gives
// equal bytes.
inline std::vector<uint8_t> encode(const std::vector<std::vector<float>>& samples, int rate, float quality = 0.4f) {
  const int channels = static_cast<int>(samples.size());
  const long frames = channels > 0 ? static_cast<long>(samples[0].size()) : 0;
  // Every channel is read for `frames` samples: a shorter one would be read past its end.
  for (const std::vector<float>& channel : samples)
    if (static_cast<long>(channel.size()) != frames) throw std::runtime_error("the channels differ in length");
  vorbis_info info;
  vorbis_info_init(&info);
  if (channels < 1 || vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
    vorbis_info_clear(&info);
    throw std::runtime_error("the Vorbis encoder refused the format");
  }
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
  auto put_page = [&] {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  ogg_packet header, header_comment, header_code;
  vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &header_comment);
  ogg_stream_packetin(&stream, &header_code);
  while (ogg_stream_flush(&stream, &page) != 0) put_page();

  auto drain = [&] {
    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) put_page();
      }
    }
  };
  for (long done = 0; done < frames;) {
    const long count = std::min(1024L, frames - done);
    float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
    for (int c = 0; c < channels; ++c) std::copy_n(samples[c].begin() + done, count, buffer[c]);
    vorbis_analysis_wrote(&dsp, static_cast<int>(count));
    drain();
    done += count;
  }
  vorbis_analysis_wrote(&dsp, 0);
  drain();
  while (ogg_stream_flush(&stream, &page) != 0) put_page();

  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace vorbis_writer
