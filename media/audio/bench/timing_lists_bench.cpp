// Reading an audio book's timing files of 200,000 lines: a subtitle list and
// a picture list (ParseSubtitleXml, ParseImageXml: decoding, parsing, the
// items and their order), each beside the project's XML parser alone
// (XmlNode::parse after the UTF-8 text's conversion to the UTF-16 it reads)
// on the same file in the same run, its yardstick.  The
// lines come in file order of time, as a store writes them, and backwards,
// as a hostile file may.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

#include "audio/timing_lists.h"
#include "platform/text.h"
#include "test_media.h"
#include "xmldom/xml_node.h"

namespace {

using namespace lumeno::audio;

constexpr int kLines = 200000;

// A player reads a book's lists once; read again and again here, the lists'
// large blocks would go back to the system after each round and be faulted
// in again at the next, which is the system's paging, not the reading, and
// falls unevenly on the figures.  Freed memory stays with the process, for
// every benchmark of the run alike.
const bool kMemoryKept = mallopt(M_MMAP_THRESHOLD, 1 << 30) == 1 && mallopt(M_TRIM_THRESHOLD, 1 << 30) == 1;

const std::string& file(bool subtitles, bool backwards) {
  using namespace lumeno::audio::testing;
  static const std::string files[2][2] = {{longImageFile(kLines), longImageFile(kLines, true)},
                                          {longSubtitleFile(kLines), longSubtitleFile(kLines, true)}};
  return files[subtitles][backwards];
}

template <typename List, void (*Parse)(const uint8_t*, size_t, List&, const std::atomic<bool>*)>
void ReadList(benchmark::State& state, bool subtitles) {
  const std::string& bytes = file(subtitles, state.range(0) != 0);
  for (auto _ : state) {
    List list;
    Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), list, nullptr);
    if (list.size() != size_t(kLines)) state.SkipWithError("lines lost");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void XmlParserAlone(benchmark::State& state, bool subtitles) {
  const std::string& bytes = file(subtitles, state.range(0) != 0);
  for (auto _ : state) {
    // The parser reads UTF-16: the file's text is converted first.
    const std::u16string text = lumeno::utf8ToUtf16(bytes);
    lumeno::XmlNode root = lumeno::XmlNode::parse(text.c_str(), subtitles ? u"subtitle" : u"image");
    if (root.childCount() != kLines) state.SkipWithError("lines lost");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void SubtitleList(benchmark::State& state) { ReadList<CSubtitle, ParseSubtitleXml>(state, true); }
void SubtitleXmlAlone(benchmark::State& state) { XmlParserAlone(state, true); }
void PictureList(benchmark::State& state) { ReadList<CImg, ParseImageXml>(state, false); }
void PictureXmlAlone(benchmark::State& state) { XmlParserAlone(state, false); }

// Arg 0: lines in order of time; 1: backwards.  The warm-up keeps the
// first run's page faults for fresh memory out of the figures.
BENCHMARK(SubtitleList)->Arg(0)->Arg(1)->MinWarmUpTime(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SubtitleXmlAlone)->Arg(0)->Arg(1)->MinWarmUpTime(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PictureList)->Arg(0)->Arg(1)->MinWarmUpTime(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PictureXmlAlone)->Arg(0)->Arg(1)->MinWarmUpTime(1)->Unit(benchmark::kMillisecond);

}  // namespace
