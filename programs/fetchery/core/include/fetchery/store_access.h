// The bulk downloader's hold on the store's catalogue: one `Drusk` handle
// while logged in, the catalogue's tabs as the window shows them (the
// maker's device tabs merged into one "W-618 전용"), the products of a tab
// (of both device tabs together when merged), and the download of one
// product.
//
// Tabs are addressed by their index in the store's list throughout; the
// shown strip maps each of its tabs to a store tab, so a click on a shown
// tab never fetches another store tab because device tabs were merged
// before it.  A download names the product by its download key and looks
// it up in the tab's fresh list, so a purchase that moved the list between
// showing and downloading cannot swap the book.
//
// Request threads list and the job thread downloads, one after the other;
// cancelRequest and cancelDownloads may come from any thread at any time.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "drusk/drusk.h"

namespace lumeno::fetchery {

inline constexpr int kMaxShownTabs = 5;
inline constexpr std::u16string_view kDeviceTabName = u"W-618 전용";

// What a book's download came to, by what the person can act on.
enum class DownloadOutcome {
  Saved,
  StoreUnreached,  // no answer: the network, the store's address or certificate
  StoreRefused,    // the store answered without the file
  StoreFailed,     // the store's server failed (an HTTP status of 500 and up)
  StoreBusy,       // the store asked for a later try (408, 429): it may well pass then
  NotWritten,      // the file could not be written: a full disk, no folder, no right
  Cancelled,
};

// Why a store request came to nothing: the HTTP client's error number (0
// when the store answered) and the HTTP status of the store's reply (0 when
// none came).
struct RequestFailure {
  uint32_t error = 0;
  int32_t status = 0;
};

// What a failed store request (a download, a list, the log-in) came to, by
// its failure (Drusk_getLastRequestError, Drusk_getLastRequestStatus).
DownloadOutcome FailureOutcome(const RequestFailure& failure);

class StoreAccess {
 public:
  StoreAccess() = default;
  ~StoreAccess();
  StoreAccess(const StoreAccess&) = delete;
  StoreAccess& operator=(const StoreAccess&) = delete;

  // Logs in anew (an earlier log-in is ended first); true when logged in.
  // `failure` (may be null) receives why the log-in's request came to
  // nothing (all zero when the store answered, refusing or not).
  // With a ticket, the log-in is not sent once that ticket was cancelled.
  bool login(const std::u16string& site, const std::u16string& userId, const std::u16string& password,
             RequestFailure* failure = nullptr, std::optional<uint64_t> ticket = std::nullopt);
  void logout();
  bool loggedIn() const;
  bool isAdult();

  // Reads the tab names once per log-in; the number of shown tabs, 0 when
  // not logged in.  `failure` (may be null) receives why the store's tab
  // list did not come (all zero when it came or was not asked for).
  int tabCount(RequestFailure* failure = nullptr);
  // The shown tabs read so far, without asking the store.
  int shownTabCount() const;
  std::u16string tabName(int shown) const;
  // The store tab behind shown tab `shown`; -1 when there is none.
  int storeTab(int shown) const;
  // The shown tab of store tab `tab` (a device tab: the merged one); -1.
  int shownTab(int tab) const;
  bool isDeviceTab(int tab) const;
  // The first or second device tab's store index; -1 when there is none.
  int deviceTab(int which) const;

  // The product count of store tab `tab` (both device tabs when merged):
  // 0 when not logged in, -1 for a tab outside the store's list.  `failure`
  // (may be null) receives why a list did not come (all zero when every
  // list came).  With a ticket, a list is not asked for once that ticket
  // was cancelled.
  int productCount(int tab, bool merge, RequestFailure* failure = nullptr,
                   std::optional<uint64_t> ticket = std::nullopt);
  // Fills records with the tab's products; the count written, -1 for a bad
  // tab or when capacity is short.  A single tab's list counted last is not
  // fetched again.
  int productList(int tab, DruskProductRecord* records, int capacity, bool merge);
  // As productList, but fills as many of the tab's first products as
  // capacity holds instead of refusing a short capacity.
  int firstProducts(int tab, DruskProductRecord* records, int capacity, bool merge);

  // Downloads the product of `record` (its tab, found by its download key
  // in that tab's list read anew) into folder.  Refused when not logged in
  // or when the product is no longer listed.
  DownloadOutcome download(const DruskProductRecord& record, const std::u16string& folder,
                           DruskProgressCallback progress);
  // A request's claim on the store, taken as the request starts.
  uint64_t requestTicket() const { return cancels_.load(); }
  // Ends the store requests of every ticket taken so far (any thread): a
  // call waiting for one answers soon as on a network failure.  A log-in
  // under way is ended too.
  void cancelRequest();
  // The seconds until a request the store asked to wait for is sent again
  // (a log-in's included); 0 when none waits.  From any thread.
  int retryWaitSeconds();
  // Cancels the download running now and refuses later ones (any thread),
  // until resumeDownloads.
  void cancelDownloads();
  void resumeDownloads();

 private:
  int productCountLocked(int tab, bool merge, RequestFailure* failure, std::optional<uint64_t> ticket);
  // productList (whole) or firstProducts.
  int readProducts(int tab, DruskProductRecord* records, int capacity, bool merge, bool whole);

  // Held for every store call (several are network exchanges).
  mutable std::mutex mutex_;
  // Held for the shown tabs alone, which the window reads while a request
  // holds mutex_; written with both held.
  mutable std::mutex tabsMutex_;
  // Held while the handle is swapped out and while another thread cancels
  // on it, so a cancel never reaches a freed handle.
  std::mutex handleMutex_;
  std::atomic<uint64_t> cancels_{0};
  std::atomic<DruskHandle*> handle_{nullptr};
  // The handle of a log-in under way, reached like handle_ under
  // handleMutex_ so a cancel and the wait's count reach the log-in too.
  DruskHandle* loggingIn_ = nullptr;
  int storeTabCount_ = 0;
  int currentTab_ = 0;
  // The store tab whose list the handle holds, read whole; -1 for none.
  int listedTab_ = -1;
  int shownTabCount_ = 0;
  std::array<std::u16string, kMaxShownTabs> tabNames_;
  std::array<int, kMaxShownTabs> storeTabs_{};
  std::array<int, 2> deviceTabs_{-1, -1};
};

}  // namespace lumeno::fetchery
