// The decoder calls of ffmpeg_wrap.h as a table.  FFmpeg and the hundred
// libraries its codecs pull in are only in libLumenoAudioDecoder.so: loading
// them costs a program's start more than all its other libraries together,
// so the programs load it when a recording is first decoded (ffmpeg_loader.cpp)
// and a book without sound never loads FFmpeg.
#pragma once

#include "audio/ffmpeg_wrap.h"

namespace lumeno::audio {

struct FFmpegFunctions {
  decltype(&FFmpeg_create) create;
  decltype(&FFmpeg_findFormat) findFormat;
  decltype(&FFmpeg_setResample) setResample;
  decltype(&FFmpeg_getDuration) getDuration;
  decltype(&FFmpeg_getCodec) getCodec;
  decltype(&FFmpeg_getTimebase) getTimebase;
  decltype(&FFmpeg_decode) decode;
  decltype(&FFmpeg_seek) seek;
  decltype(&FFmpeg_free) free;
};

inline constexpr char16_t kAudioDecoderLibrary[] = u"libLumenoAudioDecoder.so";
// The library's one entry point: `const FFmpegFunctions* (*)()`.
inline constexpr char kAudioDecoderEntry[] = "LumenoAudioDecoder_functions";

}  // namespace lumeno::audio
