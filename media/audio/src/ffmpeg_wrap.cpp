// The FFmpeg decoder over bytes in memory; see ffmpeg_wrap.h.
//
// The conversion keeps FFmpeg's own defaults (no dither, the default
// resampling filter), the same path the ffmpeg command-line tool takes for
// "-f s16le -ar 44100 -ac 2", so both give the same samples for the same
// input.  The resampler is rebuilt whenever a frame arrives in a layout or
// rate other than the one it was made for, since a damaged or unusual stream
// may change them between frames.
#include "audio/ffmpeg_wrap.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
}

namespace lumeno::audio {

namespace {
constexpr int kIoBufferSize = 64 * 1024;

// Damaged media are expected input; FFmpeg's complaints about them would
// only fill the programs' error output.
void quietLibraryLog() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}
}

struct FFmpegDecoder {
  const uint8_t* bytes = nullptr;
  size_t byteCount = 0;
  size_t readPosition = 0;

  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  int streamIndex = -1;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;

  SwrContext* resampler = nullptr;
  int outRate = 0;
  int outChannels = 0;
  // What the resampler was made for.
  int inRate = 0;
  int inFormat = -1;
  AVChannelLayout inLayout{};

  bool draining = false;  // the end of the input was reached; the codec is being emptied
  bool finished = false;  // nothing more to deliver until a seek
  int64_t nextTimeMs = 0; // time stamp of the sample after the last one delivered
  std::vector<uint8_t> pcm;

  ~FFmpegDecoder() {
    swr_free(&resampler);
    av_channel_layout_uninit(&inLayout);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    if (io) av_freep(&io->buffer);
    avio_context_free(&io);
  }
};

namespace {

int readBytes(void* opaque, uint8_t* buffer, int size) {
  auto* decoder = static_cast<FFmpegDecoder*>(opaque);
  size_t left = decoder->byteCount - decoder->readPosition;
  if (left == 0) return AVERROR_EOF;
  size_t count = std::min(left, size_t(size));
  std::memcpy(buffer, decoder->bytes + decoder->readPosition, count);
  decoder->readPosition += count;
  return int(count);
}

int64_t seekBytes(void* opaque, int64_t offset, int whence) {
  auto* decoder = static_cast<FFmpegDecoder*>(opaque);
  const int64_t size = int64_t(decoder->byteCount);
  if (whence & AVSEEK_SIZE) return size;
  int64_t base = 0;
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = int64_t(decoder->readPosition); break;
    case SEEK_END: base = size; break;
    default: return -1;
  }
  if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0 || base + offset > size) return -1;
  decoder->readPosition = size_t(base + offset);
  return base + offset;
}

bool sameInput(const FFmpegDecoder& d, const AVFrame& frame) {
  return d.resampler && frame.format == d.inFormat && frame.sample_rate == d.inRate &&
         av_channel_layout_compare(&frame.ch_layout, &d.inLayout) == 0;
}

bool makeResampler(FFmpegDecoder& d, int format, int rate, const AVChannelLayout& layout) {
  swr_free(&d.resampler);
  av_channel_layout_uninit(&d.inLayout);
  if (rate <= 0 || format < 0 || layout.nb_channels <= 0) return false;
  AVChannelLayout in{};
  if (layout.order == AV_CHANNEL_ORDER_UNSPEC)
    av_channel_layout_default(&in, layout.nb_channels);
  else if (av_channel_layout_copy(&in, &layout) < 0)
    return false;
  AVChannelLayout out{};
  av_channel_layout_default(&out, d.outChannels);
  int result = swr_alloc_set_opts2(&d.resampler, &out, AV_SAMPLE_FMT_S16, d.outRate, &in, AVSampleFormat(format),
                                   rate, 0, nullptr);
  av_channel_layout_uninit(&out);
  av_channel_layout_uninit(&in);
  if (result < 0 || swr_init(d.resampler) < 0) {
    swr_free(&d.resampler);
    return false;
  }
  d.inFormat = format;
  d.inRate = rate;
  av_channel_layout_copy(&d.inLayout, &layout);
  return true;
}

int64_t frameTimeMs(const FFmpegDecoder& d, const AVFrame& frame) {
  int64_t stamp = frame.best_effort_timestamp;
  if (stamp == AV_NOPTS_VALUE) return d.nextTimeMs;
  const AVStream* stream = d.format->streams[d.streamIndex];
  if (stream->start_time != AV_NOPTS_VALUE && stamp >= stream->start_time) stamp -= stream->start_time;
  return std::max<int64_t>(0, av_rescale_q(stamp, stream->time_base, AVRational{1, 1000}));
}

// Converts `input` (a frame, or null to empty the resampler) and hands the
// result to the callback.  Answers the callback's verdict (1 when there was
// nothing to hand over).
int deliver(FFmpegDecoder& d, const AVFrame* input, FFmpegChunkCallback callback, void* user) {
  if (input && !sameInput(d, *input) && !makeResampler(d, input->format, input->sample_rate, input->ch_layout))
    return 1;  // a frame no resampler can take is skipped
  if (!d.resampler) return 1;
  const int inSamples = input ? input->nb_samples : 0;
  const int capacity = swr_get_out_samples(d.resampler, inSamples);
  if (capacity <= 0) return 1;
  const size_t bytesPerFrame = size_t(d.outChannels) * 2;
  d.pcm.resize(size_t(capacity) * bytesPerFrame);
  uint8_t* out = d.pcm.data();
  const int converted = swr_convert(d.resampler, &out, capacity, input ? (const uint8_t**)input->extended_data : nullptr,
                                    inSamples);
  if (converted <= 0) return 1;
  const int64_t timeMs = input ? frameTimeMs(d, *input) : d.nextTimeMs;
  d.nextTimeMs = timeMs + int64_t(converted) * 1000 / d.outRate;
  return callback(user, d.pcm.data(), int(size_t(converted) * bytesPerFrame), timeMs);
}

// Hands over every frame the codec holds; false when the callback asked to stop.
bool deliverFrames(FFmpegDecoder& d, FFmpegChunkCallback callback, void* user) {
  while (avcodec_receive_frame(d.codec, d.frame) == 0) {
    int verdict = deliver(d, d.frame, callback, user);
    av_frame_unref(d.frame);
    if (verdict == 0) return false;
  }
  return true;
}

}  // namespace

FFmpegDecoder* FFmpeg_create(const uint8_t* bytes, size_t byteCount) {
  if (!bytes || byteCount == 0) return nullptr;
  quietLibraryLog();
  auto* d = new FFmpegDecoder;
  d->bytes = bytes;
  d->byteCount = byteCount;
  auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
  d->io = buffer ? avio_alloc_context(buffer, kIoBufferSize, 0, d, readBytes, nullptr, seekBytes) : nullptr;
  if (!d->io) {
    av_free(buffer);
    delete d;
    return nullptr;
  }
  d->format = avformat_alloc_context();
  if (d->format) {
    d->format->pb = d->io;
    d->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // avformat_open_input frees the context itself on failure.
    if (avformat_open_input(&d->format, nullptr, nullptr, nullptr) == 0) return d;
  }
  delete d;
  return nullptr;
}

int FFmpeg_findFormat(FFmpegDecoder* d) {
  if (!d) return 0;
  if (d->codec) return 1;
  if (avformat_find_stream_info(d->format, nullptr) < 0) return 0;
  const AVCodec* codec = nullptr;
  int index = av_find_best_stream(d->format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (index < 0 || !codec) return 0;
  AVCodecContext* context = avcodec_alloc_context3(codec);
  if (!context) return 0;
  if (avcodec_parameters_to_context(context, d->format->streams[index]->codecpar) < 0 ||
      avcodec_open2(context, codec, nullptr) < 0) {
    avcodec_free_context(&context);
    return 0;
  }
  d->packet = av_packet_alloc();
  d->frame = av_frame_alloc();
  if (!d->packet || !d->frame) {
    avcodec_free_context(&context);
    return 0;
  }
  d->codec = context;
  d->streamIndex = index;
  return 1;
}

int FFmpeg_setResample(FFmpegDecoder* d, int rate, int bits, int channels) {
  if (!d || !d->codec || rate <= 0 || bits != 16 || channels < 1 || channels > 2) return 0;
  d->outRate = rate;
  d->outChannels = channels;
  // Made now from the stream's parameters so a bad set-up shows at once;
  // frames that differ rebuild it.
  return makeResampler(*d, d->codec->sample_fmt, d->codec->sample_rate, d->codec->ch_layout) ? 1 : 0;
}

int FFmpeg_getDuration(FFmpegDecoder* d) {
  if (!d || !d->format) return 0;
  int64_t microseconds = d->format->duration;
  if (microseconds == AV_NOPTS_VALUE || microseconds <= 0) {
    const AVStream* stream = d->streamIndex >= 0 ? d->format->streams[d->streamIndex] : nullptr;
    if (!stream || stream->duration == AV_NOPTS_VALUE || stream->duration <= 0) return 0;
    microseconds = av_rescale_q(stream->duration, stream->time_base, AVRational{1, 1000000});
  }
  return int(std::clamp<int64_t>(microseconds / 1000, 0, INT_MAX));
}

int FFmpeg_getCodec(FFmpegDecoder* d) { return d && d->codec ? int(d->codec->codec_id) : 0; }

double FFmpeg_getTimebase(FFmpegDecoder* d) {
  if (!d || !d->codec) return 0;
  return av_q2d(d->format->streams[d->streamIndex]->time_base);
}

int FFmpeg_decode(FFmpegDecoder* d, FFmpegChunkCallback callback, void* user) {
  if (!d || !d->codec || !d->resampler || !callback) return kDecodeFailed;
  if (d->finished) return kDecodeEndOfStream;
  // Frames left in the codec by a stopped run come first.
  if (!deliverFrames(*d, callback, user)) return kDecodeStopped;
  while (!d->draining) {
    int result = av_read_frame(d->format, d->packet);
    if (result < 0) {
      // The end, or bytes that cannot be read further: either way the
      // recording ends here.
      d->draining = true;
      avcodec_send_packet(d->codec, nullptr);
      break;
    }
    if (d->packet->stream_index == d->streamIndex) avcodec_send_packet(d->codec, d->packet);  // damaged packets are skipped
    av_packet_unref(d->packet);
    if (!deliverFrames(*d, callback, user)) return kDecodeStopped;
  }
  if (!deliverFrames(*d, callback, user)) return kDecodeStopped;
  d->finished = true;
  // What the resampler still holds goes out last.
  deliver(*d, nullptr, callback, user);
  return kDecodeEndOfStream;
}

int FFmpeg_seek(FFmpegDecoder* d, int64_t positionMs) {
  if (!d || !d->codec) return 0;
  positionMs = std::max<int64_t>(0, positionMs);
  avcodec_flush_buffers(d->codec);
  if (d->resampler) {
    swr_close(d->resampler);
    swr_init(d->resampler);
  }
  d->draining = false;
  d->finished = false;
  d->nextTimeMs = positionMs;
  const int duration = FFmpeg_getDuration(d);
  if (duration > 0 && positionMs >= duration) {
    d->finished = true;
    return 1;
  }
  const AVStream* stream = d->format->streams[d->streamIndex];
  int64_t target = av_rescale_q(positionMs, AVRational{1, 1000}, stream->time_base);
  if (stream->start_time != AV_NOPTS_VALUE) target += stream->start_time;
  if (avformat_seek_file(d->format, d->streamIndex, INT64_MIN, target, target, 0) >= 0) return 1;
  return av_seek_frame(d->format, d->streamIndex, target, AVSEEK_FLAG_BACKWARD) >= 0 ? 1 : 0;
}

void FFmpeg_free(FFmpegDecoder** decoder) {
  if (!decoder) return;
  delete *decoder;
  *decoder = nullptr;
}

}  // namespace lumeno::audio
