// The notice of damaged library files; see damaged_file_notice.h.
#include "db/damaged_file_notice.h"

#include <algorithm>
#include <climits>
#include <vector>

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
  if (name == kWaitingNotesFile) return u"기다리던 독서 기록 변경";
  if (name == kChangeOrderFile) return u"독서 기록 변경 순서";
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
  if (name == kWaitingNotesFile)
    return u"그 안의 변경(읽던 위치, 책갈피, 형광펜, 메모)은 독서 기록에 쓰지 못했습니다. 보관한 파일은 지우지 "
           u"않았습니다.";
  if (name == kChangeOrderFile) return u"변경 순서는 새 파일에 이어서 셉니다.";
  return u"책 폴더의 책 파일로 내서재를 다시 만듭니다.";
}

// Why something in a library file's place was not opened.
const char16_t* notRegularBecause(DamageCause cause) {
  switch (cause) {
    case DamageCause::Folder:
      return u"폴더여서";
    case DamageCause::NamedPipe:
      return u"이름 있는 파이프(FIFO)여서";
    case DamageCause::SymbolicLink:
      return u"심볼릭 링크여서";
    case DamageCause::SpecialFile:
      return u"장치나 소켓 같은 특수 파일이어서";
    case DamageCause::Damaged:
    case DamageCause::RecordUnreadable:
    case DamageCause::KeptChangeRefused:
      break;
  }
  return nullptr;
}

// A record line as the notice shows it: tabs as spaces, at most a line's
// worth.
std::u16string shownLine(const std::string& line) {
  constexpr size_t kShown = 200;
  std::u16string shown = lumeno::utf8ToUtf16(line);
  for (char16_t& c : shown)
    if (c < u' ') c = u' ';
  if (shown.size() > kShown) {
    shown.resize(kShown);
    if (shown.back() >= 0xD800 && shown.back() < 0xDC00) shown.pop_back();
    shown += u"…";
  }
  return shown;
}

// Joins a few names, each in its quotes, "…" after them when there are more.
std::u16string listOf(const std::vector<std::u16string>& names, const char16_t* open, const char16_t* close,
                      bool more) {
  std::u16string list;
  for (const std::u16string& name : names) {
    if (!list.empty()) list += u", ";
    list += open + name + close;
  }
  if (more) list += u" 외";
  return list;
}

// One paragraph for every kept note change the notes file refused, whatever
// the number of changes and files: how many, of which books, the first
// words of a few of their memos, and the files they lie in.
std::u16string refusedChangesNotice(std::span<const DamagedFile> files) {
  int64_t changes = 0;
  RefusedChanges named;
  std::vector<std::u16string> keptAs;
  for (const DamagedFile& damaged : files) {
    if (damaged.cause != DamageCause::KeptChangeRefused) continue;
    changes += damaged.rowsCarried;
    keptAs.push_back(lumeno::fromNativePath(damaged.keptAs.filename()));
    named.moreBooks = named.moreBooks || damaged.refused.moreBooks;
    for (const std::u16string& book : damaged.refused.books) {
      if (std::find(named.books.begin(), named.books.end(), book) != named.books.end()) continue;
      if (named.books.size() < RefusedChanges::kNamed)
        named.books.push_back(book);
      else
        named.moreBooks = true;
    }
    for (const std::u16string& memo : damaged.refused.memos)
      if (named.memos.size() < RefusedChanges::kNamed) named.memos.push_back(memo);
  }
  std::u16string notice = lumeno::u16format(
      u"기다리던 독서 기록 변경 %d개를 독서 기록에 쓰지 못했습니다. 같은 자리에 이미 다른 형광펜이나 메모가 "
      u"있거나, 바꿀 기록이 지워졌습니다.\n",
      int(std::min<int64_t>(changes, INT32_MAX)));
  if (!named.books.empty()) notice += u"책: " + listOf(named.books, u"「", u"」", named.moreBooks) + u"\n";
  if (!named.memos.empty()) notice += u"메모: " + listOf(named.memos, u"“", u"”", false) + u"\n";
  notice += u"그 변경은 지우지 않고 다음 파일에 보관했습니다: " + listOf(keptAs, u"", u"", false) + u"\n";
  return notice;
}

}  // namespace

std::u16string damagedLibraryNotice(std::span<const DamagedFile> files) {
  std::u16string notice;
  std::filesystem::path keptIn;
  bool refusedTold = false;
  for (const DamagedFile& damaged : files) {
    if (damaged.cause == DamageCause::RecordUnreadable) {
      notice +=
          u"내서재 복구 기록의 한 줄을 읽지 못했습니다. 그 줄이 가리키던 손상된 파일은 되살리지 못한 채 "
          u"보관한 폴더에 남아 있을 수 있습니다.\n" +
          shownLine(damaged.recordLine) + u"\n";
      keptIn = damaged.file.parent_path();
      continue;
    }
    if (damaged.cause == DamageCause::KeptChangeRefused) {
      // Told once, where the first of their files comes.
      if (!refusedTold) notice += refusedChangesNotice(files);
      refusedTold = true;
      keptIn = damaged.keptAs.parent_path();
      continue;
    }
    const char16_t* notRegular = notRegularBecause(damaged.cause);
    if (damaged.keptAs.empty()) {
      notice += notRegular ? lumeno::u16format(
                                 u"%s 파일 자리에 있는 것이 %s 열지 않았지만 다른 이름으로 옮기지 못했습니다.\n%s\n",
                                 kindOf(damaged.file), notRegular, lumeno::fromNativePath(damaged.file).c_str())
                           : lumeno::u16format(u"%s 파일이 손상되었지만 다른 이름으로 옮기지 못했습니다.\n%s\n",
                                               kindOf(damaged.file), lumeno::fromNativePath(damaged.file).c_str());
      notice +=
          u"이 폴더에 쓸 수 있는지(읽기 전용 디스크나 쓰기 권한이 없는 폴더가 아닌지) 확인한 뒤 다시 시작해 주세요.\n";
      continue;
    }
    const std::u16string keptAs = lumeno::fromNativePath(damaged.keptAs.filename());
    notice += notRegular ? lumeno::u16format(u"%s 파일 자리에 있는 것이 %s 열지 않고 다른 이름으로 보관했습니다.\n%s\n",
                                             kindOf(damaged.file), notRegular, keptAs.c_str())
                         : lumeno::u16format(u"%s 파일이 손상되어 다른 이름으로 보관했습니다.\n%s\n",
                                             kindOf(damaged.file), keptAs.c_str());
    notice += whatCameBack(damaged) + u"\n";
    if (damaged.booksMoved > 0)
      notice += lumeno::u16format(u"책꽂이를 잃은 책 %d권을 기본책장으로 옮겼습니다.\n", int(damaged.booksMoved));
    keptIn = damaged.keptAs.parent_path();
  }
  if (!keptIn.empty()) notice += u"보관한 폴더: " + lumeno::fromNativePath(keptIn) + u"\n";
  if (!notice.empty()) notice.pop_back();
  return notice;
}

}  // namespace library_files
