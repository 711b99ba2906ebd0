// What the simulator's tests share: one simulator for the suite (a gtest
// environment), requests through the project's HTTP client, and the last
// request-log entry.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>

#include "testing/store_simulator.h"
#include "webbit/webbit.h"

namespace lumeno::storesim::tests {

// The suite's simulator, started once over the build's fixture library.
testing::StoreSimulatorProcess& simulator();

struct Answer {
  bool connected = false;
  QuvoWebbitResponseType type = QuvoWebbitResponseNone;
  int32_t contentLength = 0;
  uint32_t errorCode = 0;
  std::string text;  // UTF-8 of a text reply
};

using Params = std::map<std::u16string, std::u16string>;

// One request through Webbit to `url`.
Answer fetch(const std::u16string& url, const Params& params = {}, bool post = false);
// Downloads a binary reply to `path`; true when saved whole.
bool download(const std::u16string& url, const std::filesystem::path& path, uint32_t* errorCode = nullptr);
// The simulator's last request-log entry.
nlohmann::json lastLogEntry(testing::StoreSimulatorProcess& server = simulator());

}  // namespace lumeno::storesim::tests
