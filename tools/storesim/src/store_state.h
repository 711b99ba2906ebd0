// The fixture the simulator serves and the store's state during one run.
//
// A fixture folder holds "store.json" (members, orders, book files, series,
// notes, catalogue tabs, sales) and the files it names: book packages under
// "books/", covers under "covers/", image-book pages under "ibook/" and the
// update server's files under "update/".  The JSON is read once at start;
// what the clients change (a note uploaded, a book bought) changes the
// in-memory copy only, so every run starts from the same fixture.
#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "storesim/xml_text.h"

namespace lumeno::storesim {

class StoreState {
 public:
  // Reads DIR/store.json; throws std::runtime_error naming what is wrong.
  explicit StoreState(std::filesystem::path fixtureFolder);

  const std::filesystem::path& folder() const { return folder_; }
  // A file below the fixture folder's `subfolder` named by an untrusted
  // relative path: every segment must be a plain name (no "..", no empty or
  // hidden segment), and the file must exist.
  std::optional<std::filesystem::path> fixtureFile(std::string_view subfolder, std::string_view relativePath) const;

  // Runs `use` with the state's JSON under the state's lock.
  template <typename Use>
  auto with(Use&& use) {
    std::lock_guard lock(mutex_);
    return use(document_);
  }

  // The member whose `member_num` is `memberNumber`, or null JSON.
  static const Json* findMember(const Json& document, std::string_view memberNumber);
  // A fresh decimal number for a record the clients create (notes, orders);
  // safe to call inside with().
  std::string nextNumber();

  // The program the fixture's update would put a stand-in over, which keeps
  // the update from being served (update_stand_ins.h).  Found once at load,
  // so that no request reads the manifest and the files it names again.
  const std::optional<std::string>& updateStandIn() const { return updateStandIn_; }

 private:
  std::filesystem::path folder_;
  std::mutex mutex_;
  Json document_;
  std::optional<std::string> updateStandIn_;
  std::atomic<long> counter_ = 90000;
};

}  // namespace lumeno::storesim
