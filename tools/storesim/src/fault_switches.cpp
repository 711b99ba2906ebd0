// Fault switch names, parsing and matching; see fault_switches.h.
#include "fault_switches.h"

#include <algorithm>
#include <charconv>

namespace lumeno::storesim {
namespace {

// Translates fault switches between their text form and settings, and decides which of them apply
// to a request. One name table serves the lookups in both directions and the list of faults, so a
// fault missing from it can be neither parsed nor named. Settings live in a mutex-guarded list:
// set adds to it, and take copies out the matches and uses up their counts.
struct NamedFault {
  Fault fault;
  std::string_view name;
};

constexpr NamedFault kNames[] = {
    {Fault::ErrorRow, "error_row"},
    {Fault::NotFound, "status_404"},
    {Fault::ServerError, "status_500"},
    {Fault::TooManyRequests, "status_429"},
    {Fault::RequestTimeout, "status_408"},
    {Fault::HtmlPage, "html_page"},
    {Fault::NoContentType, "no_content_type"},
    {Fault::LowerCaseContentType, "lowercase_content_type"},
    {Fault::Chunked, "chunked"},
    {Fault::Stall, "stall"},
    {Fault::Cut, "cut"},
    {Fault::Delay, "delay"},
    {Fault::WrongBody, "wrong_body"},
    {Fault::ManyRows, "many_rows"},
    {Fault::Endless, "endless"},
    {Fault::ForeignPreview, "foreign_preview"},
    {Fault::RetryAfter, "retry_after"},
};

bool routeMatches(std::string_view selector, std::string_view route, std::string_view path) {
  // "ROUTE@FILE" selects only the requests of ROUTE for that file.
  if (const auto at = selector.find('@'); at != std::string_view::npos) {
    const std::string_view file = selector.substr(at + 1);
    const bool forFile =
        path.size() > file.size() && path.ends_with(file) && path[path.size() - file.size() - 1] == '/';
    return forFile && routeMatches(selector.substr(0, at), route, path);
  }
  if (selector == "*" || selector == route) return true;
  // A group name selects every route of the group.
  return route.size() > selector.size() && route.substr(0, selector.size()) == selector &&
         route[selector.size()] == '.';
}

template <typename Number>
bool readNumber(std::string_view text, Number& number) {
  // The end check refuses trailing characters, so "12x" is no number although from_chars reads 12
  // from it.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string_view faultName(Fault fault) {
  for (const auto& named : kNames) {
    if (named.fault == fault) return named.name;
  }
  return {};
}

std::optional<Fault> faultByName(std::string_view name) {
  for (const auto& named : kNames) {
    if (named.name == name) return named.fault;
  }
  return std::nullopt;
}

const std::vector<Fault>& allFaults() {
  static const std::vector<Fault> faults = [] {
    std::vector<Fault> list;
    for (const auto& named : kNames) list.push_back(named.fault);
    return list;
  }();
  return faults;
}

// Cuts the optional parts off from the right, so each step sees only what is left.
// "stall:shelf.list=500*2" gives count 2, then value 500, then route "shelf.list", and leaves
// "stall" as the name.
std::optional<FaultSetting> parseFaultSetting(std::string_view text) {
  FaultSetting setting{Fault::ErrorRow};
  // A star that ends the text is a route, not a count: "error_row:*" keeps its "*" and has no
  // limit, while "error_row:**3" has route "*" and count 3.
  if (const auto star = text.rfind('*'); star != std::string_view::npos && star + 1 < text.size()) {
    if (!readNumber(text.substr(star + 1), setting.remaining) || setting.remaining < 1) return std::nullopt;
    text = text.substr(0, star);
  }
  if (const auto equals = text.find('='); equals != std::string_view::npos) {
    if (!readNumber(text.substr(equals + 1), setting.value) || setting.value < 0) return std::nullopt;
    text = text.substr(0, equals);
  }
  if (const auto colon = text.find(':'); colon != std::string_view::npos) {
    setting.route = std::string(text.substr(colon + 1));
    if (setting.route.empty()) return std::nullopt;
    text = text.substr(0, colon);
  }
  const auto fault = faultByName(text);
  if (!fault) return std::nullopt;
  setting.fault = *fault;
  return setting;
}

void FaultSwitches::set(const FaultSetting& setting) {
  std::lock_guard lock(mutex_);
  // A switch set again for the same routes replaces the earlier one.
  std::erase_if(settings_,
                [&](const FaultSetting& old) { return old.fault == setting.fault && old.route == setting.route; });
  settings_.push_back(setting);
}

void FaultSwitches::clear() {
  std::lock_guard lock(mutex_);
  settings_.clear();
}

std::vector<FaultSetting> FaultSwitches::take(std::string_view route, std::string_view path) {
  std::lock_guard lock(mutex_);
  std::vector<FaultSetting> active;
  for (auto& setting : settings_) {
    if (!routeMatches(setting.route, route, path)) continue;
    active.push_back(setting);
    // The copy was made before this, so the caller sees the count including its own request. A
    // setting of -1 is never counted down and so survives the erase below.
    if (setting.remaining > 0) --setting.remaining;
  }
  std::erase_if(settings_, [](const FaultSetting& setting) { return setting.remaining == 0; });
  return active;
}

}  // namespace lumeno::storesim
