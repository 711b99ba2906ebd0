// How long releasing a module object takes while its note worker waits on a
// store that does not answer (the simulator holds the upload for ten
// minutes): the release hands the worker over instead of waiting for it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "db/vantiro_registry.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "shelvane/shelvane.h"
#include "testing/scratch.h"
#include "testing/store_simulator.h"

namespace {

void ReleaseDuringSlowUpload(benchmark::State& state) {
  lumeno::testing::TemporaryHome home;
  lumeno::testing::StoreSimulatorOptions options;
  options.tls = true;
  options.faults = {"delay:notes.upload=600000"};
  lumeno::testing::StoreSimulatorProcess store(options);
  setenv("LUMENO_CA_FILE", store.certificateFile().c_str(), 1);
  lumeno::writeRegistryValue(lumeno::RegistryRoot::CurrentUser, u"Software\\Lumeno\\Store", u"XmlHost",
                             lumeno::RegistryValue::string(lumeno::utf8ToUtf16(store.host())));
  VantiroRegistry::create()->setUserInfoSync(true);
  int32_t position = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Shelvane_Tag* table = Shelvane_new();
    table->setMemberNum(table, u"1000001");
    ShelvaneReadInfo note{};
    note.info_type = 1;
    note.mark_position = ++position;
    table->addReadInfo(table, u"100000001", u"01", u"A", &note);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the upload now waits at the store
    state.ResumeTiming();
    table->release(table);
  }
  unsetenv("LUMENO_CA_FILE");
}
BENCHMARK(ReleaseDuringSlowUpload)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
