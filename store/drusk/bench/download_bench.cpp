// A 50 MB book file through the catalogue client (the download reply and
// the file) next to `curl -o` fetching the same file from the same
// simulator over HTTPS in the same run.  Compare the two
// bytes_per_second figures; the client should reach at least 0.95 of curl's.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "drusk/drusk.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "testing/scratch.h"
#include "testing/store_simulator.h"

namespace {

constexpr size_t kBookSize = 50u * 1024 * 1024;

// One simulator for both benchmarks, with a catalogue of one 50 MB book.
struct BigBookStore {
  BigBookStore() : simulator(options(fixture.path())) {
    setenv("LUMENO_CA_FILE", simulator.certificateFile().c_str(), 1);
    lumeno::writeRegistryValue(lumeno::RegistryRoot::CurrentUser, u"Software\\Lumeno\\Store", u"XmlHost",
                               lumeno::RegistryValue::string(lumeno::utf8ToUtf16(simulator.host())));
  }
  static lumeno::testing::StoreSimulatorOptions options(const std::filesystem::path& folder) {
    lumeno::testing::writeFile(
        folder / "store.json",
        R"({"members":[{"id":"reader","password":"reader-pass","member_num":"1000001","user_id":"reader"}],)"
        R"("files":[{"book_num":"100000001","split_num":"01","file_type":"0","_member":"1000001","_file":"books/big.qzb"}],)"
        R"("catalogue":{"tabs":[{"tab_name":"전체","products":[{"book_num":"100000001","split_num":"01","file_type":"0","title":"큰 책"}]}]}})");
    std::string bytes(kBookSize, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    lumeno::testing::writeFile(folder / "books" / "big.qzb", bytes);
    lumeno::testing::StoreSimulatorOptions options;
    options.fixtures = folder;
    options.tls = true;
    return options;
  }

  lumeno::testing::TemporaryHome home;
  lumeno::testing::ScratchFolder fixture;
  lumeno::testing::StoreSimulatorProcess simulator;
  lumeno::testing::ScratchFolder target;
};

BigBookStore& store() {
  static BigBookStore instance;
  return instance;
}

// Logged in once with the tab's products read, as the bulk downloader is
// before a run; each iteration is one Drusk_download (download reply and
// book file).
void BM_DruskDownload(benchmark::State& state) {
  const std::u16string folder = lumeno::fromNativePath(store().target.path());
  DruskHandle* handle = Drusk_new(u"vantiro");
  if (!Drusk_login(handle, u"reader", u"reader-pass") || Drusk_getTabControlCount(handle) != 1 ||
      Drusk_getProductCount(handle, 0) != 1) {
    Drusk_free(&handle);
    state.SkipWithError("log-in or lists failed");
    return;
  }
  for (auto _ : state) {
    const bool saved = Drusk_download(handle, 0, 0, folder.c_str(), nullptr);
    std::error_code error;
    if (!saved || std::filesystem::file_size(store().target.path() / "big.qzb", error) != kBookSize) {
      state.SkipWithError("download failed");
      break;
    }
  }
  Drusk_free(&handle);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBookSize));
}
BENCHMARK(BM_DruskDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_CurlDownload(benchmark::State& state) {
  const auto output = store().target.path() / "curl.qzb";
  const std::string command = "curl -s --http1.1 --cacert '" + store().simulator.certificateFile().string() + "' -o '" +
                              output.string() + "' '" + store().simulator.url("/files/big.qzb") + "'";
  for (auto _ : state) {
    std::error_code error;
    if (std::system(command.c_str()) != 0 || std::filesystem::file_size(output, error) != kBookSize) {
      state.SkipWithError("curl failed");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBookSize));
}
BENCHMARK(BM_CurlDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace
