// Which listed note a change names (note_change.h).
#include "note_change.h"

#include <algorithm>

#include "db/named_notes.h"

namespace lumeno::shelvane {

bool namesNote(const NoteChange& change, int32_t infoType, std::u16string_view content, int32_t markPosition,
               int32_t markPositionEnd) {
  const ShelvaneReadInfo& record = change.record;
  const std::u16string_view changed(record.content,
                                    std::find(record.content, std::end(record.content), u'\0') - record.content);
  return changeNamesNote({record.info_type, changed, record.mark_position, record.mark_position_end},
                         {infoType, content, markPosition, markPositionEnd});
}

}  // namespace lumeno::shelvane
