// The entry point of libLumenoAudioDecoder.so (ffmpeg_functions.h).
#include "ffmpeg_functions.h"
#include "platform/export.h"

// Gives the loading program every decoder call through a single looked-up symbol.
LUMENO_API const lumeno::audio::FFmpegFunctions* LumenoAudioDecoder_functions() {
  using namespace lumeno::audio;
  // The order must match the struct's fields: getDuration and getCodec share a type, so swapping
  // them would still compile.
  static const FFmpegFunctions functions{&FFmpeg_create,   &FFmpeg_findFormat, &FFmpeg_setResample,
                                         &FFmpeg_getDuration, &FFmpeg_getCodec, &FFmpeg_getTimebase,
                                         &FFmpeg_decode,   &FFmpeg_seek,       &FFmpeg_free};
  return &functions;
}
