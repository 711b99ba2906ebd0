// The programs' start-up step for "/parvo:needAfterService": finishes an
// update whose files could not be replaced while the programs ran, on a
// thread nobody waits for (it touches only the staging folder and the
// program files it replaces).
#pragma once

#include <string>
#include <thread>

#include "afterservice/parvo_after_service.h"

namespace lumeno {

inline void startAfterServiceThread(std::u16string stagingFolder) {
  std::thread([folder = std::move(stagingFolder)] {
    ParvoAsHandle* handle = ParvoAs_new(folder.c_str());
    if (handle && ParvoAs_hasDontMoveFiles(handle)) ParvoAs_process(handle);
    ParvoAs_free(&handle);
  }).detach();
}

}  // namespace lumeno
