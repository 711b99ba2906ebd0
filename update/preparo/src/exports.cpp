// The exports of libPreparo.so: the manifest's prepared files, installed in
// one call, all of them or, when one cannot be downloaded and verified, none.
// Its result says whether every one of them is now in place.
#include "platform/export_boundary.h"
#include "platform/paths.h"
#include "preparo/preparo.h"
#include "update/file_installer.h"
#include "update/install_set.h"
#include "update/update_run.h"

using namespace lumeno;
using namespace lumeno::update;

struct PreparoHandle {
  FetchedManifest manifest;
  UpdateFileGroup preparedGroup;
};

PreparoHandle* Preparo_new(const char16_t* stagingFolder) {
  return guarded<PreparoHandle*>(nullptr, [&]() -> PreparoHandle* {
    auto opened = openManifest(stagingFolder);
    if (!opened) return nullptr;
    auto handle = std::make_unique<PreparoHandle>();
    handle->preparedGroup =
        readFileGroup(opened->root.findChild(u"prepared"), programGroupOptions(stagingFolder, true, true));
    handle->manifest = std::move(opened->fetched);
    return handle.release();
  });
}

int32_t Preparo_isChanged(PreparoHandle* handle) { return handle && !handle->preparedGroup.toUpdate.empty() ? 1 : 0; }

int32_t Preparo_process(PreparoHandle* handle) {
  if (!handle) return 0;
  return guarded<int32_t>(0, [&] {
    FileInstaller installer(handle->manifest);
    std::vector<StagedMove> moves;
    for (const UpdateFileEntry* entry : handle->preparedGroup.toUpdate) {
      if (installer.stage(handle->preparedGroup, *entry, nullptr) != StageOutcome::Verified) return 0;
      moves.push_back({stagedPath(handle->preparedGroup, *entry), toNativePath(entry->destPath)});
    }
    return installSet(toNativePath(handle->preparedGroup.stagingFolder), moves) ? 1 : 0;
  });
}

void Preparo_free(PreparoHandle** handle) {
  if (!handle || !*handle) return;
  guarded([&] { delete *handle; });
  *handle = nullptr;
}
