// Loading libShelvane.so and installing the note contexts over it (see
// shelvane_library.h).
#include "reader_notes/shelvane_library.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "db/library_files.h"
#include "platform/loaded_library.h"
#include "platform/paths.h"
#include "reader_notes/shelvane_read_info_context.h"
#include "runenv/program_folder.h"
#include "storebook/book_file_name.h"
#include "storebook/progress_text.h"

namespace Qorin {

ReadInfoContextMaker MakeShelvaneContextMaker(ShelvaneNewFunction newTable) {
  return [newTable](COstraNav& engine, std::u16string_view bookFile, std::u16string_view memberNumber) {
    return std::make_unique<ShelvaneReadInfoContext>(newTable ? newTable() : nullptr, engine, bookFile, memberNumber,
                                                     newTable);
  };
}

LastReadRecorder MakeShelvaneLastReadRecorder(ShelvaneNewFunction newTable) {
  return [newTable](std::u16string_view bookPath, double shownPercent) {
    // A file outside the library's folders is no library book, though its
    // name may read as one's number.
    if (!lumeno::IsInLibraryBookFolders(bookPath)) return;
    Shelvane_Tag* table = newTable ? newTable() : nullptr;
    if (!table) return;
    const lumeno::BookFileName keys = lumeno::parseBookFileName(bookPath, lumeno::NameReading::RunEnvironment);
    table->recordLastRead(table, keys.number.c_str(), keys.volume.c_str(), keys.letter.c_str(),
                          int64_t(std::time(nullptr)), lumeno::progressText(shownPercent).c_str());
    table->release(table);
  };
}

namespace {

// Only the program folder's own copy will do, never one found on the library
// path: a folder that is not absolute makes a path LoadedLibrary refuses.
lumeno::LoadedLibrary ShelvaneOfFolder(std::u16string_view programFolder) {
  return lumeno::LoadedLibrary(lumeno::joinPath(programFolder, u"libShelvane.so"));
}

}  // namespace

ShelvaneNewFunction LoadShelvaneFromFolder(std::u16string_view programFolder) {
  lumeno::LoadedLibrary library = ShelvaneOfFolder(programFolder);
  const auto newTable = library.entry<ShelvaneNewFunction>("Shelvane_new");
  // The library stays loaded for the program's life: tables handed out
  // live until their books close, which may be at exit.
  if (newTable) library.keepLoadedForProcessLife();
  return newTable;
}

LibraryNoticeTaker LoadShelvaneNoticeFromFolder(std::u16string_view programFolder) {
  lumeno::LoadedLibrary library = ShelvaneOfFolder(programFolder);
  using TakeNotice = int32_t (*)(char16_t*, int32_t);
  const auto takeNotice = library.entry<TakeNotice>("Shelvane_takeDamageNotice");
  if (!takeNotice) return nullptr;
  library.keepLoadedForProcessLife();
  return [takeNotice] {
    std::u16string notice(4096, u'\0');
    // The full length is answered; what did not fit was cut.
    const int32_t length = takeNotice(notice.data(), int32_t(notice.size()));
    notice.resize(std::min(size_t(std::max(length, 0)), notice.size() - 1));
    return notice;
  };
}

LibraryNoticeSeen LoadShelvaneNoticeSeenFromFolder(std::u16string_view programFolder) {
  lumeno::LoadedLibrary library = ShelvaneOfFolder(programFolder);
  const auto seen = library.entry<void (*)()>("Shelvane_damageNoticeSeen");
  if (!seen) return nullptr;
  library.keepLoadedForProcessLife();
  return seen;
}

void EndShelvaneCloseUploads(std::u16string_view programFolder, std::chrono::milliseconds limit) {
  lumeno::LoadedLibrary library = ShelvaneOfFolder(programFolder);
  const auto end = library.entry<void (*)(int32_t)>("Shelvane_endCloseUploads");
  if (!end) return;
  library.keepLoadedForProcessLife();
  end(int32_t(limit.count()));
}

bool InstallShelvaneNoteContexts(ReaderServices& services, std::u16string_view programFolder) {
  const ShelvaneNewFunction newTable = LoadShelvaneFromFolder(programFolder);
  if (!newTable) return false;
  services.readInfo = MakeShelvaneContextMaker(newTable);
  services.lastRead = MakeShelvaneLastReadRecorder(newTable);
  services.libraryNotice = LoadShelvaneNoticeFromFolder(programFolder);
  services.libraryNoticeSeen = LoadShelvaneNoticeSeenFromFolder(programFolder);
  return true;
}

std::shared_ptr<Shelvane_Tag> OpenShelvaneLibrary(std::u16string_view programFolder) {
  std::error_code error;
  // A reader used without the shelf has no library to recover, and makes none.
  if (!std::filesystem::is_directory(library_files::libraryFolder(), error)) return nullptr;
  const ShelvaneNewFunction newTable = LoadShelvaneFromFolder(programFolder);
  Shelvane_Tag* table = newTable ? newTable() : nullptr;
  if (!table) return nullptr;
  return std::shared_ptr<Shelvane_Tag>(table, [](Shelvane_Tag* opened) { opened->release(opened); });
}

}  // namespace Qorin
