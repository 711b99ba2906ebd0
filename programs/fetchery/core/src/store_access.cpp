// The catalogue as the bulk downloader shows it (see store_access.h).
#include "fetchery/store_access.h"

#include <algorithm>

#include "fetchery/product_entry.h"
#include "platform/text.h"
#include "webbit/webbit.h"

namespace lumeno::fetchery {
namespace {

// Why the handle's last request came to nothing; all zero when it came.
RequestFailure lastFailure(DruskHandle* handle) {
  const RequestFailure failure{Drusk_getLastRequestError(handle), Drusk_getLastRequestStatus(handle)};
  return failure.error == 0 && failure.status == 200 ? RequestFailure{} : failure;
}

}  // namespace

StoreAccess::~StoreAccess() { logout(); }

bool StoreAccess::login(const std::u16string& site, const std::u16string& userId, const std::u16string& password,
                        RequestFailure* failure, std::optional<uint64_t> ticket) {
  if (failure) *failure = {};
  logout();
  std::lock_guard lock(mutex_);
  DruskHandle* handle = Drusk_new(site.c_str());
  if (!handle) return false;
  // Published before the ticket is looked at, so a cancel either is seen
  // here or reaches the log-in's requests.
  bool cancelled = false;
  {
    std::lock_guard swap(handleMutex_);
    loggingIn_ = handle;
    cancelled = ticket && *ticket != cancels_;
  }
  const bool loggedIn = !cancelled && Drusk_login(handle, userId.c_str(), password.c_str());
  {
    std::lock_guard swap(handleMutex_);
    loggingIn_ = nullptr;
  }
  if (!loggedIn) {
    if (failure) *failure = cancelled ? RequestFailure{QUVOWEBBIT_ERROR_OPERATION_CANCELLED, 0} : lastFailure(handle);
    Drusk_free(&handle);
    return false;
  }
  handle_ = handle;
  return true;
}

// The tabs go with the log-in: the next one reads them again, as its
// member's catalogue may differ.
void StoreAccess::logout() {
  std::lock_guard lock(mutex_);
  DruskHandle* handle = nullptr;
  {
    std::lock_guard swap(handleMutex_);
    handle = handle_.exchange(nullptr);
  }
  Drusk_free(&handle);
  std::lock_guard tabs(tabsMutex_);
  storeTabCount_ = 0;
  listedTab_ = -1;
  shownTabCount_ = 0;
  deviceTabs_ = {-1, -1};
  for (auto& name : tabNames_) name.clear();
}

bool StoreAccess::loggedIn() const { return handle_.load() != nullptr; }

bool StoreAccess::isAdult() {
  std::lock_guard lock(handleMutex_);
  return Drusk_isAdult(handle_);
}

int StoreAccess::tabCount(RequestFailure* failure) {
  if (failure) *failure = {};
  std::lock_guard lock(mutex_);
  DruskHandle* handle = handle_;
  if (!handle) return 0;
  if (shownTabCount() > 0) return shownTabCount();
  const int storeTabCount = Drusk_getTabControlCount(handle);
  if (storeTabCount == 0 && failure) *failure = lastFailure(handle);
  std::lock_guard tabs(tabsMutex_);
  storeTabCount_ = storeTabCount;
  deviceTabs_ = {-1, -1};
  int devices = 0;
  for (int tab = 0; tab < kMaxShownTabs && tab < storeTabCount_; ++tab) {
    const int32_t length = Drusk_getTabControlName(handle, tab, nullptr, 0);
    if (length < 0) continue;
    std::u16string name(static_cast<size_t>(length) + 1, u'\0');
    Drusk_getTabControlName(handle, tab, name.data(), length + 1);
    name.resize(static_cast<size_t>(length));
    const bool device = startsWithIgnoreCase(name, u"W-618");
    if (device) {
      name = kDeviceTabName;
      if (devices < 2) deviceTabs_[devices++] = tab;
    }
    // A name equal to the one before (two neighbouring device tabs) shows once.
    if (shownTabCount_ > 0 && tabNames_[shownTabCount_ - 1] == name) continue;
    tabNames_[shownTabCount_] = name;
    storeTabs_[shownTabCount_] = tab;
    ++shownTabCount_;
  }
  return shownTabCount_;
}

int StoreAccess::shownTabCount() const {
  std::lock_guard lock(tabsMutex_);
  return handle_.load() ? shownTabCount_ : 0;
}

std::u16string StoreAccess::tabName(int shown) const {
  std::lock_guard lock(tabsMutex_);
  return shown >= 0 && shown < shownTabCount_ ? tabNames_[shown] : std::u16string();
}

int StoreAccess::storeTab(int shown) const {
  std::lock_guard lock(tabsMutex_);
  return shown >= 0 && shown < shownTabCount_ ? storeTabs_[shown] : -1;
}

int StoreAccess::shownTab(int tab) const {
  const bool device = isDeviceTab(tab);
  std::lock_guard lock(tabsMutex_);
  for (int shown = 0; shown < shownTabCount_; ++shown)
    if (storeTabs_[shown] == tab || (device && tabNames_[shown] == kDeviceTabName)) return shown;
  return -1;
}

bool StoreAccess::isDeviceTab(int tab) const {
  std::lock_guard lock(tabsMutex_);
  return tab >= 0 && (tab == deviceTabs_[0] || tab == deviceTabs_[1]);
}

int StoreAccess::deviceTab(int which) const {
  std::lock_guard lock(tabsMutex_);
  return which == 0 || which == 1 ? deviceTabs_[which] : -1;
}

int StoreAccess::productCountLocked(int tab, bool merge, RequestFailure* failure, std::optional<uint64_t> ticket) {
  if (failure) *failure = {};
  DruskHandle* handle = handle_;
  if (!handle) return 0;
  if (tab < 0 || tab >= storeTabCount_) return -1;
  currentTab_ = tab;
  const bool device = tab == deviceTabs_[0] || tab == deviceTabs_[1];
  auto countOf = [&](int listed) {
    const bool firstFailure = failure && failure->error == 0 && failure->status == 0;
    if (ticket && *ticket != cancels_) {
      if (firstFailure) *failure = {QUVOWEBBIT_ERROR_OPERATION_CANCELLED, 0};
      return 0;
    }
    const int count = Drusk_getProductCount(handle, listed);
    const RequestFailure listFailure = lastFailure(handle);
    listedTab_ = listFailure.error == 0 && listFailure.status == 0 ? listed : -1;
    if (firstFailure) *failure = listFailure;
    return count;
  };
  if (!merge || !device) return countOf(tab);
  int count = 0;
  for (int deviceTab : deviceTabs_)
    if (deviceTab >= 0) count += countOf(deviceTab);
  return count;
}

int StoreAccess::productCount(int tab, bool merge, RequestFailure* failure, std::optional<uint64_t> ticket) {
  std::lock_guard lock(mutex_);
  return productCountLocked(tab, merge, failure, ticket);
}

int StoreAccess::productList(int tab, DruskProductRecord* records, int capacity, bool merge) {
  return readProducts(tab, records, capacity, merge, true);
}

int StoreAccess::firstProducts(int tab, DruskProductRecord* records, int capacity, bool merge) {
  return readProducts(tab, records, capacity, merge, false);
}

int StoreAccess::readProducts(int tab, DruskProductRecord* records, int capacity, bool merge, bool whole) {
  std::lock_guard lock(mutex_);
  DruskHandle* handle = handle_;
  if (!handle) return 0;
  if (tab < 0 || tab >= storeTabCount_ || !records || capacity < 0) return -1;
  auto take = [&](DruskProductRecord* at, int room) {
    return whole ? Drusk_getProductList(handle, at, room) : Drusk_getFirstProducts(handle, at, room);
  };
  const bool device = tab == deviceTabs_[0] || tab == deviceTabs_[1];
  if (merge && device) {
    currentTab_ = tab;
    int written = 0;
    for (int deviceTab : deviceTabs_) {
      if (deviceTab < 0) continue;
      const int count = Drusk_getProductCount(handle, deviceTab);
      listedTab_ = -1;
      if (count <= 0) continue;
      if (whole && count > capacity - written) return -1;
      written += take(records + written, capacity - written);
    }
    return written;
  }
  // The tab's list just counted is the one the store client holds: it is
  // not fetched a second time.
  if (tab == listedTab_) {
    currentTab_ = tab;
    return take(records, capacity);
  }
  const int count = productCountLocked(tab, false, nullptr, std::nullopt);
  if (count < 0 || (whole && capacity < count)) return -1;
  return count == 0 ? 0 : take(records, capacity);
}

// The client's file errors are the system's numbers, all below the network
// client's own (12000 and up).
DownloadOutcome FailureOutcome(const RequestFailure& failure) {
  const auto [error, status] = failure;
  // A server error is the store's own failure, and a store that asks for a
  // later try (too many requests, a request it waited too long for) is
  // busy: neither refused the book, and either may well pass.
  if (error == 0) {
    if (status >= 500) return DownloadOutcome::StoreFailed;
    if (status == 408 || status == 429) return DownloadOutcome::StoreBusy;
    return DownloadOutcome::StoreRefused;
  }
  if (error == QUVOWEBBIT_ERROR_OPERATION_CANCELLED) return DownloadOutcome::Cancelled;
  if (error < 12000) return DownloadOutcome::NotWritten;
  return DownloadOutcome::StoreUnreached;
}

DownloadOutcome StoreAccess::download(const DruskProductRecord& record, const std::u16string& folder,
                                      DruskProgressCallback progress) {
  std::lock_guard lock(mutex_);
  DruskHandle* handle = handle_;
  const int tab = record.tabIndex;
  if (!handle || tab < 0 || tab >= storeTabCount_) return DownloadOutcome::StoreRefused;
  currentTab_ = tab;
  const int count = Drusk_getProductCount(handle, tab);
  listedTab_ = -1;
  if (count <= 0) return FailureOutcome(lastFailure(handle));
  std::vector<DruskProductRecord> products(static_cast<size_t>(count));
  if (Drusk_getProductList(handle, products.data(), count) != count) return DownloadOutcome::StoreRefused;
  const std::u16string key = downloadKey(record);
  for (int index = 0; index < count; ++index) {
    if (downloadKey(products[static_cast<size_t>(index)]) != key) continue;
    if (Drusk_download(handle, tab, index, folder.c_str(), progress)) return DownloadOutcome::Saved;
    return FailureOutcome(lastFailure(handle));
  }
  return DownloadOutcome::StoreRefused;
}

// The ticket moves on before the store's own cancel, so a request between
// its ticket check and its call is still ended by the latter.
void StoreAccess::cancelRequest() {
  ++cancels_;
  std::lock_guard lock(handleMutex_);
  Drusk_cancelRequest(handle_.load());
  Drusk_cancelRequest(loggingIn_);
}

int StoreAccess::retryWaitSeconds() {
  std::lock_guard lock(handleMutex_);
  return std::max(Drusk_getRetryWait(handle_.load()), Drusk_getRetryWait(loggingIn_));
}

// The handle is only freed by logout, which the window never calls while a
// job runs; the atomic read keeps this call free of the lock a running
// download holds.
void StoreAccess::cancelDownloads() { Drusk_cancelDownloads(handle_.load(), true); }

void StoreAccess::resumeDownloads() { Drusk_cancelDownloads(handle_.load(), false); }

}  // namespace lumeno::fetchery
