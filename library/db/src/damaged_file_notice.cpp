// The notice of damaged library files; see damaged_file_notice.h.
#include "db/damaged_file_notice.h"

#include "db/library_files.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace library_files {
namespace {

// What a file holds, as the person knows it.
const char16_t* kindOf(const std::filesystem::path& file) {
  const std::u16string name = lumeno::fromNativePath(file.filename());
  if (name == kBookshelfFile) return u"책꽂이";
  if (name == kReadInfoFile) return u"독서 기록";
  return u"내서재";
}

// What came back of a file kept aside.  The library's list comes back from
// the book files; shelves and reading notes only from the damaged file.
std::u16string whatCameBack(const DamagedFile& damaged) {
  const std::u16string name = lumeno::fromNativePath(damaged.file.filename());
  if (name == kBookshelfFile)
    return lumeno::u16format(u"읽을 수 있던 책꽂이 %d개를 되살렸습니다.", int(damaged.rowsCarried));
  if (name == kReadInfoFile)
    return lumeno::u16format(u"읽을 수 있던 독서 기록(읽던 위치, 책갈피, 형광펜, 메모) %d개를 되살렸습니다.",
                             int(damaged.rowsCarried));
  return u"책 폴더의 책 파일로 내서재를 다시 만듭니다.";
}

}  // namespace

std::u16string damagedLibraryNotice(std::span<const DamagedFile> files) {
  std::u16string notice;
  std::filesystem::path keptIn;
  for (const DamagedFile& damaged : files) {
    if (damaged.keptAs.empty()) {
      notice += lumeno::u16format(u"%s 파일이 손상되었지만 다른 이름으로 옮기지 못했습니다.\n%s\n",
                                  kindOf(damaged.file), lumeno::fromNativePath(damaged.file).c_str());
      notice +=
          u"이 폴더에 쓸 수 있는지(읽기 전용 디스크나 쓰기 권한이 없는 폴더가 아닌지) 확인한 뒤 다시 시작해 주세요.\n";
      continue;
    }
    notice += lumeno::u16format(u"%s 파일이 손상되어 다른 이름으로 보관했습니다.\n%s\n", kindOf(damaged.file),
                                lumeno::fromNativePath(damaged.keptAs.filename()).c_str());
    notice += whatCameBack(damaged) + u"\n";
    keptIn = damaged.keptAs.parent_path();
  }
  if (!keptIn.empty()) notice += u"보관한 폴더: " + lumeno::fromNativePath(keptIn) + u"\n";
  if (!notice.empty()) notice.pop_back();
  return notice;
}

}  // namespace library_files
