// Telling a full disk from a place that cannot be written; see
// save_failure_messages.h.
#include "reader/save_failure_messages.h"

#include "platform/user_files.h"

namespace Qorin {

int32_t SaveFailureMessage(int32_t notSaved, const std::filesystem::path& place) {
  if (place.empty() || !lumeno::refusesWrites(place)) return notSaved;
  switch (notSaved) {
    case kMessagePositionNotSaved:
      return kMessagePositionNotWritable;
    case kMessageMemoNotSaved:
      return kMessageMemoNotWritable;
    case kMessageBookmarksNotSaved:
      return kMessageBookmarksNotWritable;
    case kMessageHighlightNotSaved:
      return kMessageHighlightNotWritable;
    default:
      return notSaved;
  }
}

}  // namespace Qorin
