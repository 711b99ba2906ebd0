// Which listed note a change names (note_change.h).
#include "note_change.h"

#include <algorithm>

namespace lumeno::shelvane {

bool namesNote(const NoteChange& change, int32_t infoType, std::u16string_view content, int32_t markPosition,
               int32_t markPositionEnd) {
  const ShelvaneReadInfo& record = change.record;
  const std::u16string_view changed(record.content,
                                    std::find(record.content, std::end(record.content), u'\0') - record.content);
  const int32_t start = record.mark_position;
  const int32_t end = record.mark_position_end;
  if (record.info_type == 1) {
    if (infoType != 1 || (!changed.empty() && changed != content)) return false;
    return end != 0 ? markPosition >= start && markPosition < end : markPosition == start;
  }
  if (record.info_type != 2 && record.info_type != 3) return false;
  if ((infoType != 2 && infoType != 3) || changed != content) return false;
  return (markPosition <= start && markPositionEnd > start) || (markPosition <= end && markPositionEnd > end) ||
         (markPosition > start && markPositionEnd <= end);
}

}  // namespace lumeno::shelvane
