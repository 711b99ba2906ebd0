// Telling a full disk from a place that cannot be written, a file another
// program holds and any other failure; see save_failure_messages.h.
#include "reader/save_failure_messages.h"

#include "platform/user_files.h"
#include "shelvane/shelvane.h"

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

SaveFailure SaveFailureOfLibraryWrite(int outcome) {
  switch (outcome) {
    case SHELVANE_WRITE_DISK_FULL:
      return SaveFailure::FullDisk;
    case SHELVANE_WRITE_NOT_WRITABLE:
      return SaveFailure::NotWritable;
    case SHELVANE_WRITE_BUSY:
      return SaveFailure::Busy;
    case SHELVANE_WRITE_FAILED:
      return SaveFailure::Other;
    case SHELVANE_WRITE_REFUSED:
      return SaveFailure::NoteChanged;
    case SHELVANE_WRITE_KEPT_FILE:
      return SaveFailure::KeptFileRefused;
    default:
      return SaveFailure::Unknown;
  }
}

}  // namespace Qorin
