// The exports of libParvoUpdate.so: the product's changed files, listed
// when the handle is made, each downloaded and verified into the staging
// folder as it is processed, and installed together once the last of them
// is verified, so the product is never left half old, half new.  A file of
// the launcher's own set, or one a running program holds, stays verified in
// the staging folder and the handle then asks for the after-service.
#include <atomic>
#include <optional>
#include <set>
#include <unordered_set>

#include "parvoupdate/parvo_update.h"
#include "platform/export_boundary.h"
#include "platform/paths.h"
#include "update/file_installer.h"
#include "update/files_in_use.h"
#include "update/install_set.h"
#include "update/update_run.h"

using namespace lumeno;
using namespace lumeno::update;

struct ParvoUpdateHandle {
  FetchedManifest manifest;
  std::unordered_set<std::u16string> loaderFiles;
  UpdateFileGroup productGroup;
  std::u16string noticeUrl;
  bool needAfterService = false;
  // Per file of the list: verified (moved with the set, or held back);
  // and how many are, so the last one is known without a walk of the list.
  std::vector<bool> verified;
  size_t verifiedCount = 0;
  // The moves of verified files not installed yet.
  std::vector<std::optional<StagedMove>> moves;
  std::atomic<bool> stopped{false};
};

namespace {

// Installs the verified files together.  A file a running program holds
// stays staged for the after-service: the processes are looked at once for
// the whole set, never once per file.
bool installVerified(ParvoUpdateHandle& handle) {
  std::vector<StagedMove> moves;
  std::vector<std::filesystem::path> destinations;
  for (const auto& move : handle.moves) {
    if (!move) continue;
    moves.push_back(*move);
    destinations.push_back(move->destination);
  }
  const std::vector<std::filesystem::path> held = filesInUse(destinations);
  if (!held.empty()) {
    handle.needAfterService = true;
    const std::set<std::filesystem::path> heldSet(held.begin(), held.end());
    std::erase_if(moves, [&](const StagedMove& move) { return heldSet.contains(move.destination); });
  }
  if (!installSet(toNativePath(handle.productGroup.stagingFolder), moves)) return false;
  for (auto& move : handle.moves) move.reset();
  return true;
}

// Stages the file at `index`; once every file of the list is verified the
// set is installed.
bool processOne(ParvoUpdateHandle& handle, FileInstaller& installer, size_t index, UpdateProgressCallback progress) {
  if (handle.stopped) return false;
  const UpdateFileEntry& entry = *handle.productGroup.toUpdate[index];
  if (installer.stage(handle.productGroup, entry, progress) != StageOutcome::Verified) return false;
  if (!handle.verified[index]) ++handle.verifiedCount;
  handle.verified[index] = true;
  if (handle.loaderFiles.contains(entry.destPath)) {
    handle.needAfterService = true;
    handle.moves[index].reset();
  } else {
    handle.moves[index] = StagedMove{stagedPath(handle.productGroup, entry), toNativePath(entry.destPath)};
  }
  if (handle.verifiedCount < handle.verified.size()) return true;
  return installVerified(handle);
}

bool validIndex(const ParvoUpdateHandle* handle, int32_t index) {
  return handle && index >= 0 && static_cast<size_t>(index) < handle->productGroup.toUpdate.size();
}

}  // namespace

ParvoUpdateHandle* ParvoUpdate_new(const char16_t* stagingFolder) {
  return guarded<ParvoUpdateHandle*>(nullptr, [&]() -> ParvoUpdateHandle* {
    auto opened = openManifest(stagingFolder);
    if (!opened) return nullptr;
    auto handle = std::make_unique<ParvoUpdateHandle>();
    handle->noticeUrl = readNoticeUrl(opened->root);
    auto options = programGroupOptions(stagingFolder, true, true);
    for (auto& path : readLoaderList(opened->root.findChild(u"loader"), options.placeholders))
      handle->loaderFiles.insert(std::move(path));
    handle->productGroup = readFileGroup(findReaderProduct(opened->root), options);
    handle->verified.assign(handle->productGroup.toUpdate.size(), false);
    handle->moves.resize(handle->productGroup.toUpdate.size());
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
    FileInstaller installer(handle->manifest, &handle->stopped);
    return processOne(*handle, installer, static_cast<size_t>(index), progress) ? 1 : 0;
  });
}

int32_t ParvoUpdate_processAll(ParvoUpdateHandle* handle) {
  if (!handle) return 0;
  return guarded<int32_t>(0, [&] {
    FileInstaller installer(handle->manifest, &handle->stopped);
    bool all = true;
    for (size_t index = 0; index < handle->productGroup.toUpdate.size(); ++index)
      all = processOne(*handle, installer, index, nullptr) && all;
    return all ? 1 : 0;
  });
}

void ParvoUpdate_stop(ParvoUpdateHandle* handle) {
  if (handle) handle->stopped = true;
}

int32_t ParvoUpdate_needAfterService(ParvoUpdateHandle* handle) { return handle && handle->needAfterService ? 1 : 0; }

void ParvoUpdate_free(ParvoUpdateHandle** handle) {
  if (!handle || !*handle) return;
  guarded([&] { delete *handle; });
  *handle = nullptr;
}
