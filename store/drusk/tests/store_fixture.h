// The store the client's tests talk to: the store simulator over HTTPS with
// a small catalogue of its own (long texts, a serial, an empty tab, two
// owned book files and one product that is not owned), in a temporary HOME
// whose catalogue host setting points at it.  Also a canned HTTPS store for
// replies the simulator does not make, and a handle owner.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "drusk/drusk.h"
#include "testing/loopback_server.h"
#include "testing/scratch.h"
#include "testing/store_simulator.h"

namespace lumeno::drusk::tests {

// The catalogue's texts that tests check.
inline constexpr int32_t kTabCount = 3;  // "전체", "연재", "빈 탭"
inline constexpr size_t kFirstBookSize = 300 * 1024 + 17;
inline constexpr size_t kEpisodeSize = 4099;
std::u16string longTitle();   // 100 characters
std::u16string longAuthor();  // 120 characters

// Deterministic bytes of a book file.
std::string bookBytes(size_t size, char seed);

// Points the trusted certificate and the catalogue host setting at a server
// for the object's lifetime (inside a temporary HOME).
class StoreSettings {
 public:
  StoreSettings(const std::filesystem::path& certificate, const std::string& host);
  ~StoreSettings();
  StoreSettings(const StoreSettings&) = delete;
  StoreSettings& operator=(const StoreSettings&) = delete;

 private:
  testing::TemporaryHome home_;
};

class CatalogueStore {
 public:
  explicit CatalogueStore(std::vector<std::string> faults = {}, size_t firstBookSize = kFirstBookSize);

  testing::StoreSimulatorProcess& simulator() { return simulator_; }
  // Route names of the requests served so far, in order.
  std::vector<std::string> routesServed() const { return simulator_.routesServed(); }

 private:
  testing::ScratchFolder fixture_;
  testing::StoreSimulatorProcess simulator_;
  StoreSettings settings_;
};

// An HTTPS server answering canned replies; the catalogue host points at it.
class CannedStore {
 public:
  CannedStore();
  testing::LoopbackServer& server() { return *server_; }
  // Serves the routes registered so far and points the settings at them.
  void start();
  std::string url(std::string_view pathAndQuery) const { return server_->url(pathAndQuery); }

 private:
  testing::ScratchFolder certificates_;
  testing::TestCertificate certificate_;
  std::unique_ptr<testing::LoopbackServer> server_;
  std::unique_ptr<StoreSettings> settings_;
};

// Owns a handle for a test.
class Handle {
 public:
  explicit Handle(const char16_t* site = u"vantiro") : handle_(Drusk_new(site)) {}
  ~Handle() { Drusk_free(&handle_); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  operator DruskHandle*() const { return handle_; }

 private:
  DruskHandle* handle_;
};

// The text of a record field up to its terminator.
template <size_t width>
std::u16string fieldText(const char16_t (&field)[width]) {
  size_t length = 0;
  while (length < width && field[length]) ++length;
  return std::u16string(field, length);
}

}  // namespace lumeno::drusk::tests
