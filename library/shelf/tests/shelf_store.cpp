// The simulator, settings and library dump of the shelf services' tests.
#include "shelf_store.h"

#include <sqlite3.h>
#include <stdlib.h>

#include "db/library_files.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace shelf::tests {
namespace {

// TLS is on for every simulator ShelfStore starts, which is why its constructor must also publish
// the simulator's certificate. The fault names pass through unchanged.
lumeno::testing::StoreSimulatorOptions withTls(std::vector<std::string> faults) {
  lumeno::testing::StoreSimulatorOptions options;
  options.tls = true;
  options.faults = std::move(faults);
  return options;
}

std::string dumpFile(const std::filesystem::path& path) {
  std::string dump = "# " + path.filename().string() + "\n";
  sqlite3* db = nullptr;
  // A read-only open does not create a missing file, so taking a dump leaves the library as it
  // was. SQLite usually hands back a handle even when the open fails, hence the close on that path
  // too.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return dump + "(none)\n";
  }
  std::vector<std::string> tables;
  sqlite3_stmt* statement = nullptr;
  // The names are gathered before any table is read, sorted so that the order in which tables were
  // created does not show in the dump.
  sqlite3_prepare_v2(db, "select name from sqlite_master where type = 'table' order by name", -1, &statement, nullptr);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
  }
  sqlite3_finalize(statement);
  for (const auto& table : tables) {
    dump += "## " + table + "\n";
    const std::string query = "select * from \"" + table + "\" order by rowid";
    sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
      for (int column = 0; column < sqlite3_column_count(statement); ++column) {
        // SQLite gives a null pointer for a NULL column. It is written as "NULL", while an empty
        // text leaves nothing after the "=".
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        dump += std::string(sqlite3_column_name(statement, column)) + "=" + (text ? text : "NULL") + "|";
      }
      dump += "\n";
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return dump;
}

}  // namespace

// home_ is declared before simulator_, so the temporary HOME is in place before the simulator
// starts and outlives it.
ShelfStore::ShelfStore(std::vector<std::string> faults) : simulator_(withTls(std::move(faults))) {
  setenv("LUMENO_CA_FILE", simulator_.certificateFile().c_str(), 1);
  const std::u16string host = lumeno::utf8ToUtf16(simulator_.host());
  for (const char16_t* name : {u"XmlHost", u"BookImageHost", u"SerialImageHost"}) {
    lumeno::writeRegistryValue(lumeno::RegistryRoot::CurrentUser, u"Software\\Lumeno\\Store", name,
                               lumeno::RegistryValue::string(host));
  }
}

// Without this, a later test in the same process would inherit the path of this simulator's
// certificate.
ShelfStore::~ShelfStore() { unsetenv("LUMENO_CA_FILE"); }

std::string libraryDump() {
  std::string dump;
  for (auto name : {library_files::kBookshelfFile, library_files::kDownloadFile, library_files::kReadInfoFile}) {
    dump += dumpFile(library_files::libraryFolder() / lumeno::utf16ToUtf8(name));
  }
  return dump;
}

}  // namespace shelf::tests
