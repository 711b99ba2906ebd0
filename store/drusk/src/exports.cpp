// The flat C interface of libDrusk.  Each export checks its handle, takes
// the handle's lock for its whole run (argument checks included, so a list
// cannot change between the check and its use) and lets no exception out.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>

#include "catalogue_requests.h"
#include "drusk/drusk.h"
#include "drusk_handle.h"
#include "platform/export_boundary.h"
#include "platform/paths.h"

using lumeno::guarded;
using namespace lumeno::drusk;

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Serves the catalogue in stages that lean on one another: a log-in stores the member parameter,
// the tab list fills `tabs`, a product read fills `products` for one tab, and the list and
// download exports work from those vectors. The site's behaviour supplies the names and URLs of
// each request, its reader turns the reply into records, and `catalogueRequest` sits between them.
// Callers address tabs and products by index into the handle's current lists, so a new read gives
// old indices a new meaning.
bool loggedIn(const DruskHandle* handle) { return handle && handle->loggedIn.load(); }

// A catalogue request of the call holding `ticket` (taken as the export
// began, before it waited for the lock, so Drusk_cancelRequest also ends a
// call still waiting); its failure is kept for Drusk_getLastRequestError.
std::optional<std::u16string> catalogueRequest(DruskHandle& handle, uint64_t ticket, std::u16string_view url,
                                               std::u16string_view method, std::u16string_view charset,
                                               const RequestParameters& parameters) {
  // Error and status are overwritten after a success too, so the getters describe the latest
  // request and not the latest failure.
  TextReply reply = textRequest(url, method, charset, parameters, handle.requestCancel, ticket);
  handle.lastRequestError = reply.error;
  handle.lastRequestStatus = reply.status;
  return std::move(reply.text);
}

std::u16string charsetOf(const IBehavior& behavior) {
  std::u16string charset;
  behavior.getCharset(charset);
  return charset;
}

// The member number as the parameter `name` (the member parameter itself
// when name is empty).
std::pair<std::u16string, std::u16string> memberAs(const DruskHandle& handle, const std::u16string& name) {
  // With "member_num=17" held, the name "user_num" gives {user_num, 17}, and an empty name gives
  // {member_num, 17}.
  auto [memberName, number] = splitParameter(handle.memberParameter);
  return {name.empty() ? memberName : name, number};
}

// The caller passes the ticket in because it has to be drawn before this lock is waited for.
// Drusk_download calls this with the lock already held, which the recursive mutex allows.
int32_t readProductCount(DruskHandle& handle, int32_t tab, uint64_t ticket) {
  Lock lock(handle.lock);
  // A bad index returns before anything changes, so the current tab and its products stay as they
  // were.
  if (tab < 0 || static_cast<size_t>(tab) >= handle.tabs.size()) return 0;
  // The tab becomes current even if the request then fails; productsRead is false in that case, so
  // a later download of this tab reads the list again.
  handle.currentTab = tab;
  std::u16string method;
  handle.site.behavior->getProductListMethod(method);
  const auto reply = catalogueRequest(handle, ticket, handle.tabs[tab].listUrl, method, charsetOf(*handle.site.behavior),
                                      {memberAs(handle, u"")});
  handle.products.clear();
  // A failed request must not leave the previous tab's products standing
  // under the new current tab: a download would pair them with this tab's
  // download service.
  handle.productsRead = reply && handle.site.reader->readProductList(*reply, handle.products);
  // Zero stands for a failed request, a refused reply and an empty list alike.
  return handle.productsRead ? static_cast<int32_t>(handle.products.size()) : 0;
}

// Copies text into a field of `width` characters, at most maxCharacters of
// it, always terminated.
template <size_t width>
void fillField(char16_t (&field)[width], const std::u16string& text, size_t maxCharacters = width - 1) {
  // A text of 20 characters in a field of 16 is cut to 15, and one zero follows. A text of 5
  // leaves 11 zeros, so nothing the caller's record held before shows behind it. maxCharacters
  // must stay below width, or no room is left for the terminator.
  const size_t length = std::min(text.size(), maxCharacters);
  std::memcpy(field, text.data(), length * sizeof(char16_t));
  std::memset(field + length, 0, (width - length) * sizeof(char16_t));
}

void fillRecord(DruskProductRecord& record, const CProduct& product, int32_t tab, int32_t listIndex) {
  fillField(record.bookNum, product.bookNumber);
  fillField(record.splitNum, product.volume);
  fillField(record.fileType, product.fileType);
  fillField(record.title, product.title);
  fillField(record.subtitle, product.subtitle);
  fillField(record.name, product.name);
  fillField(record.author, product.author, 100);
  fillField(record.publisher, product.publisher, 100);
  fillField(record.orderTime, product.orderTime);
  record.serialCount = product.serialCount;
  // These two numbers are the tab and index that Drusk_download takes for this product.
  record.tabIndex = tab;
  record.listIndex = listIndex;
}

// The caller holds the lock and has checked that count exceeds neither the product list nor the
// room in records.
void fillRecords(const DruskHandle& handle, DruskProductRecord* records, int32_t count) {
  for (int32_t i = 0; i < count; ++i) fillRecord(records[i], handle.products[i], handle.currentTab, i);
}

// Asks the tab's download service for the book file's address.
std::optional<std::u16string> bookFileUrl(DruskHandle& handle, uint64_t ticket, const CTabList& tab,
                                          const CProduct& product) {
  const IBehavior& behavior = *handle.site.behavior;
  std::u16string downloadParameter, userKey, bookKey;
  behavior.getDownloadParameter(downloadParameter);
  behavior.getUserKey(userKey);
  behavior.getBookKey(bookKey);
  // The download service gets the member number under the behaviour's user key, not under the name
  // the log-in stored, together with the product's download key.
  const auto reply = catalogueRequest(handle, ticket, withParameter(tab.downloadUrl, downloadParameter), tab.downloadMethod,
                                      charsetOf(behavior), {memberAs(handle, userKey), {bookKey, product.downloadKey}});
  std::u16string fileUrl;
  if (!reply || !handle.site.reader->readDownloadReply(*reply, fileUrl)) return std::nullopt;
  return fileUrl;
}

}  // namespace

// A null site is read as an empty name, which still yields a handle, but one whose log-ins fail.
// The caller owns the handle until Drusk_free.
LUMENO_API DruskHandle* Drusk_new(const char16_t* site) {
  return guarded<DruskHandle*>(nullptr, [&] {
    auto handle = std::make_unique<DruskHandle>();
    handle->site = makeCatalogueSite(site ? std::u16string_view(site) : std::u16string_view());
    return handle.release();
  });
}

// Clears the caller's pointer before anything is destroyed, so a second call through the same
// variable finds null and does nothing.
LUMENO_API void Drusk_free(DruskHandle** handle) {
  if (!handle) return;
  DruskHandle* owned = *handle;
  *handle = nullptr;
  if (!owned) return;
  guarded([&] {
    {
      Lock lock(owned->lock);
      owned->tabs.clear();
      owned->products.clear();
    }
    // The inner block has released the lock by now. The mutex is a member of the handle, so a
    // guard still alive here would unlock freed memory.
    delete owned;
  });
}

LUMENO_API bool Drusk_login(DruskHandle* handle, const char16_t* userId, const char16_t* password) {
  if (!handle) return false;
  return guarded(false, [&] {
    const uint64_t ticket = handle->requestCancel.ticket();
    Lock lock(handle->lock);
    const IBehavior& behavior = *handle->site.behavior;
    std::u16string url, method, siteParameter, idKey, passwordKey;
    behavior.getLoginRequest(url, method);
    behavior.getSiteParameter(siteParameter);
    behavior.getIdKey(idKey);
    behavior.getPasswordKey(passwordKey);
    const auto reply = catalogueRequest(*handle, ticket, withParameter(url, siteParameter), method, charsetOf(behavior),
                                        {{idKey, userId ? userId : u""}, {passwordKey, password ? password : u""}});
    std::u16string memberParameter;
    bool adult = false;
    // The reply is read into locals, so a failed attempt leaves an earlier log-in and its member
    // number in force.
    if (!reply || !handle->site.reader->readLoginReply(*reply, memberParameter, adult)) return false;
    handle->memberParameter = std::move(memberParameter);
    handle->adult = adult;
    // Set after `adult`, so a reader without the lock that sees the first log-in also sees its
    // adult answer.
    handle->loggedIn = true;
    return true;
  });
}

LUMENO_API bool Drusk_isAdult(DruskHandle* handle) { return loggedIn(handle) && handle->adult.load(); }

LUMENO_API int32_t Drusk_getTabControlCount(DruskHandle* handle) {
  if (!loggedIn(handle)) return 0;
  return guarded<int32_t>(0, [&] {
    const uint64_t ticket = handle->requestCancel.ticket();
    Lock lock(handle->lock);
    const IBehavior& behavior = *handle->site.behavior;
    std::u16string url, method, parameter;
    behavior.getTabListRequest(url, method);
    behavior.getTabListParameter(parameter);
    const auto reply = catalogueRequest(*handle, ticket, withParameter(url, parameter), method, charsetOf(behavior), {});
    if (!reply) return 0;
    // Cleared only once a reply has come, because readTabList appends; a failed request keeps the
    // earlier tabs.
    handle->tabs.clear();
    if (!handle->site.reader->readTabList(*reply, handle->tabs)) return 0;
    // Later requests send the member number to these addresses, so a tab whose list or download
    // address is off the tab list's own host is dropped. An empty download address does not drop
    // the tab. Indices count the tabs that remain.
    std::erase_if(handle->tabs, [&](const CTabList& tab) {
      return !onStoreHost(tab.listUrl, url) || (!tab.downloadUrl.empty() && !onStoreHost(tab.downloadUrl, url));
    });
    return static_cast<int32_t>(handle->tabs.size());
  });
}

LUMENO_API int32_t Drusk_getTabControlName(DruskHandle* handle, int32_t index, char16_t* buffer, int32_t size) {
  if (!loggedIn(handle)) return 0;
  return guarded<int32_t>(-1, [&] {
    Lock lock(handle->lock);
    if (index < 0 || static_cast<size_t>(index) >= handle->tabs.size()) return -1;
    const std::u16string& name = handle->tabs[index].name;
    const auto length = static_cast<int32_t>(name.size());
    // The length returned leaves out the terminator, so the buffer needs one character more. A
    // name of 4 is copied at size 5; at size 4 the buffer is untouched and 4 is still returned.
    if (buffer && size > length) std::memcpy(buffer, name.c_str(), (name.size() + 1) * sizeof(char16_t));
    return length;
  });
}

LUMENO_API int32_t Drusk_getProductCount(DruskHandle* handle, int32_t tab) {
  if (!loggedIn(handle)) return 0;
  // The ticket is drawn while the arguments are evaluated, before readProductCount waits for the
  // lock.
  return guarded<int32_t>(0, [&] { return readProductCount(*handle, tab, handle->requestCancel.ticket()); });
}

LUMENO_API int32_t Drusk_getProductList(DruskHandle* handle, DruskProductRecord* records, int32_t capacity) {
  if (!loggedIn(handle)) return 0;
  return guarded<int32_t>(-1, [&] {
    Lock lock(handle->lock);
    const auto count = static_cast<int32_t>(handle->products.size());
    // All or nothing: 5 products with a capacity of 4 give -1 and write no record. A null
    // `records` with enough capacity just returns the count.
    if (capacity < count) return -1;
    if (records) fillRecords(*handle, records, count);
    return count;
  });
}

LUMENO_API int32_t Drusk_getFirstProducts(DruskHandle* handle, DruskProductRecord* records, int32_t capacity) {
  if (!loggedIn(handle)) return 0;
  return guarded<int32_t>(-1, [&] {
    Lock lock(handle->lock);
    if (capacity < 0 || (!records && capacity > 0)) return -1;
    // Unlike Drusk_getProductList, a short capacity is no error here: 5 products with a capacity
    // of 3 fill the first 3 records.
    const int32_t count = std::min(static_cast<int32_t>(handle->products.size()), capacity);
    fillRecords(*handle, records, count);
    return count;
  });
}

LUMENO_API bool Drusk_download(DruskHandle* handle, int32_t tab, int32_t index, const char16_t* folder,
                               DruskProgressCallback progress) {
  if (!loggedIn(handle) || !folder) return false;
  return guarded(false, [&] {
    const uint64_t ticket = handle->requestCancel.ticket();
    Lock lock(handle->lock);
    // Checked after the lock is taken, so a download that was queued behind another one also ends
    // here when downloads are cancelled.
    if (handle->downloadCancel.cancelled()) return false;
    if (tab < 0 || static_cast<size_t>(tab) >= handle->tabs.size()) return false;
    // A complete list of the same tab is reused, so the index means what the caller last saw. The
    // index is checked only afterwards, since this read may replace the products.
    if ((tab != handle->currentTab || !handle->productsRead) && readProductCount(*handle, tab, ticket) == 0) return false;
    if (index < 0 || static_cast<size_t>(index) >= handle->products.size()) return false;
    const auto fileUrl = bookFileUrl(*handle, ticket, handle->tabs[tab], handle->products[index]);
    if (!fileUrl) return false;
    // Only the address's last segment names the file: a name that could
    // climb out of the folder or hide a separator is refused.
    const auto fileName = lumeno::fileNameFromUrl(*fileUrl);
    if (!fileName) return false;
    // The lock stays held for the whole transfer, so exports that need it wait until the book is
    // saved or the transfer ends.
    return saveBookFile(*fileUrl, lumeno::joinPath(folder, *fileName), progress, handle->downloadCancel,
                        handle->lastRequestError, handle->lastRequestStatus);
  });
}

LUMENO_API void Drusk_cancelDownloads(DruskHandle* handle, bool cancel) {
  if (!handle) return;
  guarded([&] { handle->downloadCancel.set(cancel); });
}

LUMENO_API uint32_t Drusk_getLastRequestError(DruskHandle* handle) {
  if (!handle) return 0;
  return guarded<uint32_t>(0, [&] {
    // Waits for a running call to finish, so the number belongs to a completed request or
    // download.
    Lock lock(handle->lock);
    return handle->lastRequestError;
  });
}

LUMENO_API int32_t Drusk_getLastRequestStatus(DruskHandle* handle) {
  if (!handle) return 0;
  return guarded<int32_t>(0, [&] {
    Lock lock(handle->lock);
    return handle->lastRequestStatus;
  });
}

LUMENO_API void Drusk_cancelRequest(DruskHandle* handle) {
  if (!handle) return;
  guarded([&] { handle->requestCancel.cancelTickets(); });
}

LUMENO_API int32_t Drusk_getRetryWait(DruskHandle* handle) {
  if (!handle) return 0;
  return guarded<int32_t>(0, [&] {
    // Taken without the lock, so it can be asked while the request that is pausing still holds it.
    // The longer of the two pauses counts.
    const auto left = std::max(handle->requestCancel.pauseLeft(), handle->downloadCancel.pauseLeft());
    // Rounded up: 1200 ms left gives 2, and even 1 ms gives 1, so zero is not reported while a
    // pause still runs.
    return static_cast<int32_t>(std::chrono::ceil<std::chrono::seconds>(left).count());
  });
}
