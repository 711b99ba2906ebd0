// The exports of libParvoUpdate.so: the product's changed files, listed
// when the handle is made and installed one by one.  A file of the
// launcher's own set, or one a running program holds, is left verified in
// the staging folder and the handle then asks for the after-service.
#include <algorithm>

#include "parvoupdate/parvo_update.h"
#include "platform/export_boundary.h"
#include "platform/paths.h"
#include "update/file_installer.h"
#include "update/files_in_use.h"
#include "update/update_run.h"

using namespace lumeno;
using namespace lumeno::update;

struct ParvoUpdateHandle {
  FetchedManifest manifest;
  std::vector<std::u16string> loaderFiles;
  UpdateFileGroup productGroup;
  std::u16string noticeUrl;
  bool needAfterService = false;
};

namespace {

bool isHeldBack(const ParvoUpdateHandle& handle, const UpdateFileEntry& entry) {
  const auto& loader = handle.loaderFiles;
  return std::find(loader.begin(), loader.end(), entry.destPath) != loader.end() ||
         anyFileInUse({toNativePath(entry.destPath)});
}

bool installOne(ParvoUpdateHandle& handle, FileInstaller& installer, const UpdateFileEntry& entry,
                UpdateProgressCallback progress) {
  switch (installer.install(handle.productGroup, entry, isHeldBack(handle, entry), progress)) {
    case InstallOutcome::Installed:
      return true;
    case InstallOutcome::LeftStaged:
      handle.needAfterService = true;
      return true;
    default:
      return false;
  }
}

bool validIndex(const ParvoUpdateHandle* handle, int32_t index) {
  return handle && index >= 0 && static_cast<size_t>(index) < handle->productGroup.toUpdate.size();
}

}  // namespace

ParvoUpdateHandle* ParvoUpdate_new(const char16_t* stagingFolder) {
  return guarded<ParvoUpdateHandle*>(nullptr, [&]() -> ParvoUpdateHandle* {
    auto opened = openManifest();
    if (!opened) return nullptr;
    auto handle = std::make_unique<ParvoUpdateHandle>();
    handle->noticeUrl = readNoticeUrl(opened->root);
    auto options = programGroupOptions(stagingFolder, true, true);
    handle->loaderFiles = readLoaderList(opened->root.findChild(u"loader"), options.placeholders);
    handle->productGroup = readFileGroup(findReaderProduct(opened->root), options);
    handle->manifest = std::move(opened->fetched);
    return handle.release();
  });
}

int32_t ParvoUpdate_isChanged(ParvoUpdateHandle* handle) {
  return handle && !handle->productGroup.toUpdate.empty() ? 1 : 0;
}

int32_t ParvoUpdate_getCount(ParvoUpdateHandle* handle) {
  return handle ? static_cast<int32_t>(handle->productGroup.toUpdate.size()) : 0;
}

const char16_t* ParvoUpdate_getFileName(ParvoUpdateHandle* handle, int32_t index) {
  return validIndex(handle, index) ? handle->productGroup.toUpdate[static_cast<size_t>(index)]->destName.c_str()
                                   : nullptr;
}

const char16_t* ParvoUpdate_getNoticeUrl(ParvoUpdateHandle* handle) {
  return handle ? handle->noticeUrl.c_str() : nullptr;
}

int32_t ParvoUpdate_process(ParvoUpdateHandle* handle, int32_t index, UpdateProgressCallback progress) {
  if (!validIndex(handle, index)) return 0;
  return guarded<int32_t>(0, [&] {
    FileInstaller installer(handle->manifest);
    return installOne(*handle, installer, *handle->productGroup.toUpdate[static_cast<size_t>(index)], progress) ? 1
                                                                                                                : 0;
  });
}

int32_t ParvoUpdate_processAll(ParvoUpdateHandle* handle) {
  if (!handle) return 0;
  return guarded<int32_t>(0, [&] {
    FileInstaller installer(handle->manifest);
    bool all = true;
    for (const UpdateFileEntry* entry : handle->productGroup.toUpdate)
      all = installOne(*handle, installer, *entry, nullptr) && all;
    return all ? 1 : 0;
  });
}

int32_t ParvoUpdate_needAfterService(ParvoUpdateHandle* handle) { return handle && handle->needAfterService ? 1 : 0; }

void ParvoUpdate_free(ParvoUpdateHandle** handle) {
  if (!handle || !*handle) return;
  guarded([&] { delete *handle; });
  *handle = nullptr;
}
