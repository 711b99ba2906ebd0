// The decoder of a recording held in memory: FFmpeg's demuxers and decoders
// read the bytes through a custom I/O context, and its resampler turns every
// decoded frame into interleaved PCM of one chosen format.  The playback
// engine and the reader's clip device use these calls only.
//
// The bytes are the caller's and must stay valid until FFmpeg_free.  Media
// are untrusted: a file that is not audio fails FFmpeg_findFormat, damaged
// frames are skipped, and a stream that cannot be read further ends as if
// it had reached its end.  One decoder is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumeno::audio {

struct FFmpegDecoder;

// Receives one decoded chunk: `byteCount` bytes of PCM and the chunk's time
// stamp in milliseconds.  Returning 0 stops FFmpeg_decode after this chunk
// (the chunk has been delivered either way); 1 continues.
using FFmpegChunkCallback = int (*)(void* user, const uint8_t* pcm, int byteCount, int64_t timeMs);

// What FFmpeg_decode answers.
inline constexpr int kDecodeFailed = 0;     // no decoder, or no format set up
inline constexpr int kDecodeStopped = 1;    // the callback asked to stop
inline constexpr int kDecodeEndOfStream = 2;

// A decoder over `byteCount` bytes, or null when the bytes cannot be opened
// as any container FFmpeg knows.
FFmpegDecoder* FFmpeg_create(const uint8_t* bytes, size_t byteCount);

// 1 when an audio stream was found and its decoder opened, else 0.
int FFmpeg_findFormat(FFmpegDecoder* decoder);

// Chooses the output: `rate` samples per second, `bits` per sample (16 only)
// and `channels` (1 or 2), interleaved little-endian.  1 on success.
int FFmpeg_setResample(FFmpegDecoder* decoder, int rate, int bits, int channels);

// Duration of the recording in milliseconds, 0 when unknown; never negative
// and never beyond what an int holds, whatever the file claims.
int FFmpeg_getDuration(FFmpegDecoder* decoder);

// FFmpeg's codec identifier of the audio stream, 0 before FFmpeg_findFormat.
int FFmpeg_getCodec(FFmpegDecoder* decoder);

// The audio stream's time base in seconds per tick, 0 before FFmpeg_findFormat.
double FFmpeg_getTimebase(FFmpegDecoder* decoder);

// Decodes from the current position, calling `callback` once per chunk,
// until the callback answers 0 (kDecodeStopped) or the stream ends
// (kDecodeEndOfStream).  A later call continues exactly after the last
// chunk delivered.
int FFmpeg_decode(FFmpegDecoder* decoder, FFmpegChunkCallback callback, void* user);

// Moves to `positionMs`: the next FFmpeg_decode starts at the frame at or
// before it, with the decoder and the resampler emptied.  A position at or
// past the end makes the next FFmpeg_decode end at once.  1 on success.
int FFmpeg_seek(FFmpegDecoder* decoder, int64_t positionMs);

// Releases the decoder and sets *decoder to null; null is ignored.
void FFmpeg_free(FFmpegDecoder** decoder);

}  // namespace lumeno::audio
