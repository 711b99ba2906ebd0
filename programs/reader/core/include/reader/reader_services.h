// ReaderServices: what the program lends the reading host and its players.
// The players live below the windows and the library, so whatever they need
// from above reaches them here: the makers of each family's players, of a
// book's store context and of its reading notes, the library's record of a
// book read by a player without notes, the store activity those
// contexts report into, and the runners of the windows a player opens (the
// note list, contents and search dialogs, the annotation window, the Flash
// view).
//
// The program fills one value at start-up (the window runners once the main
// window exists, before the first book opens) and hands it to the reading
// host, whose player cache gives it to every player it makes; tests fill
// their own.  The value must outlive the host and every player.  An empty
// member means the program has none: the command that needs it does
// nothing, and a book opens without notes or store context.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "reader/annotation_layout.h"
#include "reader/last_read_recorder.h"
#include "reader/note_list_runner.h"
#include "reader/read_info_context.h"
#include "reader/reading_dialog_runners.h"
#include "reader/store_activity.h"
#include "reader/store_context.h"
#include "storebook/book_kinds.h"

namespace Qorin {

class COstra;
class FlashView;  // the movie window of the Flash facet

using lumeno::PlayerFamily;

using PlayerMaker = std::unique_ptr<COstra> (*)(std::u16string_view bookPath);

// Makes the Flash window when a movie first needs it.  Without one no window
// ever exists and movies are not shown.
using FlashViewMaker = std::function<std::unique_ptr<FlashView>()>;

// The library's notice about its files found damaged and not yet seen (the
// notes contexts open the library); empty when there is none.  Until it is
// marked seen, the next start shows it again.
using LibraryNoticeTaker = std::function<std::u16string()>;
using LibraryNoticeSeen = std::function<void()>;

struct ReaderServices {
  // Sets (or, with null, removes) the maker of a family's players.
  void RegisterPlayerMaker(PlayerFamily family, PlayerMaker maker) { playerMakers[size_t(family)] = maker; }
  PlayerMaker PlayerMakerFor(PlayerFamily family) const { return playerMakers[size_t(family)]; }

  std::unique_ptr<StoreContext> MakeStoreContext(std::u16string_view bookPath, std::u16string_view memberNumber) const {
    return storeContext ? storeContext(bookPath, memberNumber) : nullptr;
  }
  std::unique_ptr<ReadInfoContext> MakeReadInfoContext(COstraNav& engine, std::u16string_view bookFile,
                                                       std::u16string_view memberNumber) const {
    return readInfo ? readInfo(engine, bookFile, memberNumber) : nullptr;
  }
  void RecordLastRead(std::u16string_view bookPath, double shownPercent) const {
    if (lastRead) lastRead(bookPath, shownPercent);
  }
  std::u16string TakeLibraryNotice() const { return libraryNotice ? libraryNotice() : std::u16string(); }
  void LibraryNoticeWasSeen() const {
    if (libraryNoticeSeen) libraryNoticeSeen();
  }
  void RunNoteList(const NoteListRequest& request) const {
    if (noteList) noteList(request);
  }
  // Shows the layout in the annotation window modally and returns when the
  // window closes.
  void RunAnnotationWindow(AnnotationLayout& layout) const {
    if (annotationWindow) annotationWindow(layout);
  }

  std::array<PlayerMaker, lumeno::kPlayerFamilyCount> playerMakers{};
  StoreContextMaker storeContext;
  // Shared with the store contexts made, which report into it from their
  // workers.
  std::shared_ptr<StoreActivity> storeActivity = std::make_shared<StoreActivity>();
  ReadInfoContextMaker readInfo;
  LastReadRecorder lastRead;
  LibraryNoticeTaker libraryNotice;
  LibraryNoticeSeen libraryNoticeSeen;
  NoteListRunner noteList;
  ReadingDialogRunners dialogs;
  AnnotationWindowRunner annotationWindow;
  FlashViewMaker flashView;
};

}  // namespace Qorin
