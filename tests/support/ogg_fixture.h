#pragma once

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace suntan::testing_support {

// An Ogg Vorbis file of a quiet tone, made with the reference encoder, so a
// test can damage a real stream in the place it wants.
inline std::string EncodeOgg(int channels, long rate, long frames) {
  vorbis_info info;
  vorbis_info_init(&info);
  vorbis_encode_init_vbr(&info, channels, rate, 0.1f);
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1);

  std::string out;
  const auto take = [&](ogg_page& page) {
    out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
  };
  ogg_packet header, commentHeader, codeHeader;
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentHeader);
  ogg_stream_packetin(&stream, &codeHeader);
  ogg_page page;
  while (ogg_stream_flush(&stream, &page)) take(page);

  long written = 0;
  bool done = false;
  while (!done) {
    const long now = std::min(frames - written, 1024L);
    if (now > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, int(now));
      for (long i = 0; i < now; ++i)
        for (int c = 0; c < channels; ++c)
          buffer[c][i] = 0.25f * float(std::sin(double(written + i) * 0.05));
      written += now;
    }
    vorbis_analysis_wrote(&dsp, int(now));
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        // A page a packet: the length a file declares then differs from
        // what its first page implies, as in a long clip.
        while (ogg_stream_flush(&stream, &page)) {
          take(page);
          if (ogg_page_eos(&page)) done = true;
        }
      }
    }
    if (now == 0) {
      while (ogg_stream_flush(&stream, &page)) take(page);
      done = true;
    }
  }
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

// The Ogg page checksum: CRC-32 with polynomial 0x04c11db7, no reflection.
inline uint32_t OggCrc(const std::string& page) {
  uint32_t crc = 0;
  for (const char c : page) {
    crc ^= uint32_t(static_cast<unsigned char>(c)) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04c11db7u : crc << 1;
  }
  return crc;
}

// Puts the checksum of the page at `start` right after a test changed it.
inline void MendPage(std::string& ogg, size_t start) {
  const size_t segments = static_cast<unsigned char>(ogg[start + 26]);
  size_t size = 27 + segments;
  for (size_t i = 0; i < segments; ++i) size += static_cast<unsigned char>(ogg[start + 27 + i]);
  for (int i = 0; i < 4; ++i) ogg[start + 22 + size_t(i)] = 0;
  const uint32_t crc = OggCrc(ogg.substr(start, size));
  for (int i = 0; i < 4; ++i) ogg[start + 22 + size_t(i)] = char((crc >> (8 * i)) & 0xff);
}

// The granule position (the sample count so far) of the last page
// rewritten, as a file that lies about its length would.
inline std::string WithLastGranule(std::string ogg, uint64_t granule) {
  const size_t last = ogg.rfind("OggS");
  for (int i = 0; i < 8; ++i) ogg[last + 6 + size_t(i)] = char((granule >> (8 * i)) & 0xff);
  MendPage(ogg, last);
  return ogg;
}

// The sample rate of the identification header rewritten (it is the first
// packet, alone on the first page).
inline std::string WithRate(std::string ogg, uint32_t rate) {
  const size_t at = 27 + size_t(static_cast<unsigned char>(ogg[26])) + 12;
  for (int i = 0; i < 4; ++i) ogg[at + size_t(i)] = char((rate >> (8 * i)) & 0xff);
  MendPage(ogg, 0);
  return ogg;
}

}  // namespace suntan::testing_support
