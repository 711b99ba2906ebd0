// Stand-ins for libPreparo.so and libParvoUpdate.so in the launcher's tests,
// built from this one file into both names (STUB_PREPARO or STUB_PARVO).
// What they answer comes from "stub-update.ini" in the program folder (the
// staging folder's parent), section [stub]:
//   preparo = unreachable | unchanged | changed | failing
//   delay = MS           Preparo_new waits that long, as a slow server makes it
//   parvo   = unreachable | unchanged | changed
//   files = N            files to update (default 2)
//   fail = I             file I fails to install (default none)
//   afterService = 1     an installed file waits for the after-service
//   stall = 1            every file waits until ParvoUpdate_stop (the progress
//                        function's answer is ignored, as the library does)
//   notice = ADDRESS     the manifest's notice address
//   size = BYTES         each file's size in the progress reports (100000)
// Each install is appended to "stub-installed.txt" in the program folder.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

namespace {

struct Scenario {
  std::filesystem::path programFolder;
  std::map<std::string, std::string> values;

  std::string get(const std::string& key, const std::string& fallback = "") const {
    auto found = values.find(key);
    return found == values.end() ? fallback : found->second;
  }
  int number(const std::string& key, int fallback) const {
    const std::string text = get(key);
    return text.empty() ? fallback : std::stoi(text);
  }
};

std::string narrow(const char16_t* text) {
  std::string out;
  for (; text && *text; ++text) out += static_cast<char>(*text);  // the test folders are ASCII
  return out;
}

Scenario readScenario(const char16_t* stagingFolder) {
  Scenario scenario;
  scenario.programFolder = std::filesystem::path(narrow(stagingFolder)).parent_path();
  std::ifstream file(scenario.programFolder / "stub-update.ini");
  std::string line;
  while (std::getline(file, line)) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    auto trim = [](std::string text) {
      text.erase(0, text.find_first_not_of(" \t"));
      text.erase(text.find_last_not_of(" \t\r") + 1);
      return text;
    };
    scenario.values[trim(line.substr(0, equals))] = trim(line.substr(equals + 1));
  }
  return scenario;
}

}  // namespace

#define STUB_API extern "C" __attribute__((visibility("default")))

#ifdef STUB_PREPARO
struct PreparoHandle {
  Scenario scenario;
};

STUB_API PreparoHandle* Preparo_new(const char16_t* stagingFolder) {
  Scenario scenario = readScenario(stagingFolder);
  std::this_thread::sleep_for(std::chrono::milliseconds(scenario.number("delay", 0)));
  if (scenario.get("preparo", "unchanged") == "unreachable") return nullptr;
  return new PreparoHandle{scenario};
}
STUB_API int32_t Preparo_isChanged(PreparoHandle* handle) {
  const std::string mode = handle ? handle->scenario.get("preparo", "unchanged") : "";
  return mode == "changed" || mode == "failing" ? 1 : 0;
}
STUB_API int32_t Preparo_process(PreparoHandle* handle) {
  return handle && handle->scenario.get("preparo") == "changed" ? 1 : 0;
}
STUB_API void Preparo_free(PreparoHandle** handle) {
  if (!handle) return;
  delete *handle;
  *handle = nullptr;
}
#endif

#ifdef STUB_PARVO
namespace {
std::u16string widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }
}  // namespace

using Progress = int32_t (*)(int32_t, int32_t);

struct ParvoUpdateHandle {
  Scenario scenario;
  std::u16string notice;
  std::u16string names[8];
  bool needAfterService = false;
  std::atomic<bool> stopped{false};
};

STUB_API ParvoUpdateHandle* ParvoUpdate_new(const char16_t* stagingFolder) {
  Scenario scenario = readScenario(stagingFolder);
  if (scenario.get("parvo", "changed") == "unreachable") return nullptr;
  auto* handle = new ParvoUpdateHandle;
  handle->scenario = scenario;
  handle->notice = widen(scenario.get("notice"));
  for (int index = 0; index < 8; ++index) handle->names[index] = widen("file" + std::to_string(index) + ".so");
  return handle;
}
STUB_API int32_t ParvoUpdate_getCount(ParvoUpdateHandle* handle) {
  if (!handle || handle->scenario.get("parvo", "changed") != "changed") return 0;
  return handle->scenario.number("files", 2);
}
STUB_API int32_t ParvoUpdate_isChanged(ParvoUpdateHandle* handle) { return ParvoUpdate_getCount(handle) > 0 ? 1 : 0; }
STUB_API const char16_t* ParvoUpdate_getNoticeUrl(ParvoUpdateHandle* handle) {
  return handle ? handle->notice.c_str() : nullptr;
}
STUB_API const char16_t* ParvoUpdate_getFileName(ParvoUpdateHandle* handle, int32_t index) {
  if (!handle || index < 0 || index >= ParvoUpdate_getCount(handle) || index >= 8) return nullptr;
  return handle->names[index].c_str();
}
STUB_API int32_t ParvoUpdate_process(ParvoUpdateHandle* handle, int32_t index, Progress progress) {
  if (!ParvoUpdate_getFileName(handle, index)) return 0;
  const Scenario& scenario = handle->scenario;
  const int32_t size = scenario.number("size", 100000);
  if (scenario.get("stall") == "1") {
    // Half the file, then nothing more until asked to stop, as a stalled
    // download does.
    if (progress) progress(size, size / 2);
    while (!handle->stopped) {
      if (progress) progress(0, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
  }
  for (int32_t written = 0; written < size; written += 16384)
    if (progress) progress(size, std::min(16384, size - written));
  if (index == scenario.number("fail", -1)) return 0;
  if (scenario.get("afterService") == "1") handle->needAfterService = true;
  std::ofstream(scenario.programFolder / "stub-installed.txt", std::ios::app) << index << "\n";
  return 1;
}
STUB_API void ParvoUpdate_stop(ParvoUpdateHandle* handle) {
  if (handle) handle->stopped = true;
}
STUB_API int32_t ParvoUpdate_needAfterService(ParvoUpdateHandle* handle) {
  return handle && handle->needAfterService ? 1 : 0;
}
STUB_API void ParvoUpdate_free(ParvoUpdateHandle** handle) {
  if (!handle) return;
  delete *handle;
  *handle = nullptr;
}
#endif
