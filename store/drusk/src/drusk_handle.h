// The state behind one `DruskHandle`: the site's behaviour and reply reader,
// the log-in, and the tab and product lists of the last replies.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "catalogue_records.h"
#include "catalogue_requests.h"
#include "site_behavior.h"

struct DruskHandle {
  lumeno::drusk::CatalogueSite site;
  // Read without the lock by Drusk_isAdult, written under it.
  std::atomic<bool> loggedIn{false};
  std::atomic<bool> adult{false};
  std::u16string memberParameter;  // "member_num=<number>", empty before log-in
  int32_t currentTab = 0;
  // Whether `products` is the whole reply for currentTab; a download reads
  // the list first when it is not (also for tab 0 before any list).
  bool productsRead = false;
  std::vector<lumeno::drusk::CTabList> tabs;
  std::vector<lumeno::drusk::CProduct> products;
  // Recursive: a download for another tab reads that tab's products first
  // while holding it.
  std::recursive_mutex lock;
  // The HTTP client's error number of the last catalogue request, and the
  // HTTP status of the store's reply to it.
  uint32_t lastRequestError = 0;
  int32_t lastRequestStatus = 0;
  // Reached without the lock: Drusk_cancelDownloads and Drusk_cancelRequest
  // run while a download or a request holds it.
  lumeno::drusk::TransferCancel downloadCancel;
  lumeno::drusk::TransferCancel requestCancel;
};
