// What the shelf's import and the players pay: opening a large audio-book
// package for its metadata alone, and inflating its recording.
#include <benchmark/benchmark.h>

#include <random>

#include "bookpackage/book_package.h"
#include "bookpackage/package_writer.h"
#include "platform/paths.h"
#include "testing/scratch.h"

namespace lumeno::bookpackage {
namespace {

// A package like an audio book: a 32 MiB recording that does not compress,
// a few pictures, the timing files and the metadata.
class LargePackage {
 public:
  LargePackage() {
    std::mt19937 random(7);
    std::string recording(32u << 20, '\0');
    for (char& byte : recording) byte = char(random());
    std::vector<Entry> entries = {{"aud/book.mp3", std::move(recording), true}};
    for (int i = 0; i < 20; ++i) entries.push_back({"aud/page" + std::to_string(i) + ".jpg", std::string(50000, 'j')});
    entries.push_back({"aud/image.xml", "<image/>"});
    std::string error;
    writeBookPackage(folder_.path() / "book.baud", entries, {{"title", "제목"}, {"author", "작가"}}, &error);
    path_ = fromNativePath(folder_.path() / "book.baud");
  }
  const std::u16string& path() const { return path_; }

 private:
  testing::ScratchFolder folder_;
  std::u16string path_;
};

const LargePackage& largePackage() {
  static LargePackage package;
  return package;
}

void OpenForMetadata(benchmark::State& state) {
  const std::u16string& path = largePackage().path();
  for (auto _ : state) {
    PackageHolder package(BookPackage_open(path.c_str()));
    benchmark::DoNotOptimize(readMeta(package.get(), u"title"));
  }
}
BENCHMARK(OpenForMetadata)->Unit(benchmark::kMicrosecond);

void InflateRecording(benchmark::State& state) {
  const std::u16string& path = largePackage().path();
  for (auto _ : state) {
    PackageHolder package(BookPackage_open(path.c_str()));
    benchmark::DoNotOptimize(readEntry(package.get(), u"aud/book.mp3"));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * (32 << 20));
}
BENCHMARK(InflateRecording)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumeno::bookpackage
