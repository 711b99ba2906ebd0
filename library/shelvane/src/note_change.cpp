// What the rule of named notes looks at in a change (note_change.h).
#include "note_change.h"

#include <algorithm>
#include <iterator>

namespace lumeno::shelvane {

NoteSpan spanOf(const NoteChange& change) {
  const ShelvaneReadInfo& record = change.record;
  const std::u16string_view content(record.content,
                                    std::find(record.content, std::end(record.content), u'\0') - record.content);
  return {record.id, record.info_type, content, record.mark_position, record.mark_position_end};
}

}  // namespace lumeno::shelvane
