// Telling a full disk from a place that cannot be written, a file another
// program holds and any other failure; see save_failure_messages.h.
#include "reader/save_failure_messages.h"

#include "platform/user_files.h"

namespace Qorin {

int32_t SaveFailureMessage(int32_t notSaved, const std::filesystem::path& place, SaveFailure cause) {
  if (!place.empty() && lumeno::refusesWrites(place)) cause = SaveFailure::NotWritable;
  // Each cause's messages, in the order of the changes' own (70 to 73).
  int32_t first = kMessagePositionNotSaved;
  switch (cause) {
    case SaveFailure::NotWritable:
      first = kMessagePositionNotWritable;
      break;
    case SaveFailure::Busy:
      first = kMessagePositionBusy;
      break;
    case SaveFailure::Other:
      first = kMessagePositionWriteError;
      break;
    case SaveFailure::NoteChanged:
      first = kMessagePositionNoteChanged;
      break;
    case SaveFailure::KeptFileRefused:
      first = kMessagePositionKeptFileRefused;
      break;
    case SaveFailure::Unknown:
    case SaveFailure::FullDisk:
      break;
  }
  if (notSaved < kMessagePositionNotSaved || notSaved > kMessageHighlightNotSaved) return notSaved;
  return first + (notSaved - kMessagePositionNotSaved);
}

}  // namespace Qorin
