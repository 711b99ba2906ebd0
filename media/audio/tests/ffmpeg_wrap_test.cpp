// The decoder over bytes in memory: the exact samples the ffmpeg tool gives,
// seeking, and hostile input that must fail cleanly or end, never crash or
// hang.
#include "audio/ffmpeg_wrap.h"

#include <gtest/gtest.h>

#include <string>

#include "audio/pcm_sink.h"
#include "test_media.h"
#include "testing/scratch.h"

namespace lumeno::audio {
namespace {

// Drives the FFmpeg_ functions over an MP3 encoded once for the suite and compares the result with
// the ffmpeg tool's own decode. Tests take a decoder from open(), which leaves it ready to decode,
// and give it back through FFmpeg_free. FFmpeg_decode hands each chunk to collect, which stores it
// in the Collected behind the user pointer and answers whether to go on. The decoder keeps its
// position between calls, so the order of decodes and seeks within a test matters.
struct Collected {
  std::string pcm;
  std::vector<int64_t> stamps;
  // The default is never reached, so a plain Collected takes everything up to the end.
  size_t stopAfter = SIZE_MAX;  // chunks
};

// The chunk is stored before the count is compared, so the one that stops the decode is kept too.
// With stopAfter at 3, two calls return 1 and the third returns 0.
int collect(void* user, const uint8_t* pcm, int byteCount, int64_t timeMs) {
  auto* out = static_cast<Collected*>(user);
  out->pcm.append(reinterpret_cast<const char*>(pcm), size_t(byteCount));
  out->stamps.push_back(timeMs);
  return out->stamps.size() >= out->stopAfter ? 0 : 1;
}

class FFmpegWrap : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new lumeno::testing::ScratchFolder;
    ASSERT_TRUE(testing::makeSweepMp3(folder_->path() / "sweep.mp3", 1.3));
    mp3_ = new std::string(testing::fileBytes(folder_->path() / "sweep.mp3"));
  }
  static void TearDownTestSuite() {
    delete mp3_;
    delete folder_;
  }
  static FFmpegDecoder* open(const std::string& bytes) {
    FFmpegDecoder* decoder = FFmpeg_create(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // The format is found before the output is set; || skips the second call when the first fails.
    // FFmpeg_free nulls the pointer through its address, so a failure returns null. The output
    // matches that of referenceDecode, or the bytes could not be compared.
    if (decoder && (FFmpeg_findFormat(decoder) != 1 || FFmpeg_setResample(decoder, 44100, 16, 2) != 1))
      FFmpeg_free(&decoder);
    return decoder;
  }
  static lumeno::testing::ScratchFolder* folder_;
  static std::string* mp3_;
};
lumeno::testing::ScratchFolder* FFmpegWrap::folder_;
std::string* FFmpegWrap::mp3_;

TEST_F(FFmpegWrap, DecodesExactlyWhatTheFfmpegToolDecodes) {
  FFmpegDecoder* decoder = open(*mp3_);
  ASSERT_NE(decoder, nullptr);
  // MP3 holds whole frames, so the length can miss 1300 ms by the padding; 60 ms allows about two
  // frames.
  EXPECT_NEAR(FFmpeg_getDuration(decoder), 1300, 60);
  EXPECT_NE(FFmpeg_getCodec(decoder), 0);
  EXPECT_GT(FFmpeg_getTimebase(decoder), 0);
  Collected out;
  EXPECT_EQ(FFmpeg_decode(decoder, collect, &out), kDecodeEndOfStream);
  const std::string reference = testing::referenceDecode(folder_->path() / "sweep.mp3");
  ASSERT_FALSE(reference.empty());
  EXPECT_EQ(out.pcm.size(), reference.size());
  EXPECT_TRUE(out.pcm == reference);
  // Time stamps rise with the samples.
  EXPECT_EQ(out.stamps.front(), 0);
  EXPECT_TRUE(std::is_sorted(out.stamps.begin(), out.stamps.end()));
  // Once ended it stays ended until a seek.
  EXPECT_EQ(FFmpeg_decode(decoder, collect, &out), kDecodeEndOfStream);
  FFmpeg_free(&decoder);
  EXPECT_EQ(decoder, nullptr);
}

TEST_F(FFmpegWrap, AStoppedDecodeContinuesWithTheNextSample) {
  FFmpegDecoder* decoder = open(*mp3_);
  ASSERT_NE(decoder, nullptr);
  std::string whole;
  // Three stops take 1, 3 and 7 chunks, 11 in all. A sample lost or repeated at a stop would break
  // the comparison with the whole decode.
  for (size_t stop : {1u, 3u, 7u}) {
    Collected part;
    part.stopAfter = stop;
    EXPECT_EQ(FFmpeg_decode(decoder, collect, &part), kDecodeStopped);
    whole += part.pcm;
  }
  Collected rest;
  EXPECT_EQ(FFmpeg_decode(decoder, collect, &rest), kDecodeEndOfStream);
  whole += rest.pcm;
  EXPECT_TRUE(whole == testing::referenceDecode(folder_->path() / "sweep.mp3"));
  FFmpeg_free(&decoder);
}

TEST_F(FFmpegWrap, SeeksByMilliseconds) {
  FFmpegDecoder* decoder = open(*mp3_);
  ASSERT_NE(decoder, nullptr);
  struct Case {
    int64_t position;
    bool ends;  // nothing left to decode
  } cases[] = {{600, false}, {0, false}, {-50, false}, {1200, false}, {1400, true}, {1000000, true}};
  // One decoder serves all the cases, so each seek starts where the last one ended: 600 to 0 goes
  // backwards, and -50 counts as 0.
  for (const auto& c : cases) {
    EXPECT_EQ(FFmpeg_seek(decoder, c.position), 1) << c.position;
    Collected out;
    out.stopAfter = 1;
    int result = FFmpeg_decode(decoder, collect, &out);
    if (c.ends) {
      EXPECT_EQ(result, kDecodeEndOfStream) << c.position;
      EXPECT_TRUE(out.pcm.empty()) << c.position;
    } else {
      ASSERT_FALSE(out.stamps.empty()) << c.position;
      // MP3 seeks land on a frame (26 ms) at or a little before the target.
      EXPECT_NEAR(double(out.stamps.front()), double(std::max<int64_t>(0, c.position)), 60) << c.position;
    }
  }
  FFmpeg_free(&decoder);
}

TEST_F(FFmpegWrap, HostileBytesFailOrEndCleanly) {
  std::string truncated = mp3_->substr(0, mp3_->size() / 2);
  std::string damaged = *mp3_;
  for (size_t i = 2000; i < damaged.size(); i += 97) damaged[i] = char(damaged[i] ^ 0x5A);
  // The LAME tag's frame count claims a recording of years.
  std::string absurd = *mp3_;
  size_t tag = absurd.find("Info");
  if (tag == std::string::npos) tag = absurd.find("Xing");
  ASSERT_NE(tag, std::string::npos);
  // The four-byte mark and four bytes of flags come before the count, hence the 8. The count is
  // big-endian: 2147483647 frames.
  absurd.replace(tag + 8, 4, "\x7F\xFF\xFF\xFF");
  struct Case {
    std::string name;
    std::string bytes;
    bool opens;
  } cases[] = {
      {"absurd duration", absurd, true},
      {"empty", "", false},
      {"one byte", "\xFF", false},
      {"text", std::string(5000, 'a'), false},
      {"png header", "\x89PNG\r\n\x1a\n" + std::string(200, '\0'), false},
      {"truncated mp3", truncated, true},
      {"damaged mp3", damaged, true},
  };
  for (const auto& c : cases) {
    FFmpegDecoder* decoder = open(c.bytes);
    EXPECT_EQ(decoder != nullptr, c.opens) << c.name;
    if (!decoder) continue;
    // The absurd case comes to some 56 billion ms, more than 32 bits hold; an overflow could show
    // here as a negative duration.
    EXPECT_GE(FFmpeg_getDuration(decoder), 0) << c.name;
    Collected out;
    EXPECT_EQ(FFmpeg_decode(decoder, collect, &out), kDecodeEndOfStream) << c.name;
    EXPECT_EQ(out.pcm.size() % kBytesPerFrame, 0u) << c.name;
    FFmpeg_free(&decoder);
  }
  // A null handle gives the failure values.
  FFmpegDecoder* none = nullptr;
  EXPECT_EQ(FFmpeg_findFormat(none), 0);
  EXPECT_EQ(FFmpeg_getDuration(none), 0);
  // collect would dereference the null user pointer, so this call must fail before any chunk is
  // delivered.
  EXPECT_EQ(FFmpeg_decode(none, collect, nullptr), kDecodeFailed);
  EXPECT_EQ(FFmpeg_seek(none, 0), 0);
  FFmpeg_free(&none);
  FFmpeg_free(nullptr);
}

}  // namespace
}  // namespace lumeno::audio
