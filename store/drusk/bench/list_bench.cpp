// The catalogue's two hostile lists through the catalogue client, next to
// `curl -o` fetching the same reply from the same simulator over HTTPS in
// the same run: a tab list of 100,000 tabs and a product list of 100,000
// products (about 20 MB).  Each client iteration is the request, the reply
// and its parse into the handle's tabs or products; compare its time with
// curl's, which only moves the bytes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "drusk/drusk.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "testing/scratch.h"
#include "testing/store_simulator.h"

namespace {

constexpr int kRows = 100000;

// One simulator for every benchmark, over the build's fixture library with
// both lists grown to kRows rows (the first row repeated).
struct HostileStore {
  HostileStore() : simulator(options()) {
    setenv("LUMENO_CA_FILE", simulator.certificateFile().c_str(), 1);
    lumeno::writeRegistryValue(lumeno::RegistryRoot::CurrentUser, u"Software\\Lumeno\\Store", u"XmlHost",
                               lumeno::RegistryValue::string(lumeno::utf8ToUtf16(simulator.host())));
  }
  static lumeno::testing::StoreSimulatorOptions options() {
    lumeno::testing::StoreSimulatorOptions options;
    options.tls = true;
    const std::string rows = "=" + std::to_string(kRows);
    options.faults = {"many_rows:catalogue.tab_list" + rows, "many_rows:catalogue.product_list" + rows};
    return options;
  }

  lumeno::testing::TemporaryHome home;
  lumeno::testing::StoreSimulatorProcess simulator;
  lumeno::testing::ScratchFolder target;
};

HostileStore& store() {
  static HostileStore instance;
  return instance;
}

DruskHandle* loggedIn() {
  store();
  DruskHandle* handle = Drusk_new(u"vantiro");
  if (!Drusk_login(handle, u"reader", u"reader-pass")) Drusk_free(&handle);
  return handle;
}

void BM_DruskTabList(benchmark::State& state) {
  DruskHandle* handle = loggedIn();
  if (!handle) {
    state.SkipWithError("log-in failed");
    return;
  }
  for (auto _ : state) {
    if (Drusk_getTabControlCount(handle) != kRows) {
      state.SkipWithError("the tab list did not come whole");
      break;
    }
  }
  Drusk_free(&handle);
}
BENCHMARK(BM_DruskTabList)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_DruskProductList(benchmark::State& state) {
  DruskHandle* handle = loggedIn();
  if (!handle || Drusk_getTabControlCount(handle) != kRows) {
    Drusk_free(&handle);
    state.SkipWithError("log-in or tab list failed");
    return;
  }
  for (auto _ : state) {
    if (Drusk_getProductCount(handle, 0) != kRows) {
      state.SkipWithError("the product list did not come whole");
      break;
    }
  }
  Drusk_free(&handle);
}
BENCHMARK(BM_DruskProductList)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// curl fetching `path` to a file; the reply's size as the bytes processed.
void curlFetch(benchmark::State& state, const std::string& path) {
  const auto output = store().target.path() / "reply.xml";
  const std::string command = "curl -sf --http1.1 --cacert '" + store().simulator.certificateFile().string() +
                              "' -o '" + output.string() + "' '" + store().simulator.url(path) + "'";
  std::error_code error;
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0 || std::filesystem::file_size(output, error) == 0) {
      state.SkipWithError("curl failed");
      return;
    }
  }
  const auto size = std::filesystem::file_size(output, error);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (error ? 0 : size)));
}

void BM_CurlTabList(benchmark::State& state) { curlFetch(state, "/xml/fetchery_tab_list.xml"); }
BENCHMARK(BM_CurlTabList)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_CurlProductList(benchmark::State& state) {
  curlFetch(state, "/xml/fetchery_product_list.asp?tab=0&member_num=1000001");
}
BENCHMARK(BM_CurlProductList)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace
