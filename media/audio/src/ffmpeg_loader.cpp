// The decoder calls of ffmpeg_wrap.h for the programs: each goes to the
// decoder library, loaded from the program folder by the first call
// (ffmpeg_functions.h).  Without the library no recording opens.
#include "audio/ffmpeg_wrap.h"
#include "ffmpeg_functions.h"
#include "platform/loaded_library.h"

namespace lumeno::audio {
namespace {

const FFmpegFunctions* functions() {
  static const FFmpegFunctions* const loaded =
      loadProgramLibraryTable<FFmpegFunctions>(kAudioDecoderLibrary, kAudioDecoderEntry);
  return loaded;
}

}  // namespace

FFmpegDecoder* FFmpeg_create(const uint8_t* bytes, size_t byteCount) {
  return functions() ? functions()->create(bytes, byteCount) : nullptr;
}

// A decoder exists only when the library was loaded, so the calls on one
// reach it; a null decoder gets each call's failure value from the library's
// own checks, or here when there is no library.
int FFmpeg_findFormat(FFmpegDecoder* decoder) { return functions() ? functions()->findFormat(decoder) : 0; }

int FFmpeg_setResample(FFmpegDecoder* decoder, int rate, int bits, int channels) {
  return functions() ? functions()->setResample(decoder, rate, bits, channels) : 0;
}

int FFmpeg_getDuration(FFmpegDecoder* decoder) { return functions() ? functions()->getDuration(decoder) : 0; }

int FFmpeg_getCodec(FFmpegDecoder* decoder) { return functions() ? functions()->getCodec(decoder) : 0; }

double FFmpeg_getTimebase(FFmpegDecoder* decoder) { return functions() ? functions()->getTimebase(decoder) : 0; }

int FFmpeg_decode(FFmpegDecoder* decoder, FFmpegChunkCallback callback, void* user) {
  return functions() ? functions()->decode(decoder, callback, user) : kDecodeFailed;
}

int FFmpeg_seek(FFmpegDecoder* decoder, int64_t positionMs) {
  return functions() ? functions()->seek(decoder, positionMs) : 0;
}

void FFmpeg_free(FFmpegDecoder** decoder) {
  if (functions()) functions()->free(decoder);
}

}  // namespace lumeno::audio
