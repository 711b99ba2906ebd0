// The exports of libParvoAfterService.so.  From the manifest it works out
// which of the launcher's files have a verified new copy waiting in the
// staging folder, waits until no process of the user runs or maps one of
// them, and renames the copies into place as one set.
#include <algorithm>
#include <chrono>
#include <thread>

#include "afterservice/parvo_after_service.h"
#include "platform/export_boundary.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "update/files_in_use.h"
#include "update/install_set.h"
#include "update/update_run.h"

using namespace lumeno;
using namespace lumeno::update;

namespace {

constexpr std::chrono::milliseconds kInUsePoll{100};

std::vector<std::u16string> stagedNames(const std::u16string& folder) {
  std::vector<std::u16string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(toNativePath(folder), error))
    names.push_back(fromNativePath(entry.path().filename()));
  return names;
}

}  // namespace

struct ParvoAsHandle {
  std::filesystem::path stagingFolder;
  std::vector<StagedMove> pending;
};

ParvoAsHandle* ParvoAs_new(const char16_t* stagingFolder) {
  return guarded<ParvoAsHandle*>(nullptr, [&]() -> ParvoAsHandle* {
    auto opened = openManifest(stagingFolder);
    if (!opened) return nullptr;
    UpdateFileGroup loader =
        readFileGroup(opened->root.findChild(u"loader"), programGroupOptions(stagingFolder, false, false));
    auto names = stagedNames(loader.stagingFolder);
    auto handle = std::make_unique<ParvoAsHandle>();
    handle->stagingFolder = toNativePath(loader.stagingFolder);
    for (const auto& set : loader.sets) {
      for (const auto& entry : set.entries) {
        if (std::find(loader.refused.begin(), loader.refused.end(), entry.get()) != loader.refused.end()) continue;
        if (!entry->needsUpdate()) continue;
        auto name = std::find_if(names.begin(), names.end(), [&](const std::u16string& staged) {
          return equalsIgnoreCase(staged, entry->destName);
        });
        if (name == names.end()) continue;
        auto staged = toNativePath(joinPath(loader.stagingFolder, *name));
        if (entry->verifyDownload(staged)) handle->pending.push_back({staged, toNativePath(entry->destPath)});
      }
    }
    return handle.release();
  });
}

int32_t ParvoAs_hasDontMoveFiles(ParvoAsHandle* handle) { return handle && !handle->pending.empty() ? 1 : 0; }

int32_t ParvoAs_process(ParvoAsHandle* handle) {
  if (!handle) return 0;
  return guarded<int32_t>(0, [&] {
    std::vector<std::filesystem::path> destinations;
    for (const auto& file : handle->pending) destinations.push_back(file.destination);
    // As long as the launcher (or anything else of the user) still runs one
    // of these files, replacing it would pull it from under that process.
    while (anyFileInUse(destinations)) std::this_thread::sleep_for(kInUsePoll);
    return installSet(handle->stagingFolder, handle->pending) ? 1 : 0;
  });
}

void ParvoAs_free(ParvoAsHandle** handle) {
  if (!handle || !*handle) return;
  guarded([&] { delete *handle; });
  *handle = nullptr;
}
