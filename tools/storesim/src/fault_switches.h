// Fault switches: ways to make a store reply go wrong, so that clients can
// be tested against a misbehaving store.
//
// A switch names a fault, the routes it applies to ("*" every route, a
// group such as "shelf", one route such as "shelf.list", or one route's
// requests for one file such as "shelf.book_file@10000000501.bpub"), an optional
// value (milliseconds for "delay", "stall" and "endless", rows for
// "many_rows" and "foreign_preview", seconds for "retry_after") and an optional count of
// requests after which it turns itself off.  Switches are set at start
// (`--fault`) and at run time through the control route.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumeno::storesim {

enum class Fault {
  ErrorRow,              // "error_row": the store's error reply instead of the answer
  NotFound,              // "status_404"
  ServerError,           // "status_500"
  TooManyRequests,       // "status_429": the store asks for a later try
  RequestTimeout,        // "status_408": the store waited too long for the request
  HtmlPage,              // "html_page": 200 with an HTML page instead of XML
  NoContentType,         // "no_content_type": no usable type (an empty header)
  LowerCaseContentType,  // "lowercase_content_type": sent as "content-type"
  Chunked,               // "chunked": chunked transfer, no Content-Length
  Stall,                 // "stall": half the body, then silence for `value` ms
  Cut,                   // "cut": half the body, then the connection closes
  Delay,                 // "delay": `value` ms before the reply
  WrongBody,             // "wrong_body": another book file's bytes
  ManyRows,              // "many_rows": the first row repeated up to `value` rows (100,000)
  Endless,               // "endless": the reply, then a blank every `value` ms (1,000), never ending
  ForeignPreview,        // "foreign_preview": the first `value` rows (every row) preview on another host
  RetryAfter,            // "retry_after": a Retry-After header naming `value` seconds
};

std::string_view faultName(Fault fault);
std::optional<Fault> faultByName(std::string_view name);
// Every fault, in declaration order.
const std::vector<Fault>& allFaults();

struct FaultSetting {
  Fault fault;
  std::string route = "*";
  long value = 0;
  int remaining = -1;  // requests left; -1 without limit
};

// Reads "NAME[:ROUTE][=VALUE][*COUNT]", the start-up form.
std::optional<FaultSetting> parseFaultSetting(std::string_view text);

class FaultSwitches {
 public:
  void set(const FaultSetting& setting);
  void clear();
  // The faults that apply to one request of `route` for `path`; each
  // counted switch is used up by one request.
  std::vector<FaultSetting> take(std::string_view route, std::string_view path = {});

 private:
  std::mutex mutex_;
  std::vector<FaultSetting> settings_;
};

}  // namespace lumeno::storesim
