// Reading one value from a registry file of N keys (each with one value),
// as a program's start does for each setting it reads: the time must grow
// in proportion to N.  The anchor reads the same N key-value rows from a
// sqlite3 table in one select.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/known_folders.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace {

namespace fs = std::filesystem;

// A home of its own holding a registry file of `keys` keys under one parent.
struct RegistryHome {
  explicit RegistryHome(int64_t keys) {
    folder = fs::temp_directory_path() / ("lumeno-registry-bench-" + std::to_string(getpid()));
    fs::remove_all(folder);
    setenv("HOME", folder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder / ".config").c_str(), 1);
    const fs::path file = lumeno::configFolder() / "Lumeno" / "registry" / "registry.txt";
    fs::create_directories(file.parent_path());
    std::ofstream out(file);
    out << "Lumeno registry 1\nK Software\\Lumeno\n";
    for (int64_t key = 0; key < keys; ++key)
      out << "K Software\\Lumeno\\Key" << key << "\nV Value 1 text" << key << "\n";
  }
  ~RegistryHome() { fs::remove_all(folder); }
  fs::path folder;
};

void RegistryReadOneValue(benchmark::State& state) {
  RegistryHome home(state.range(0));
  const std::u16string last = u"Software\\Lumeno\\Key" + lumeno::utf8ToUtf16(std::to_string(state.range(0) - 1));
  for (auto _ : state)
    benchmark::DoNotOptimize(lumeno::readRegistryString(lumeno::RegistryRoot::CurrentUser, last, u"Value"));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(RegistryReadOneValue)->RangeMultiplier(2)->Range(5000, 40000)->Complexity()->Unit(benchmark::kMillisecond);

void Sqlite3ReadAllRows(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db, "create table registry(key text, name text, value text)", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
  for (int64_t key = 0; key < state.range(0); ++key) {
    const std::string sql = "insert into registry values('Software\\Lumeno\\Key" + std::to_string(key) +
                            "', 'Value', 'text" + std::to_string(key) + "')";
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  }
  sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
  for (auto _ : state) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "select key, name, value from registry", -1, &statement, nullptr);
    size_t bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) bytes += size_t(sqlite3_column_bytes(statement, 2));
    sqlite3_finalize(statement);
    benchmark::DoNotOptimize(bytes);
  }
  sqlite3_close(db);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(Sqlite3ReadAllRows)->RangeMultiplier(2)->Range(5000, 40000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
