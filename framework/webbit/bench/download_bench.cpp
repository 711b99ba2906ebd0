// Download speed of a 50 MB body saved to a file through the client, next to
// the curl command-line tool fetching the same URL from the same loopback
// server in the same run.  Both report MB/s (10^6 bytes per second).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

#include "platform/paths.h"
#include "testing/loopback_server.h"
#include "testing/scratch.h"
#include "webbit/webbit.h"

// Times two clients that fetch one body from a shared loopback server, each saving to its own file
// in a scratch folder. The first benchmark to run creates the fixture, which later runs reuse, and
// setRate turns iterations into throughput the same way for both. The environment declared here is
// handed on to the curl process.
extern char** environ;

namespace {

constexpr size_t kBodySize = 50 * 1000 * 1000;

struct Fixture {
  Fixture() : body(kBodySize, 'x') {
    server.routes().Get("/book.epub", [this](const httplib::Request&, httplib::Response& response) {
      response.set_content_provider(body.size(), "application/epub+zip",
                                    [this](size_t offset, size_t length, httplib::DataSink& sink) {
                                      // Sends at most 1 MiB a call; httplib asks again from the
                                      // new offset, so the body takes about 48 calls.
                                      sink.write(body.data() + offset, std::min<size_t>(length, 1 << 20));
                                      return true;
                                    });
    });
    server.start();
  }
  // Declared before the server so that it is destroyed after it: the route handler reads these
  // bytes.
  std::string body;
  lumeno::testing::LoopbackServer server;
  lumeno::testing::ScratchFolder folder;
};

Fixture& fixture() {
  static Fixture instance;
  return instance;
}

bool keepGoing(void*, int32_t, int32_t) { return true; }

void setRate(benchmark::State& state) {
  state.SetBytesProcessed(int64_t(state.iterations() * kBodySize));
  state.counters["MB"] = benchmark::Counter(double(state.iterations() * kBodySize) / 1e6, benchmark::Counter::kIsRate);
}

void BM_WebbitSaveResponseFileCallBack2(benchmark::State& state) {
  Fixture& f = fixture();
  const std::u16string url = f.server.url16("/book.epub");
  const std::u16string path = lumeno::fromNativePath(f.folder.path() / "webbit.epub");
  for (auto _ : state) {
    QuvoWebbitHandle* handle = QuvoWebbit_new(url.c_str(), u"utf-8", 0);
    // Each iteration uses a new handle, so connecting is timed too. A failed connect skips the
    // save, yet the handle is still freed.
    if (!QuvoWebbit_connect(handle) ||
        !QuvoWebbit_saveResponseFileCallBack2(handle, path.c_str(), keepGoing, nullptr)) {
      state.SkipWithError("download failed");
    }
    QuvoWebbit_free(&handle);
  }
  setRate(state);
}

void BM_CurlCommandLine(benchmark::State& state) {
  Fixture& f = fixture();
  const std::string url = f.server.url("/book.epub");
  const std::string path = (f.folder.path() / "curl.epub").string();
  for (auto _ : state) {
    // With -f an HTTP error gives a nonzero exit status, so an error page is not timed as a
    // download.
    const char* argv[] = {"curl", "-s", "-f", "-o", path.c_str(), url.c_str(), nullptr};
    pid_t pid = 0;
    int status = 0;
    // Waiting reaps the child and keeps the whole run, process start included, inside the timed
    // iteration.
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, const_cast<char**>(argv), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("curl failed");
    }
  }
  setRate(state);
}

// Real time is needed because curl works in another process, whose CPU time this one would not
// count.
BENCHMARK(BM_WebbitSaveResponseFileCallBack2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_CurlCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
